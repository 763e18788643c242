#pragma once

// A small, complete set of records for drawing a profile in tests: the
// layout example of the drawing (length scale 1:100, height scale 1:50,
// lowest point 45.3 over a reference plane at 43, 30 m long, 4.2 m high)
// with a terrain line and a water level, every element switched on.
// Each element kind has a colour of its own (20 + its colour entry), so that
// a test finds an element by its colour.

#include <memory>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt::testing {

inline int ColorOf(int entry) { return 20 + entry; }

inline void SetExampleRecords() {
    DisplaySettings settings;
    settings.lengthScale = 100;
    settings.heightScale = 50;
    settings.stationDecimals = 2;
    settings.heightDecimals = 2;
    settings.titleText = "Querprofil";
    settings.kilometerText = "km 1+250";
    settings.lengthScalePrefix = "LM";
    settings.heightScalePrefix = "HM";
    settings.showReferencePlane = settings.showHeights = settings.showStationing = true;
    settings.showHeightBar = settings.showTitle = true;
    settings.showVerticalGuides = settings.showHorizontalGuides = true;
    currentDisplaySettings = settings;

    ElementDefinitions d;
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        d.layers[i].name = 'P' + std::to_string(i);
        d.layers[i].colorIndex = static_cast<int>(i) + 1;
        d.layers[i].linetype = "Continuous";
        d.layers[i].plottable = true;
        d.layers[i].lineWeight = -3;
    }
    for (std::size_t i = 0; i < d.textStyles.size(); ++i) {
        d.textStyles[i].name = 'S' + std::to_string(i);
        d.textStyles[i].fontFile = "arial.ttf";
        d.textStyles[i].widthFactor = 1;
    }
    d.textHeights = {2.5, 2.5, 2.5, 3, 5, 3.5, 2.5, 2};
    for (std::size_t i = 0; i < d.colorIndices.size(); ++i) d.colorIndices[i] = ColorOf(static_cast<int>(i));
    d.layoutDistances = {20, 5, 10, 20, 3, 1.5, 1, 2, 1.5, 1, 1, 1, 5, 3, 4, 4};
    d.minLabelSpacing = 0;
    d.avoidLabelOverlap = true;
    currentElementDefinitions = d;

    LineDefinitionTable lines;
    lines.codes = {"GEL", "WSP"};
    lines.labels = {"Gelände", "Wasserspiegel"};
    lines.colorIndices = {3, 5};
    currentLineDefinitions = lines;

    ProfileData profile;
    profile.kilometre = "1+250";
    profile.lineNames = {"GEL", "WSP"};
    profile.stations = {0, 10, 20, 30};
    profile.heights[0] = {46, 45.3, 47, 49.5};
    profile.heights[1] = {47, 47, 47, 47};
    profile.lineCount = 2;
    profileData = profile;

    ProfileMeasures measures;
    measures.referencePlaneHeight = 43;
    measures.minHeight = 45.3;
    measures.maxHeight = 49.5;
    measures.profileHeight = 4.2;
    measures.profileLength = 30;
    measures.originShift = 0;
    profileMeasures = measures;
}

template <class Kind>
std::vector<const Kind*> EntitiesOf(const cad::BlockRecord& block, int color) {
    std::vector<const Kind*> found;
    for (const cad::Entity* entity : block.entities()) {
        const auto* kind = dynamic_cast<const Kind*>(entity);
        if (kind && entity->colorIndex() == color) found.push_back(kind);
    }
    return found;
}

inline std::vector<std::string> TextsOf(const cad::BlockRecord& block, int color) {
    std::vector<std::string> texts;
    for (const auto* text : EntitiesOf<cad::Text>(block, color)) texts.push_back(text->textString());
    return texts;
}

}  // namespace chvt::testing
