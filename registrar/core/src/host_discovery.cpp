/*
 * Both host searches use one registry walk, SearchVersionKey, and differ in the root key and in
 * the lambda that accepts or rejects a sub-key and makes its display name. FindInstallations picks
 * the search by the entry's host and adds the results to the state as unselected installations.
 * Keys are opened for reading only, below the local-machine hive.
 */
#include "veltrup/host_discovery.h"

#include <memory>
#include <optional>

#include "cadhost/base/numbers.h"

namespace veltrup {
namespace {

// Opens the version key and each of its sub-keys in turn, handing every
// sub-key to `inspect`. A sub-key that cannot be opened ends the search with
// its error, dropping what this version key gave so far.
template <typename Inspect>
DiscoveryResult SearchVersionKey(RegistryAccess& registry, std::string_view root, std::string_view versionKey,
                                 Inspect&& inspect) {
    DiscoveryResult result;
    // An empty versionKey makes JoinKeyPath return the root itself, so the root's direct sub-keys
    // are inspected.
    const std::string versionPath = JoinKeyPath(root, versionKey);
    std::unique_ptr<RegistryKey> version;
    result.status = registry.OpenForRead(RegistryHive::LocalMachine, versionPath, version);
    if (result.status != RegistryResult::Ok) return result;

    // The number of sub-keys is not asked for; the first index without a name ends the walk.
    for (std::size_t index = 0;; ++index) {
        const std::optional<std::string> name = version->SubKeyName(index);
        if (!name) break;
        const std::string installationPath = JoinKeyPath(versionPath, *name);
        std::unique_ptr<RegistryKey> installation;
        const RegistryResult opened = registry.OpenForRead(RegistryHive::LocalMachine, installationPath, installation);
        // The caller tells the errors apart: FindInstallations goes on to the next entry after
        // NotFound but gives up after Failed.
        if (opened != RegistryResult::Ok) return {opened, {}};
        if (std::optional<std::string> displayName = inspect(*installation, *name)) {
            // The path is stored without its hive, so the registration writer can use the same
            // path below the current-user hive.
            result.found.push_back({std::move(*displayName), installationPath});
        }
    }
    return result;
}

}  // namespace

DiscoveryResult FindAutoCadInstallations(RegistryAccess& registry, std::string_view versionKey) {
    return SearchVersionKey(registry, kAutoCadRoot, versionKey,
                            [](RegistryKey& key, const std::string&) -> std::optional<std::string> {
                                // Both values are required: if either is absent, not text or too
                                // long, the sub-key is left out of the list.
                                const auto product = key.QueryText("ProductName", kMaxValueChars);
                                if (!product) return std::nullopt;
                                const auto language = key.QueryText("Language", kMaxValueChars);
                                if (!language) return std::nullopt;
                                return *product + " - " + *language;
                            });
}

DiscoveryResult FindBricsCadInstallations(RegistryAccess& registry, std::string_view versionKey,
                                          std::string_view minMinor, std::string_view minPatch) {
    // Capturing by reference is fine here because SearchVersionKey calls the lambda only before it
    // returns.
    return SearchVersionKey(registry, kBricsCadRoot, versionKey,
                            [&](RegistryKey& key, const std::string& name) -> std::optional<std::string> {
                                const auto fullVersion = key.QueryText("FullVersion", kMaxValueChars);
                                if (!fullVersion || !MeetsMinimumVersion(*fullVersion, minMinor, minPatch)) {
                                    return std::nullopt;
                                }
                                // Version key "V1" with sub-key "de" gives "Bricscad V1 - de".
                                return "Bricscad " + std::string(versionKey) + " - " + name;
                            });
}

bool MeetsMinimumVersion(std::string_view fullVersion, std::string_view minMinor, std::string_view minPatch) {
    // "19.2.07.1": the major number is dropped, minor 2, patch 7.
    std::string_view rest = fullVersion;
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) rest.remove_prefix(dot + 1);
    long long minor = 0;
    long long patch = 0;
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
        minor = cad::LeadingInteger(rest.substr(0, dot));
        patch = cad::LeadingInteger(rest.substr(dot + 1));
    } else {
        patch = cad::LeadingInteger(rest);
    }
    const long long wantedMinor = cad::LeadingInteger(minMinor);
    const long long wantedPatch = cad::LeadingInteger(minPatch);
    return minor > wantedMinor || (minor == wantedMinor && patch >= wantedPatch);
}

bool FindInstallations(RegistrarState& state, RegistryAccess& registry) {
    for (const HostVersionEntry& entry : state.hostVersions) {
        const DiscoveryResult result =
            entry.host == CadHost::AutoCad
                ? FindAutoCadInstallations(registry, entry.versionKey)
                : FindBricsCadInstallations(registry, entry.versionKey, entry.minMinor, entry.minPatch);
        if (result.status == RegistryResult::NotFound) continue;
        // Installations from earlier entries stay in the state when this returns false, so the
        // list is complete only after true.
        if (result.status != RegistryResult::Ok) return false;
        for (const FoundInstallation& found : result.found) {
            // Nothing is cleared or checked for duplicates; two entries with the same version key
            // list their installations twice.
            state.installations.push_back({found.displayName, found.registryKey, false});
        }
    }
    return true;
}

}  // namespace veltrup
