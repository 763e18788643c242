#pragma once

// The in-memory form of one hive and its text file (registry export format).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad::detail {

// Case folding for key and value names: ASCII and the Latin-1 letters.
std::string FoldName(std::string_view name);

struct HiveValue {
    enum class Kind { Text, Dword, Raw };
    std::string name;
    Kind kind = Kind::Text;
    std::string text;         // Text
    std::uint32_t dword = 0;  // Dword
    std::string raw;          // Raw: everything after "=" as it stood in the file
};

// The text of a raw value of one of the platform's other string types, kept
// as hex(2) (REG_EXPAND_SZ) or hex(7) (REG_MULTI_SZ) bytes in UTF-16LE: up to
// its first terminator, so of a multi-string its first string. Nothing for
// another type or bytes that are no UTF-16 text.
struct RawText {
    bool expandable = false;  // REG_EXPAND_SZ: may hold %NAME% references
    std::string text;
};
std::optional<RawText> RawStringText(std::string_view raw);

struct HiveKey {
    std::string name;  // as first created
    std::vector<HiveValue> values;
    std::map<std::string, std::unique_ptr<HiveKey>> subKeys;  // by folded name

    HiveValue& valueForWriting(std::string_view name);
};

struct HiveData {
    std::string hiveName;  // "HKEY_CURRENT_USER"
    HiveKey root;

    // Splits a backslash path into its names; empty names are skipped.
    static std::vector<std::string> splitPath(std::string_view path);

    const HiveKey* find(const std::vector<std::string>& names) const;
    HiveKey& findOrCreate(const std::vector<std::string>& names);
};

// The deepest key path a hive holds, as in the platform's registry: deeper
// paths are refused when read and when created.
inline constexpr std::size_t kMaxKeyDepth = 512;

struct ParseError {
    int line = 0;
    std::string what;
};

// Parses the whole text of a hive file. Returns false and fills `error` when
// the text is not a registry export of this hive.
bool ParseHive(std::string_view text, HiveData& hive, ParseError& error);

// Writes the hive in the export format, keys in registry order.
std::string WriteHive(const HiveData& hive);

}  // namespace cad::detail
