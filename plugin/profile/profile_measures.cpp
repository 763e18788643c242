/*
 * Boils a profile down to its height range and extent, and converts between a paper distance and a
 * whole-metre reference plane. ComputeProfileMeasures has to run first, since
 * ComputeAutoReferencePlane takes minHeight from the same measures object.
 * DistanceForReferencePlane goes the opposite way and tests its answer by passing it through
 * AutoReferencePlaneHeight again.
 */
#include "profile/profile_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "draw/drawing_units.h"
#include "profile/profile_data.h"

namespace chvt {

ProfileMeasures profileMeasures;

namespace {

// Rounding down that stays defined for every double.
std::int32_t FloorToInt32(double value) {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    value = std::floor(value);
    if (value <= low) return std::numeric_limits<std::int32_t>::min();
    if (value >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace

bool ComputeProfileMeasures(const ProfileData& data, ProfileMeasures& m) {
    // The shorter of both lists sets n, so a reference line without heights also gives false and
    // leaves m alone.
    const std::size_t n = std::min(data.stations.size(), data.heights[0].size());
    if (n == 0) return false;

    const std::vector<double>& reference = data.heights[0];
    m.minHeight = m.maxHeight = reference[0];
    for (std::size_t i = 1; i < n; ++i) {
        m.minHeight = std::min(m.minHeight, reference[i]);
        m.maxHeight = std::max(m.maxHeight, reference[i]);
    }
    // On further lines 0.0 means "no point": it counts neither way, so that a
    // reach below 0 m is not stretched up to 0.
    const auto lineCount = static_cast<std::size_t>(std::clamp(data.lineCount, 0, 6));
    for (std::size_t k = 1; k < lineCount; ++k) {
        const std::vector<double>& line = data.heights[k];
        for (std::size_t i = 0; i < std::min(n, line.size()); ++i) {
            const double h = line[i];
            if (h == 0.0) continue;
            m.minHeight = std::min(m.minHeight, h);
            m.maxHeight = std::max(m.maxHeight, h);
        }
    }
    m.profileHeight = m.maxHeight - m.minHeight;
    m.profileLength = data.stations[n - 1] - data.stations[0];
    return true;
}

std::int32_t AutoReferencePlaneHeight(double minHeight, std::int32_t heightScale, double distanceMm) {
    // The wanted paper distance below the lowest point, in metres of height.
    return FloorToInt32(minHeight - FromPaperMillimetres(distanceMm, heightScale));
}

// A plain floor would return 412 for a lowest point of exactly 412.0; this gives 411, and 412 for
// 412.3.
std::int32_t HighestReferencePlane(double minHeight) { return FloorToInt32(std::ceil(minHeight) - 1); }

bool ComputeAutoReferencePlane(const ProfileData& profile, const DisplaySettings& settings,
                               const ElementDefinitions& definitions, ProfileMeasures& measures) {
    if (profile.stations.empty()) return false;
    measures.referencePlaneHeight = AutoReferencePlaneHeight(
        measures.minHeight, settings.heightScale, definitions.layoutDistances[layout_distance::kPlaneBelowLowestPoint]);
    return true;
}

std::optional<double> DistanceForReferencePlane(double minHeight, std::int32_t heightScale, std::int32_t planeHeight) {
    // With minHeight 412.3 and planeHeight 405 the distance stands for 6.8 m, so the plane falls
    // at 405.5 and is floored to 405. For planeHeight 412 it stands for -0.2 m: the result can be
    // negative.
    const double distance = ToPaperMillimetres(minHeight - planeHeight - 0.5, heightScale);
    if (!std::isfinite(distance) || AutoReferencePlaneHeight(minHeight, heightScale, distance) != planeHeight)
        return std::nullopt;
    return distance;
}

}  // namespace chvt
