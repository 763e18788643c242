#pragma once

#include <cstdint>
#include <optional>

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

struct DisplaySettings;
struct ElementDefinitions;
struct ProfileData;

// minHeight, maxHeight, profileHeight and profileLength of `measures` from
// `profile`. On further lines a height of exactly 0.0 is a missing point and
// counts for neither. Without stations nothing is read or changed and the
// result is false.
bool ComputeProfileMeasures(const ProfileData& profile, ProfileMeasures& measures);

// The automatic reference plane: `distanceMm` paper millimetres below the
// lowest point at the height scale 1:`heightScale`, rounded down to whole
// metres (so that it never lies nearer than that) and clamped to 32 bits.
std::int32_t AutoReferencePlaneHeight(double minHeight, std::int32_t heightScale, double distanceMm);

// The highest reference plane below the lowest point: the greatest whole
// metre under `minHeight`, clamped to 32 bits (what the dialog's ">" reaches).
std::int32_t HighestReferencePlane(double minHeight);

// referencePlaneHeight of `measures` from its minHeight, the height scale and
// the distance layout_distance::kPlaneBelowLowestPoint. Without stations nothing is changed and the result is
// false.
bool ComputeAutoReferencePlane(const ProfileData& profile, const DisplaySettings& settings,
                               const ElementDefinitions& definitions, ProfileMeasures& measures);

// The automatic plane's distance that puts it at `planeHeight`: half a metre
// above it, which AutoReferencePlaneHeight rounds down onto it. Nothing when
// no distance does (the plane too far from the lowest point for a double).
std::optional<double> DistanceForReferencePlane(double minHeight, std::int32_t heightScale, std::int32_t planeHeight);

}  // namespace chvt
