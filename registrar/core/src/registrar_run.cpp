/*
 * Leads one RegistrarState through file reading, host search, application parsing, selection and
 * writing, and returns at the first step that fails. Each step uses what earlier ones stored, so
 * their order matters. Registry writes come last, after the dialog in the modes that show one.
 */
#include "veltrup/registrar_run.h"

#include "veltrup/host_discovery.h"
#include "veltrup/registrar_file.h"
#include "veltrup/registration_writer.h"

namespace veltrup {

RunMode ModeFromArgument(std::string_view argument) {
    if (argument.empty()) return RunMode::Normal;
    switch (argument.front()) {
        case 'N':
        case 'n':
            return RunMode::Normal;
        case 'R':
        case 'r':
            return RunMode::Reselect;
        case 'D':
        case 'd':
            return RunMode::Direct;
        default:
            return RunMode::Other;
    }
}

RunOutcome RunRegistrar(std::string_view argument, std::string_view programPath, RegistryAccess& registry,
                        const PlatformDialogRunner& runDialog) {
    const RunMode mode = ModeFromArgument(argument);
    RegistrarState state;
    FindProgramFolder(state, programPath);
    // Without its folder the program would read another Kaltor.ini and
    // register loader paths relative to wherever it was started.
    if (state.programFolder.empty() || !ReadRegistrarFile(state)) return RunOutcome::NoRegistrarFile;
    if (!ParseHostSections(state)) return RunOutcome::MalformedRegistrarFile;
    if (!FindInstallations(state, registry)) return RunOutcome::RegistryError;
    if (state.installations.empty()) return RunOutcome::NoInstallation;
    // This must precede the mode switch, since marking the registered installations needs the
    // first application.
    if (!ParseApplicationSections(state)) return RunOutcome::NoApplication;

    auto write = [&] {
        return WriteRegistrations(state, registry) ? RunOutcome::Registered : RunOutcome::RegisteredWithFailures;
    };
    switch (mode) {
        case RunMode::Direct:
            // Without a dialog every installation found is registered.
            SetAllSelected(state, true);
            return write();
        case RunMode::Other:
            // Reached only after the file and the search succeeded, so this mode still reports
            // their failures.
            return RunOutcome::NothingToWrite;
        case RunMode::Reselect:
            SetAllSelected(state, true);
            break;
        case RunMode::Normal:
            // MarkRegisteredInstallations only ever sets flags, so they are cleared first.
            SetAllSelected(state, false);
            MarkRegisteredInstallations(state, registry);
            break;
    }
    // An empty dialog function counts as Cancel. After Ok, write() reads the flags the dialog left
    // in the state.
    if (!runDialog || runDialog(state) != DialogResult::Ok) return RunOutcome::Cancelled;
    return write();
}

void StoreListSelection(RegistrarState& state, const std::vector<bool>& itemSelected) {
    for (std::size_t index = 0; index < state.installations.size(); ++index) {
        // The range test must come first to guard the element access. Two installations with the
        // list {true} become true and false; surplus items are ignored.
        state.installations[index].selected = index < itemSelected.size() && itemSelected[index];
    }
}

}  // namespace veltrup
