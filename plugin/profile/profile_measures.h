#pragma once

#include <cstdint>

namespace chvt {

// Numbers derived from the profile for the dialog and the drawing.
struct ProfileMeasures {
    std::int32_t referencePlaneHeight = 0;  // whole metres
    bool measuresPending = false;
    bool autoReferencePlane = false;
    double profileLength = 0.0;  // last station minus first
    double profileHeight = 0.0;  // maxHeight - minHeight
    double minHeight = 0.0;      // zero heights of lines 1 to 5 do not count
    double maxHeight = 0.0;
    double originShift = 0.0;  // the station labelled as zero
};

extern ProfileMeasures profileMeasures;

// minHeight, maxHeight, profileHeight and profileLength from profileData.
// Without stations nothing is read or changed and the result is false.
bool ComputeProfileMeasures();

// referencePlaneHeight from minHeight, the current height scale and
// layoutDistances[0], truncated toward zero. Without stations nothing is
// changed and the result is false.
bool ComputeAutoReferencePlane();

}  // namespace chvt
