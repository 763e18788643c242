/*
 * Carries out the registrar's registry operations through the Win32 calls. Opening or creating a
 * path yields a key object that owns the system handle, and reads and writes then go through that
 * object. Names and texts are UTF-8 for the caller and are converted to UTF-16 on the way in and
 * back on the way out.
 */
#include "win32_registry.h"

#include <windows.h>

#include <vector>

#include "utf16.h"

namespace veltrup::win {
namespace {

// Longest key name the registry allows, plus the terminator.
constexpr DWORD kMaxKeyNameChars = 256;

HKEY RootOf(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Keeps a missing key apart from other errors, so a refused access is reported as Failed and not
// as NotFound.
RegistryResult ResultOf(LONG error) {
    if (error == ERROR_SUCCESS) return RegistryResult::Ok;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return RegistryResult::NotFound;
    return RegistryResult::Failed;
}

// Owns the handle it is given and closes it once; a copy would close the same handle a second
// time, so copying is ruled out.
class Win32Key : public RegistryKey {
public:
    explicit Win32Key(HKEY key) : key_(key) {}
    ~Win32Key() override { RegCloseKey(key_); }
    Win32Key(const Win32Key&) = delete;
    Win32Key& operator=(const Win32Key&) = delete;

    std::optional<std::string> SubKeyName(std::size_t index) override {
        wchar_t name[kMaxKeyNameChars];
        // On entry the room including the terminator, on return the name's length without it.
        DWORD length = kMaxKeyNameChars;
        if (RegEnumKeyExW(key_, static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            // The end of the list and a real error look the same to the caller.
            return std::nullopt;
        }
        return ToUtf8(std::wstring_view(name, length));
    }

    std::optional<std::string> QueryText(std::string_view name, std::size_t maxChars) override {
        std::vector<wchar_t> buffer(maxChars + 1);
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const std::wstring valueName = ToUtf16(name);
        if (RegQueryValueExW(key_, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
            ERROR_SUCCESS) {
            return std::nullopt;  // also when it does not fit the buffer
        }
        // A REG_EXPAND_SZ text is returned with its %variables% unexpanded.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        // The stored size may or may not count a terminator; a text without
        // one that fills the whole buffer is longer than allowed.
        std::wstring_view text(buffer.data(), bytes / sizeof(wchar_t));
        if (const auto end = text.find(L'\0'); end != std::wstring_view::npos) {
            text = text.substr(0, end);
        }
        // With maxChars 4 the buffer holds 5 characters: "abcd" and its null fit, while five
        // characters stored without a null also fit and are refused here.
        if (text.size() > maxChars) return std::nullopt;
        return ToUtf8(text);
    }

    bool SetText(std::string_view name, std::string_view value) override {
        const std::wstring valueName = ToUtf16(name);
        const std::wstring text = ToUtf16(value);
        // The stored size counts the terminating null.
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key_, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
               ERROR_SUCCESS;
    }

    bool SetDword(std::string_view name, std::uint32_t value) override {
        const std::wstring valueName = ToUtf16(name);
        const DWORD data = value;
        return RegSetValueExW(key_, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                              sizeof(data)) == ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

}  // namespace

RegistryResult Win32Registry::OpenForRead(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) {
    HKEY opened = nullptr;
    const RegistryResult result = ResultOf(RegOpenKeyExW(RootOf(hive), ToUtf16(path).c_str(), 0, KEY_READ, &opened));
    // The caller's pointer is set only on success and otherwise keeps what it held. The handle is
    // opened with KEY_READ, so SetText and SetDword on such a key return false.
    if (result == RegistryResult::Ok) key = std::make_unique<Win32Key>(opened);
    return result;
}

// Opens the key if it exists, else makes it together with any missing parent keys. Full access is
// asked for, so an account without those rights gets Failed even where reading would work.
RegistryResult Win32Registry::Create(RegistryHive hive, std::string_view path, std::unique_ptr<RegistryKey>& key) {
    HKEY created = nullptr;
    const RegistryResult result =
        ResultOf(RegCreateKeyExW(RootOf(hive), ToUtf16(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &created, nullptr));
    if (result == RegistryResult::Ok) key = std::make_unique<Win32Key>(created);
    return result;
}

}  // namespace veltrup::win
