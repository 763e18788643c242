#pragma once

// Finding the installed CAD hosts in the machine-wide registry.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "veltrup/registrar_state.h"
#include "veltrup/registry_access.h"

namespace veltrup {

// Text values are read with room for this many characters.
inline constexpr std::size_t kMaxValueChars = 255;

inline constexpr std::string_view kAutoCadRoot = "Software\\Autodesk\\AutoCAD";
inline constexpr std::string_view kBricsCadRoot = "Software\\Bricsys\\Bricscad";

struct FoundInstallation {
    std::string displayName;
    std::string registryKey;
};

struct DiscoveryResult {
    RegistryResult status = RegistryResult::Ok;
    std::vector<FoundInstallation> found;  // only with status Ok
};

// Installations of the first host below its version key `versionKey`: every
// sub-key with the text values "ProductName" and "Language".
DiscoveryResult FindAutoCadInstallations(RegistryAccess& registry, std::string_view versionKey);

// Installations of the second host below its version key `versionKey`: every
// sub-key whose "FullVersion" (major.minor.patch...) is at least
// minMinor.minPatch in its minor and patch numbers.
DiscoveryResult FindBricsCadInstallations(RegistryAccess& registry, std::string_view versionKey,
                                          std::string_view minMinor, std::string_view minPatch);

// Whether a full version such as "19.2.07.1" satisfies the minimum: its
// minor number above minMinor, or equal to it with the patch number at least
// minPatch.
bool MeetsMinimumVersion(std::string_view fullVersion, std::string_view minMinor, std::string_view minPatch);

// Appends the installations of every hostVersions entry, in order, with
// selected false. A version key that does not exist adds nothing; false when
// the registry reported any other error.
bool FindInstallations(RegistrarState& state, RegistryAccess& registry);

}  // namespace veltrup
