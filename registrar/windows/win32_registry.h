#pragma once

// The registrar's registry operations on the Windows registry.

#include "veltrup/registry_access.h"

namespace veltrup::win {

class Win32Registry : public RegistryAccess {
public:
    RegistryResult OpenForRead(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) override;
    RegistryResult Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) override;
};

}  // namespace veltrup::win
