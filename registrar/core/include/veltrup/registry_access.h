#pragma once

// The few registry operations the registrar needs, so that the same logic
// runs on the system registry (Windows) and on the embedded host's registry.
// Key paths are relative to the hive and separated by backslashes; texts are
// UTF-8. A key is closed when its object is destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veltrup {

enum class RegistryHive { LocalMachine, CurrentUser };

enum class RegistryResult {
    Ok,
    NotFound,  // the key does not exist
    Failed,    // any other error (access denied, unreadable registry, ...)
};

class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    // Name of the sub-key at `index`, in the registry's order; nothing when
    // the list has ended.
    virtual std::optional<std::string> SubKeyName(std::size_t index) = 0;

    // A text value of at most `maxChars` characters (UTF-16 units, as the
    // platform counts them); nothing when it is absent, not text or longer.
    virtual std::optional<std::string> QueryText(std::string_view name, std::size_t maxChars) = 0;

    // Writing, on keys made by RegistryAccess::Create only.
    virtual bool SetText(std::string_view name, std::string_view value) = 0;
    virtual bool SetDword(std::string_view name, std::uint32_t value) = 0;
};

class RegistryAccess {
public:
    virtual ~RegistryAccess() = default;

    // Opens an existing key for reading.
    virtual RegistryResult OpenForRead(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) = 0;

    // Opens a key for writing, creating it (and its parents) when missing.
    virtual RegistryResult Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) = 0;
};

// `parent` + "\" + `child`, without a doubled or a trailing separator when
// either part is empty or already ends or starts with one.
std::string JoinKeyPath(std::string_view parent, std::string_view child);

}  // namespace veltrup
