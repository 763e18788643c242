#pragma once

// A registry in memory for the registrar's tests: keys compared without
// regard to letter case, sub-keys listed in ascending order, values typed
// as text or number, and keys that can be made to fail.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "veltrup/registry_access.h"

namespace veltrup::testing {

using RegistryValue = std::variant<std::string, std::uint32_t>;

class MemoryRegistry : public RegistryAccess {
public:
    struct KeyData {
        std::string name;                             // as first created
        std::map<std::string, RegistryValue> values;  // by lower-case name
    };
    using Hive = std::map<std::string, KeyData>;  // by lower-case path

    RegistryResult OpenForRead(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) override;
    RegistryResult Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) override;

    // Test set-up and inspection, without the failures below.
    void AddKey(RegistryHive hive, std::string_view path);
    void SetValue(RegistryHive hive, std::string_view path, std::string_view name, RegistryValue value);
    bool HasKey(RegistryHive hive, std::string_view path) const;
    const RegistryValue* Value(RegistryHive hive, std::string_view path, std::string_view name) const;
    const Hive& Contents(RegistryHive hive) const { return hives_[Index(hive)]; }

    // Opening (reading or writing) this key fails with Failed.
    void FailKey(RegistryHive hive, std::string_view path);

    int createCalls = 0;

private:
    class Key;
    static int Index(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? 0 : 1; }
    bool Fails(RegistryHive hive, std::string_view path) const;

    Hive hives_[2];
    std::set<std::pair<int, std::string>> failing_;
};

}  // namespace veltrup::testing
