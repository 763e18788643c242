#pragma once

// The registrar's registry operations on the embedded host's registry (a
// registry folder with one file per hive).

#include "cadhost/registry/registry.h"

#include <filesystem>

#include "veltrup/registry_access.h"

namespace veltrup::linux_host {

class HostRegistryAccess : public RegistryAccess {
public:
    explicit HostRegistryAccess(std::filesystem::path folder) : registry_(std::move(folder)) {}

    RegistryResult OpenForRead(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) override;
    RegistryResult Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) override;

    // Why the last open or create failed (the file and line of a malformed
    // hive file, for instance).
    const std::string& message() const { return registry_.message(); }

private:
    cad::Registry registry_;
};

}  // namespace veltrup::linux_host
