#pragma once

// The host's registry: two hives of keys and values, kept in a registry
// folder as one text file per hive in the format of registry export files
// ("Windows Registry Editor Version 5.00", UTF-8):
//
//   <folder>/HKEY_LOCAL_MACHINE.reg
//   <folder>/HKEY_CURRENT_USER.reg
//
// Key paths are relative to the hive, use backslashes ("Software\A\B") and
// are compared case-insensitively; a key keeps the case of its first
// creation. Value names are compared case-insensitively as well; the empty
// name is the key's default value ("@" in the file).
//
// Reading takes a snapshot of the hive file when a key is opened. Every write
// is one read-modify-write of the hive file under an advisory lock file
// (`<hive file>.lock`): the file is re-read under the lock, changed, written
// to a temporary file and renamed over the old one, so that a second process
// writing at the same time loses nothing and a reader never sees half a file.
// A hive file that cannot be parsed is never overwritten; the operation fails
// with a message naming the file and the line.
//
// The machine's registry: as HKEY_LOCAL_MACHINE is one per machine and
// written by installers, a registry folder's HKEY_LOCAL_MACHINE lies over
// the machine registry folder's (MachineRegistryFolder(), e.g.
// /var/lib/cadhost/registry, written by the package, read-only for users).
// Reading a key of HKEY_LOCAL_MACHINE sees both: the folder's own values
// and sub-keys, and those of the machine's that the folder does not have.
// Writing always goes to the folder's own hive file, so a user never needs
// to write the machine's. HKEY_CURRENT_USER is the folder's alone.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

enum class Hive { LocalMachine, CurrentUser };

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
std::string_view HiveName(Hive hive);

enum class RegistryStatus {
    Ok,
    NotFound,      // no such key or value; also the end of a sub-key enumeration
    AccessDenied,  // the hive file or the folder may not be read or written
    TooLarge,      // the value does not fit the caller's limit (counts as absent)
    WrongType,     // the value exists with a type the call does not read
    Error,         // anything else, e.g. a malformed hive file (see message())
};

// "Ok", "NotFound", ... for messages and test output.
std::string_view StatusName(RegistryStatus status);

namespace detail {
struct RegistryKeyState;
}

class Registry;

// An open key: a read snapshot of its values and sub-key names, and, when
// opened for writing, the right to change it. Closing is the destructor.
class RegistryKey {
public:
    RegistryKey();
    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;
    ~RegistryKey();

    bool isOpen() const;
    explicit operator bool() const { return isOpen(); }
    void close();

    Hive hive() const;
    // The key's path as stored (case of the first creation).
    const std::string& path() const;

    // Sub-key names in the registry's order (ascending, case-insensitive).
    // Asking past the last one gives NotFound, as the end of the list.
    RegistryStatus subKeyName(std::size_t index, std::string& name) const;
    std::vector<std::string> subKeyNames() const;

    // Names of the key's values in the order stored ("" is the default value).
    std::vector<std::string> valueNames() const;

    // Reads a text value (REG_SZ). The value fits when it has at most
    // maxChars characters (counted in UTF-16 units, as a platform buffer of
    // maxChars characters plus terminator holds them); otherwise TooLarge and
    // `value` is left unchanged.
    RegistryStatus readString(std::string_view name, std::string& value, std::size_t maxChars = 16383) const;
    RegistryStatus readDword(std::string_view name, std::uint32_t& value) const;

    // Writing; the key must have been opened with Registry::createKey.
    RegistryStatus writeString(std::string_view name, std::string_view value);
    RegistryStatus writeDword(std::string_view name, std::uint32_t value);

    // Message of the last failed operation on this key (file and line for a
    // malformed hive file).
    const std::string& message() const;

private:
    friend class Registry;
    explicit RegistryKey(std::unique_ptr<detail::RegistryKeyState> state);
    std::unique_ptr<detail::RegistryKeyState> state_;
};

// One registry folder. Cheap to construct; opens no file until asked.
class Registry {
public:
    // The registry of `folder` over the machine registry of
    // MachineRegistryFolder().
    explicit Registry(std::filesystem::path folder);
    // Over the machine registry in `machineFolder`; an empty path, or the
    // folder itself, means none (the folder's hives alone).
    Registry(std::filesystem::path folder, std::filesystem::path machineFolder);

    const std::filesystem::path& folder() const { return folder_; }
    // Empty when HKEY_LOCAL_MACHINE is the folder's alone.
    const std::filesystem::path& machineFolder() const { return machineFolder_; }
    std::filesystem::path hiveFile(Hive hive) const;

    // Opens an existing key for reading. NotFound when the key (or the hive
    // file) does not exist; Error with message() for a malformed file.
    RegistryStatus openKey(Hive hive, std::string_view path, RegistryKey& key) const;

    // Opens a key for writing, creating it and its missing parents (and the
    // folder and hive file) when needed.
    // The key shows the values of the folder's own hive only.
    RegistryStatus createKey(Hive hive, std::string_view path, RegistryKey& key);

    // Removes a key with all its sub-keys and values from the folder's own
    // hive (as RegDeleteTree). NotFound when it is not there.
    RegistryStatus deleteKey(Hive hive, std::string_view path);

    // Message of the last failed operation of this object.
    const std::string& message() const { return message_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path machineFolder_;
    mutable std::string message_;
};

// The registry folder a program uses when it is given none: the environment
// variable CADHOST_REGISTRY, else $XDG_CONFIG_HOME/cadhost/registry, else
// ~/.config/cadhost/registry.
std::filesystem::path DefaultRegistryFolder();

// The machine's registry folder: the environment variable
// CADHOST_MACHINE_REGISTRY when set (empty: none), else the one of the
// installation the host's libraries belong to: <prefix>/var/lib/cadhost/registry,
// or <parent>/var/lib/cadhost/registry for a prefix named "usr" (/usr gives
// /var/lib/cadhost/registry). The prefix is the folder, at most three levels
// above the library, that holds share/cadhost; empty when there is none.
std::filesystem::path MachineRegistryFolder();

}  // namespace cad
