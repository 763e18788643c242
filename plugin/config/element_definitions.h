#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadhost/db/object_id.h"
#include "config/read_failure.h"

namespace chvt {

struct LayerDefinition {
    cad::ObjectId layerId;  // set at run time, never read from a file
    std::string name;
    std::int32_t colorIndex = 0;
    std::string linetype;
    std::string plotStyle;
    bool plottable = false;
    std::int32_t lineWeight = 0;

    friend bool operator==(const LayerDefinition&, const LayerDefinition&) = default;
};

struct TextStyleDefinition {
    cad::ObjectId styleId;  // set at run time, never read from a file
    std::string name;
    std::string fontFile;
    double textSize = 0.0;
    double widthFactor = 0.0;
    std::int32_t obliqueAngle = 0;

    friend bool operator==(const TextStyleDefinition&, const TextStyleDefinition&) = default;
};

// The entries of ElementDefinitions::textHeights (paper millimetres): the
// text kinds of the drawing. Entry 7 serves none.
namespace text_height {
enum Index : std::size_t {
    kBandValue = 0,       // stations and heights in the label band
    kHeightBarLabel = 1,  // heights at the height bar
    kPlaneLabel = 2,      // "VE" and the reference plane's height
    kRowName = 3,         // names of the band rows
    kTitle = 4,           // the title block: title,
    kKilometre = 5,       // kilometre
    kScales = 6,          // and scales
};
}  // namespace text_height

// The entries of ElementDefinitions::layoutDistances: millimetres on paper,
// but for the height bar's block and label step (metres of height) and the
// automatic reference plane's distance (converted with the height scale).
namespace layout_distance {
enum Index : std::size_t {
    kPlaneBelowLowestPoint = 0,  // the automatic reference plane below the lowest point
    kBandToPlane = 1,            // top of the label band to the reference plane level
    kRowHeight = 2,              // one band row
    kHeightBarColumn = 3,        // the height bar column: x of the first station
    kTitleGap = 4,               // top of the profile area to the title texts' base line
    kBandTick = 5,               // the ticks at the top and bottom of a band row
    kBandValueGap = 6,           // end of the top tick to the end of a band value
    kHeightBarTick = 7,          // height bar ticks, leftward from x = 0
    kHeightBarStrip = 8,         // width of the height bar's filled strip
    kHeightBarBlock = 9,         // one height bar block, metres of height
    kHeightBarLabelStep = 10,    // preferred step of the height bar labels, metres of height
    kHeightBarLabelGap = 11,     // end of a height bar tick to its label
    kPlaneOverhang = 12,         // the reference plane line left of x = 0
    kPlaneMarkerOffset = 13,     // half the distance of the plane marker's tip left of x = 0
    kPlaneMarkerHeight = 14,     // height of the plane marker,
    kLineRowName = 14,           // and (the same entry) the height rows' names left of x = 0
    kStationRowName = 15,        // the row name "Stationierung" left of x = 0
};
}  // namespace layout_distance

// How the drawn elements look: layers, text styles, paper sizes, colours,
// layout distances and thresholds. Filled from CHVTProfiles.ini at every run.
struct ElementDefinitions {
    std::int32_t numberA = 0;
    std::int32_t numberB = 0;
    std::array<LayerDefinition, 8> layers{};
    std::array<TextStyleDefinition, 7> textStyles{};
    std::array<double, 8> textHeights{};          // by text_height::Index
    std::array<std::int32_t, 15> colorIndices{};  // 256 is by layer
    std::array<double, 16> layoutDistances{};     // by layout_distance::Index
    double thinningAngle = 0.0;                   // degrees
    double thinningDistance = 0.0;                // station units
    double minLabelSpacing = 0.0;
    bool avoidLabelOverlap = false;

    friend bool operator==(const ElementDefinitions&, const ElementDefinitions&) = default;
};

extern ElementDefinitions currentElementDefinitions;

inline constexpr const char* kElementDefinitionsFileName = "CHVTProfiles.ini";

// Fills `definitions` (ids untouched) from installPath\System\CHVTProfiles.ini.
// False when the file is missing or empty, does not hold exactly 190 items,
// or holds an item longer than 255 characters; `failure` then says why.
bool ReadElementDefinitionsFile(ElementDefinitions& definitions, ReadFailure* failure = nullptr);

}  // namespace chvt
