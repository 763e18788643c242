#pragma once

// The plug-in's records field by field: the item each field stands on in its
// installation file, how that item is read, the group code under which the
// field is stored in the drawing, and what the value must be. The file
// readers (display_settings.cpp, element_definitions.cpp) and the stored
// records' reader and writer (drawing_store.cpp) all walk these tables;
// nothing else orders the fields.
//
// A table lists its fields in the order of the stored record. The files
// order some of them otherwise (the settings file has the vertical guides
// before the horizontal ones): the file items say where.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cadhost/base/reason.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/reasons.h"

namespace chvt::fields {

// How a file item becomes a field's value; numbers by the leading-number rule.
enum class FromFile {
    Integer,
    Real,
    IntegerSwitch,  // an integer, non-zero is true
    RealSwitch,     // a real, non-zero is true
    Text,           // as it stands
    SettingText,    // a backslash stands for a blank, hyphens are deleted ("-" is empty)
    Entries,        // a layer or text style: its items as kLayerFields or kTextStyleFields say
};

// What a value must be for a profile to be drawn with it. A file with
// another value is refused; in a stored record such a value ends the walk
// like an item of the wrong kind.
enum class Check {
    None,
    Scale,          // a scale denominator: positive
    LabelDecimals,  // 0 to 5
};

// Group codes of the stored records.
inline constexpr int kNotStored = 0;
inline constexpr int kTextCode = 1;
inline constexpr int kRealCode = 40;
inline constexpr int kIntegerCode = 90;  // switches as 0 and 1
inline constexpr int kReferenceCode = 330;

// One field of a record.
template <class Record>
struct Field {
    std::variant<std::int32_t Record::*, bool Record::*, double Record::*, std::string Record::*> member;
    std::size_t fileItem;  // the value's item (its label, the item before, is not examined)
    FromFile fromFile;
    int storedCode = kNotStored;
    Check check = Check::None;
    const cad::Wording* failed = nullptr;  // why the value fails its check, with the value
};

// DisplaySettings and CHVTSettings.ini, items 1 to 34 (label and value
// pairs); the offered scales follow the marker item in the file and are not
// stored.
// clang-format off
inline constexpr std::array<Field<DisplaySettings>, 17> kSettingsFields{{
    //  field                                    item  read as                   stored         check
    {&DisplaySettings::lengthScale,              2,  FromFile::Integer,        kIntegerCode,  Check::Scale, &reason::kLengthScaleNotPositive},
    {&DisplaySettings::heightScale,              4,  FromFile::Integer,        kIntegerCode,  Check::Scale, &reason::kHeightScaleNotPositive},
    {&DisplaySettings::stationDecimals,          6,  FromFile::Integer,        kIntegerCode,  Check::LabelDecimals, &reason::kStationDecimals},
    {&DisplaySettings::heightDecimals,           8,  FromFile::Integer,        kIntegerCode,  Check::LabelDecimals, &reason::kHeightDecimals},
    {&DisplaySettings::stationSuppressZeros,     10, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::heightSuppressZeros,      12, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::titleText,                14, FromFile::SettingText,    kTextCode},
    {&DisplaySettings::kilometerText,            16, FromFile::SettingText,    kTextCode},
    {&DisplaySettings::lengthScalePrefix,        18, FromFile::SettingText,    kTextCode},
    {&DisplaySettings::heightScalePrefix,        20, FromFile::SettingText,    kTextCode},
    {&DisplaySettings::showReferencePlane,       22, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::showStationing,           24, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::showHeights,              26, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::showHeightBar,            28, FromFile::IntegerSwitch,  kIntegerCode},
    // Stored horizontal before vertical; the file has them the other way round.
    {&DisplaySettings::showHorizontalGuides,     32, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::showVerticalGuides,       30, FromFile::IntegerSwitch,  kIntegerCode},
    {&DisplaySettings::showTitle,                34, FromFile::IntegerSwitch,  kIntegerCode},
}};
// clang-format on

// The items of one layer and one text style of CHVTProfiles.ini, counted
// from the entry's label. Neither is stored as values: the stored record
// refers to the layer or style, whose name (and colour) the drawing gives.
// clang-format off
inline constexpr std::array<Field<LayerDefinition>, 6> kLayerFields{{
    {&LayerDefinition::name,        1, FromFile::Text},
    {&LayerDefinition::colorIndex,  2, FromFile::Integer},
    {&LayerDefinition::linetype,    3, FromFile::Text},
    {&LayerDefinition::lineWeight,  4, FromFile::Integer},
    {&LayerDefinition::plotStyle,   5, FromFile::Text},
    {&LayerDefinition::plottable,   6, FromFile::IntegerSwitch},
}};
inline constexpr std::array<Field<TextStyleDefinition>, 5> kTextStyleFields{{
    {&TextStyleDefinition::name,          1, FromFile::Text},
    {&TextStyleDefinition::fontFile,      2, FromFile::Text},
    {&TextStyleDefinition::textSize,      3, FromFile::Real},
    {&TextStyleDefinition::widthFactor,   4, FromFile::Real},
    {&TextStyleDefinition::obliqueAngle,  5, FromFile::Integer},
}};
// clang-format on

// One field or list of ElementDefinitions: a list has its entries from item
// `fileItem` on, `fileStride` items apart, and only its first
// `storedEntries` stored; a single field is stored when it has a code.
struct DefinitionsField {
    std::variant<std::int32_t ElementDefinitions::*, bool ElementDefinitions::*, double ElementDefinitions::*,
                 decltype(&ElementDefinitions::layers), decltype(&ElementDefinitions::textStyles),
                 decltype(&ElementDefinitions::textHeights), decltype(&ElementDefinitions::colorIndices),
                 decltype(&ElementDefinitions::layoutDistances)>
        member;
    std::size_t fileItem;
    FromFile fromFile;
    int storedCode = kNotStored;
    std::size_t fileStride = 0;
    std::size_t storedEntries = 0;
};

// ElementDefinitions and CHVTProfiles.ini (190 items; item 189 closes the
// file unexamined). Not stored: layer 7, text style 6, colour 14, distance
// 15 and the two label thresholds.
// clang-format off
inline constexpr std::array<DefinitionsField, 11> kDefinitionsFields{{
    //  field                                    item  read as              stored           stride  stored entries
    {&ElementDefinitions::numberB,               2,   FromFile::Integer,     kIntegerCode},
    {&ElementDefinitions::numberA,               4,   FromFile::Integer,     kIntegerCode},
    {&ElementDefinitions::layers,                5,   FromFile::Entries,     kReferenceCode,  7,  7},
    {&ElementDefinitions::textStyles,            61,  FromFile::Entries,     kReferenceCode,  6,  6},
    {&ElementDefinitions::textHeights,           104, FromFile::Real,        kRealCode,       2,  8},
    {&ElementDefinitions::colorIndices,          120, FromFile::Integer,     kIntegerCode,    2,  14},
    {&ElementDefinitions::layoutDistances,       150, FromFile::Real,        kRealCode,       2,  15},
    {&ElementDefinitions::thinningAngle,         182, FromFile::Real,        kRealCode},
    {&ElementDefinitions::thinningDistance,      184, FromFile::Real,        kRealCode},
    {&ElementDefinitions::minLabelSpacing,       186, FromFile::Real},
    {&ElementDefinitions::avoidLabelOverlap,     188, FromFile::RealSwitch},
}};
// clang-format on

// The number of items of a stored record, the version text included.
template <class Fields>
constexpr std::size_t StoredItemCount(const Fields& table) {
    std::size_t count = 1;
    for (const auto& field : table) {
        if (field.storedCode == kNotStored) continue;
        if constexpr (requires { field.storedEntries; }) {
            count += field.storedEntries > 0 ? field.storedEntries : 1;
        } else {
            ++count;
        }
    }
    return count;
}
static_assert(StoredItemCount(kSettingsFields) == 18);
static_assert(StoredItemCount(kDefinitionsFields) == 55);

// A file item into a field, as `how` says.
void ReadFileItem(const std::string& item, FromFile how, std::int32_t& field);
void ReadFileItem(const std::string& item, FromFile how, bool& field);
void ReadFileItem(const std::string& item, FromFile how, double& field);
void ReadFileItem(const std::string& item, FromFile how, std::string& field);

// Whether `value` passes `check`.
bool Passes(Check check, std::int32_t value);

// Why `value` fails its field's check ("the length scale denominator 0 is not
// positive"), or nothing when it passes.
template <class Record>
std::optional<cad::Reason> CheckFailure(const Field<Record>& field, std::int32_t value) {
    if (Passes(field.check, value)) return std::nullopt;
    return cad::Reason(*field.failed, value);
}

}  // namespace chvt::fields
