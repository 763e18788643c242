/*
 * Decides which points are labelled and where those labels stand along the band. Both functions
 * make a single pass from left to right and compare only with the last accepted point or label, so
 * their input must be in ascending order. The second returns one entry per input point, which lets
 * callers match them by index.
 */
#include "draw/label_placement.h"

#include <algorithm>
#include <cmath>

namespace chvt {

std::vector<std::size_t> SelectLabelStations(const std::vector<double>& stations,
                                             const std::vector<double>& referenceHeights, double minSpacing) {
    std::vector<std::size_t> selected;
    const std::size_t n = std::min(stations.size(), referenceHeights.size());
    if (n == 0) return selected;
    selected.push_back(0);
    if (minSpacing <= 0) {
        for (std::size_t i = 1; i < n; ++i) selected.push_back(i);
        return selected;
    }
    std::size_t last = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!(stations[i] - stations[last] > minSpacing)) continue;
        // Stations 0, 10, 12, 25 with heights 5, 6, 8, 7 and a spacing of 5 select 0, 2, 3: point
        // 2 is higher than its close neighbour 1 and replaces it.
        if (i + 1 < n && stations[i + 1] - stations[i] < minSpacing) {
            // Two close points: label the higher one, the first on a tie.
            if (referenceHeights[i + 1] > referenceHeights[i]) {
                selected.push_back(i + 1);
                last = i + 1;
                ++i;
                continue;
            }
        }
        selected.push_back(i);
        last = i;
    }
    return selected;
}

std::vector<std::optional<double>> LabelPositions(const std::vector<double>& pointX, bool avoidOverlap,
                                                  double minDistance, double bandEnd) {
    std::vector<std::optional<double>> positions;
    positions.reserve(pointX.size());
    std::optional<double> previous;
    for (double x : pointX) {
        if (!avoidOverlap || !previous || x - *previous >= minDistance) {
            positions.push_back(x);
            previous = x;
            continue;
        }
        // With a distance of 2 and ample room, points 0, 1, 1.5, 3 give 0, 2, nothing, 4: the
        // third would need a push of 2.5, and since it leaves `previous` at 2, the fourth moves
        // only to 4.
        const double pushed = *previous + minDistance;
        // Equal on paper may differ in the last bits.
        const double slack = 1e-9 * std::max({1.0, std::abs(pushed), std::abs(bandEnd)});
        if (pushed - x <= minDistance + slack && pushed <= bandEnd + slack) {
            positions.push_back(pushed);
            previous = pushed;
        } else {
            positions.push_back(std::nullopt);
        }
    }
    return positions;
}

}  // namespace chvt
