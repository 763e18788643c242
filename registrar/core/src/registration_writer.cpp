/*
 * Builds the per-user key path of each registration, uses it to detect existing registrations and
 * writes the values below it. The selected flag links the two: marking sets it, and writing
 * handles only installations that carry it.
 */
#include "veltrup/registration_writer.h"

#include <cstdint>
#include <memory>

#include "cadhost/base/numbers.h"

namespace veltrup {

std::string RegistrationKeyPath(const HostInstallation& installation, const ApplicationEntry& application) {
    // Installation key "Software\H\V1" and file name "tool" give
    // "Software\H\V1\Applications\tool".
    return JoinKeyPath(JoinKeyPath(installation.registryKey, "Applications"), application.fileName);
}

void MarkRegisteredInstallations(RegistrarState& state, RegistryAccess& registry) {
    // Calling front() on an empty vector would be undefined.
    if (state.applications.empty()) return;
    const ApplicationEntry& first = state.applications.front();
    for (HostInstallation& installation : state.installations) {
        std::unique_ptr<RegistryKey> key;
        // Only the key's existence counts, not its values; any error leaves the flag as it was.
        if (registry.OpenForRead(RegistryHive::CurrentUser, RegistrationKeyPath(installation, first), key) ==
            RegistryResult::Ok) {
            installation.selected = true;
        }
    }
}

void SetAllSelected(RegistrarState& state, bool selected) {
    for (HostInstallation& installation : state.installations) installation.selected = selected;
}

bool WriteRegistrations(RegistrarState& state, RegistryAccess& registry) {
    bool allCreated = true;
    for (const HostInstallation& installation : state.installations) {
        if (!installation.selected) continue;
        for (const ApplicationEntry& application : state.applications) {
            std::unique_ptr<RegistryKey> key;
            if (registry.Create(RegistryHive::CurrentUser, RegistrationKeyPath(installation, application), key) !=
                RegistryResult::Ok) {
                allCreated = false;
                // Moving on here also keeps the code below from using a key that was not created.
                continue;
            }
            // The flags pass unchanged, as the C library's conversion reads them.
            const auto loadCtrls = static_cast<std::uint32_t>(cad::LeadingInteger(application.loadCtrls));
            key->SetText("DESCRIPTION", application.description);
            // The cast to 32 bits wraps, so a leading integer of -1 is stored as 4294967295.
            key->SetDword("LOADCTRLS", loadCtrls);
            key->SetText("LOADER", application.loaderPath);
        }
    }
    return allCreated;
}

}  // namespace veltrup
