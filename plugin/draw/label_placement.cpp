#include "draw/label_placement.h"

#include <algorithm>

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

std::vector<double> LabelPositions(const std::vector<double>& pointX, bool avoidOverlap, double minDistance) {
    std::vector<double> positions;
    positions.reserve(pointX.size());
    for (std::size_t k = 0; k < pointX.size(); ++k) {
        if (k == 0) {
            positions.push_back(pointX[0]);
            continue;
        }
        double dx = pointX[k] - positions.back();
        if (avoidOverlap && dx < minDistance) dx = minDistance;
        positions.push_back(positions.back() + dx);
    }
    return positions;
}

}  // namespace chvt
