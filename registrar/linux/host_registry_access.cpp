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
        default:
            return RegistryResult::Failed;
    }
}

class HostKey : public RegistryKey {
public:
    explicit HostKey(cad::RegistryKey key) : key_(std::move(key)) {}

    std::optional<std::string> SubKeyName(std::size_t index) override {
        std::string name;
        if (key_.subKeyName(index, name) != cad::RegistryStatus::Ok) return std::nullopt;
        return name;
    }

    std::optional<std::string> QueryText(std::string_view name, std::size_t maxChars) override {
        std::string value;
        if (key_.readString(name, value, maxChars) != cad::RegistryStatus::Ok) return std::nullopt;
        return value;
    }

    bool SetText(std::string_view name, std::string_view value) override {
        return key_.writeString(name, value) == cad::RegistryStatus::Ok;
    }

    bool SetDword(std::string_view name, std::uint32_t value) override {
        return key_.writeDword(name, value) == cad::RegistryStatus::Ok;
    }

private:
    cad::RegistryKey key_;
};

}  // namespace

RegistryResult HostRegistryAccess::OpenForRead(RegistryHive hive, std::string_view path,
                                               std::unique_ptr<RegistryKey>& key) {
    cad::RegistryKey opened;
    const RegistryResult result = ResultOf(registry_.openKey(HiveOf(hive), path, opened));
    if (result == RegistryResult::Ok) key = std::make_unique<HostKey>(std::move(opened));
    return result;
}

RegistryResult HostRegistryAccess::Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) {
    cad::RegistryKey created;
    const RegistryResult result = ResultOf(registry_.createKey(HiveOf(hive), path, created));
    if (result == RegistryResult::Ok) key = std::make_unique<HostKey>(std::move(created));
    return result;
}

}  // namespace veltrup::linux_host
