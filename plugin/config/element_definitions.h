#pragma once

#include <array>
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

// How the drawn elements look: layers, text styles, paper sizes, colours,
// layout distances and thresholds. Filled from CHVTProfiles.ini at every run.
struct ElementDefinitions {
    std::int32_t numberA = 0;
    std::int32_t numberB = 0;
    std::array<LayerDefinition, 8> layers{};
    std::array<TextStyleDefinition, 7> textStyles{};
    std::array<double, 8> textHeights{};          // paper millimetres
    std::array<std::int32_t, 15> colorIndices{};  // 256 is by layer
    std::array<double, 16> layoutDistances{};     // paper millimetres; 9 and 10 metres of height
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
