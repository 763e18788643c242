/*
 * Adapts the embedded host's registry to the RegistryAccess and RegistryKey interfaces, so the
 * shared registrar logic can run on it. Hives and status codes are translated on the way, and each
 * opened key is wrapped in a HostKey that forwards the calls.
 */
#include "host_registry_access.h"

namespace veltrup::linux_host {
namespace {

cad::Hive HiveOf(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? cad::Hive::LocalMachine : cad::Hive::CurrentUser;
}

RegistryResult ResultOf(cad::RegistryStatus status) {
    switch (status) {
        case cad::RegistryStatus::Ok:
            return RegistryResult::Ok;
        case cad::RegistryStatus::NotFound:
            return RegistryResult::NotFound;
        // Every other status becomes Failed, which ends the host search instead of skipping an
        // entry.
        default:
            return RegistryResult::Failed;
    }
}

class HostKey : public RegistryKey {
public:
    // The wrapper takes over the host key by move and holds it until it is destroyed.
    explicit HostKey(cad::RegistryKey key) : key_(std::move(key)) {}

    std::optional<std::string> SubKeyName(std::size_t index) override { return key_.subKeyName(index); }

    std::optional<std::string> QueryText(std::string_view name, std::size_t maxChars) override {
        return key_.readString(name, maxChars);
    }

    bool SetText(std::string_view name, std::string_view value) override { return key_.writeString(name, value); }

    bool SetDword(std::string_view name, std::uint32_t value) override { return key_.writeDword(name, value); }

private:
    cad::RegistryKey key_;
};

}  // namespace

RegistryResult HostRegistryAccess::OpenForRead(RegistryHive hive, std::string_view path,
                                               std::unique_ptr<RegistryKey>& key) {
    cad::RegistryKey opened = registry_.openKey(HiveOf(hive), path);
    // The caller's pointer is set only when a key was opened; otherwise it keeps its old content,
    // so callers must check the result before using it.
    if (opened) key = std::make_unique<HostKey>(std::move(opened));
    // The status belongs to the registry object, not to the key, so it is read before any other
    // registry call.
    return ResultOf(registry_.status());
}

RegistryResult HostRegistryAccess::Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) {
    cad::RegistryKey created = registry_.createKey(HiveOf(hive), path);
    if (created) key = std::make_unique<HostKey>(std::move(created));
    return ResultOf(registry_.status());
}

}  // namespace veltrup::linux_host
