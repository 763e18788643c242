#pragma once

// The demand-load keys below HKEY_CURRENT_USER: installation key +
// "\Applications\" + module name, with DESCRIPTION, LOADCTRLS and LOADER.
// Nothing is ever deleted, and nothing is written below HKEY_LOCAL_MACHINE.

#include <string>

#include "veltrup/registrar_state.h"
#include "veltrup/registry_access.h"

namespace veltrup {

// The key of one application's registration for one installation.
std::string RegistrationKeyPath(const HostInstallation& installation, const ApplicationEntry& application);

// Selects every installation that already carries the first application's
// key; the others keep their flag.
void MarkRegisteredInstallations(RegistrarState& state, RegistryAccess& registry);

void SetAllSelected(RegistrarState& state, bool selected);

// Writes the keys of every application for every selected installation.
// A key that cannot be created is skipped and the rest still written; false
// when any was skipped.
bool WriteRegistrations(RegistrarState& state, RegistryAccess& registry);

}  // namespace veltrup
