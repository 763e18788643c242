#include "config/record_fields.h"

#include <type_traits>

#include "cadhost/base/numbers.h"

namespace chvt::fields {
namespace {

// ---- The tables agree with the fields they name ------------------------------

template <class Member>
struct MemberValue;
template <class Value, class Record>
struct MemberValue<Value Record::*> {
    using type = Value;
};

template <class T>
struct ListEntry {
    using type = T;
    static constexpr bool isList = false;
};
template <class T, std::size_t N>
struct ListEntry<std::array<T, N>> {
    using type = T;
    static constexpr bool isList = true;
    static constexpr std::size_t size = N;
};

// The group code a value of type T is stored under.
template <class T>
constexpr int CodeOf() {
    if constexpr (std::is_same_v<T, std::string>) return kTextCode;
    if constexpr (std::is_same_v<T, double>) return kRealCode;
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool>) return kIntegerCode;
    if constexpr (std::is_same_v<T, LayerDefinition> || std::is_same_v<T, TextStyleDefinition>) return kReferenceCode;
    return -1;
}

// The ways of reading a file item that fit a value of type T.
template <class T>
constexpr bool Reads(FromFile how) {
    if constexpr (std::is_same_v<T, std::int32_t>) return how == FromFile::Integer;
    if constexpr (std::is_same_v<T, double>) return how == FromFile::Real;
    if constexpr (std::is_same_v<T, bool>) return how == FromFile::IntegerSwitch || how == FromFile::RealSwitch;
    if constexpr (std::is_same_v<T, std::string>) return how == FromFile::Text || how == FromFile::SettingText;
    if constexpr (std::is_same_v<T, LayerDefinition> || std::is_same_v<T, TextStyleDefinition>)
        return how == FromFile::Entries;
    return false;
}

template <class Table>
constexpr bool FieldsFit(const Table& table) {
    for (const auto& field : table) {
        const bool fits = std::visit(
            [&](auto member) {
                using Value = typename MemberValue<decltype(member)>::type;
                using Entry = ListEntry<Value>;
                using T = typename Entry::type;
                if (!Reads<T>(field.fromFile)) return false;
                if (field.storedCode != kNotStored && field.storedCode != CodeOf<T>()) return false;
                // Only numbers and switches are checked, each saying why it fails.
                // The reason is read, not compared with null: GCC cannot compare
                // addresses in a constant expression under -fsanitize=undefined
                // (a checked field without a reason reads through null here,
                // which does not compile either).
                if constexpr (requires { field.check; })
                    if (field.check != Check::None &&
                        (!std::is_same_v<T, std::int32_t> || field.failed->english()[0] == '\0'))
                        return false;
                if constexpr (requires { field.storedEntries; }) {
                    if constexpr (Entry::isList) {
                        return field.fileStride > 0 && field.storedEntries <= Entry::size;
                    } else {
                        return field.fileStride == 0 && field.storedEntries == 0;
                    }
                }
                return true;
            },
            field.member);
        if (!fits) return false;
    }
    return true;
}

static_assert(FieldsFit(kSettingsFields));
static_assert(FieldsFit(kLayerFields));
static_assert(FieldsFit(kTextStyleFields));
static_assert(FieldsFit(kDefinitionsFields));

// A backslash stands for a blank; hyphens are deleted, so "-" is empty.
std::string SettingText(const std::string& item) {
    std::string text;
    for (char c : item) {
        if (c == '-') continue;
        text += c == '\\' ? ' ' : c;
    }
    return text;
}

}  // namespace

void ReadFileItem(const std::string& item, FromFile, std::int32_t& field) { field = cad::LeadingInteger(item); }

void ReadFileItem(const std::string& item, FromFile how, bool& field) {
    field = how == FromFile::RealSwitch ? cad::LeadingReal(item) != 0.0 : cad::LeadingInteger(item) != 0;
}

void ReadFileItem(const std::string& item, FromFile, double& field) { field = cad::LeadingReal(item); }

void ReadFileItem(const std::string& item, FromFile how, std::string& field) {
    field = how == FromFile::SettingText ? SettingText(item) : item;
}

bool Passes(Check check, std::int32_t value) {
    switch (check) {
        case Check::None:
            return true;
        case Check::Scale:
            // Every length and height in the drawing is divided by the chosen scales.
            return value > 0;
        case Check::LabelDecimals:
            // Labels are written with 0 to 5 decimals; the dialog offers no others.
            return IsDecimalsCount(value);
    }
    return true;
}

}  // namespace chvt::fields
