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
// Calls give what they read (nothing when they could not) or whether they
// succeeded; status() and message() of the object then tell why not.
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

namespace detail {
struct RegistryKeyState;
struct RegistryMemory;
}  // namespace detail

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
    // Nothing past the last one (status NotFound, the end of the list).
    std::optional<std::string> subKeyName(std::size_t index) const;
    std::vector<std::string> subKeyNames() const;

    // Names of the key's values in the order stored ("" is the default value).
    std::vector<std::string> valueNames() const;

    // A text value (REG_SZ). It fits when it has at most maxChars characters
    // (counted in UTF-16 units, as a platform buffer of maxChars characters
    // plus terminator holds them); otherwise nothing, status TooLarge.
    // Nothing with NotFound for a missing value, WrongType for another type.
    std::optional<std::string> readString(std::string_view name, std::size_t maxChars = 16383) const;
    std::optional<std::uint32_t> readDword(std::string_view name) const;
    // A value of any of the text types, as a program that does not look at
    // the type reads it: REG_SZ as stored, REG_EXPAND_SZ with its %NAME%
    // references to environment variables expanded (one that is not set
    // stays as written), REG_MULTI_SZ as its first string. The size rule of
    // readString holds for the result.
    std::optional<std::string> readText(std::string_view name, std::size_t maxChars = 16383) const;

    // Writing; the key must have been opened with Registry::createKey
    // (otherwise false, status AccessDenied).
    bool writeString(std::string_view name, std::string_view value);
    bool writeDword(std::string_view name, std::uint32_t value);

    // What the last call on this key found, and the message of the last
    // failed one (file and line for a malformed hive file).
    RegistryStatus status() const { return status_; }
    const std::string& message() const;

private:
    friend class Registry;
    explicit RegistryKey(std::unique_ptr<detail::RegistryKeyState> state);
    bool done(RegistryStatus status) const;
    bool writable();

    std::unique_ptr<detail::RegistryKeyState> state_;
    mutable RegistryStatus status_ = RegistryStatus::Ok;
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
    // A registry held in memory: it starts as a copy of the hives of
    // `folder` (over the machine registry of MachineRegistryFolder(), as
    // usual), and everything written to it stays in this process: no file
    // is written, none is left behind. For a run that must not reach the
    // user's registry (tiefmark draw). Copies of the object share the memory.
    static Registry inMemoryCopy(std::filesystem::path folder);
    static Registry inMemoryCopy(std::filesystem::path folder, std::filesystem::path machineFolder);

    bool isInMemory() const { return memory_ != nullptr; }
    // The folder (of an in-memory registry: the one it was copied from).
    const std::filesystem::path& folder() const { return folder_; }
    // Empty when HKEY_LOCAL_MACHINE is the folder's alone.
    const std::filesystem::path& machineFolder() const { return machineFolder_; }
    std::filesystem::path hiveFile(Hive hive) const;

    // Opens an existing key for reading; a closed key when that fails,
    // status NotFound when the key (or the hive file) does not exist, Error
    // with message() for a malformed file.
    RegistryKey openKey(Hive hive, std::string_view path) const;

    // Opens a key for writing, creating it and its missing parents (and the
    // folder and hive file) when needed; a closed key when that fails. The
    // key shows the values of the folder's own hive only.
    RegistryKey createKey(Hive hive, std::string_view path);

    // Removes a key with all its sub-keys and values from the folder's own
    // hive (as RegDeleteTree); false, status NotFound, when it is not there.
    bool deleteKey(Hive hive, std::string_view path);

    // What the last openKey or createKey found, and the message of the last
    // failed one.
    RegistryStatus status() const { return status_; }
    const std::string& message() const { return message_; }

private:
    RegistryKey fail(RegistryStatus status, std::string message) const;

    std::filesystem::path folder_;
    std::filesystem::path machineFolder_;
    std::shared_ptr<detail::RegistryMemory> memory_;
    mutable RegistryStatus status_ = RegistryStatus::Ok;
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
