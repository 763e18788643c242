#pragma once

#include "draw/drawing_units.h"

namespace chvt {

struct DisplaySettings;
struct ElementDefinitions;
struct ProfileData;
struct ProfileMeasures;

// Where the parts of the drawing go, in drawing units of the block frame
// (origin at the lower left corner of the label band).
struct ProfileLayout {
    double width = 0;
    double height = 0;
    double profileLeft = 0;
    double profileBase = 0;
    double titleBandHeight = 0;

    // Derived values the drawing parts share.
    double s = 0;        // paper factor
    double e = 0;        // exaggeration of heights
    int rows = 0;        // rows of the label band
    double rowH = 0;     // height of one band row
    double bandTop = 0;  // top of the label band
    double yRef = 0;     // reference plane level
    bool bandShown = false;
};

// The layout for the given records. The scales must be positive
// (see UnitsForScales).
ProfileLayout ComputeProfileLayout(const DisplaySettings& settings, const ElementDefinitions& definitions,
                                   const ProfileData& profile, const ProfileMeasures& measures);

}  // namespace chvt
