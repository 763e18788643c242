#pragma once

// One run of the registrar, chosen by the first letter of its argument.

#include <functional>
#include <string_view>
#include <vector>

#include "veltrup/registrar_state.h"
#include "veltrup/registry_access.h"

namespace veltrup {

enum class RunMode {
    Normal,    // N or no argument: dialog with the registered ones selected
    Reselect,  // R: dialog with everything selected
    Direct,    // D: no dialog, every installation found is registered
    Other,     // anything else: no dialog, nothing written
};

// By the first character of the argument, in either case; empty is Normal.
RunMode ModeFromArgument(std::string_view argument);

enum class DialogResult { Ok, Cancel };

// Shows the platform dialog for the state's installations. On Ok the dialog
// has stored the list's selection into the installations' flags.
using PlatformDialogRunner = std::function<DialogResult(RegistrarState&)>;

// How a run ended; the program itself shows nothing and ends alike.
enum class RunOutcome {
    NoRegistrarFile,         // Kaltor.ini could not be opened (or the program's folder is unknown)
    MalformedRegistrarFile,  // section markers missing or misplaced
    RegistryError,           // the host search met an error other than a missing key
    NoInstallation,
    NoApplication,   // no usable application entry in Kaltor.ini
    NothingToWrite,  // a mode without dialog and without writing
    Cancelled,
    Registered,
    RegisteredWithFailures,  // some keys could not be created
};

// The whole run: configuration file next to `programPath`, host search,
// dialog (by mode), registration. Writes only below HKEY_CURRENT_USER.
RunOutcome RunRegistrar(std::string_view argument, std::string_view programPath, RegistryAccess& registry,
                        const PlatformDialogRunner& runDialog);

// For the dialogs' OnOK: installation i takes the selection of list item i
// (false beyond the list).
void StoreListSelection(RegistrarState& state, const std::vector<bool>& itemSelected);

}  // namespace veltrup
