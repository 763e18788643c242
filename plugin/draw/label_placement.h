#pragma once

#include <cstddef>
#include <vector>

namespace chvt {

// Which points of the reference line get a label in the band. Of two points
// closer than `minSpacing` the higher one is labelled (the first on equal
// heights); a spacing of 0 or less labels every point. Returns point indices
// in increasing order; empty for an empty profile.
std::vector<std::size_t> SelectLabelStations(const std::vector<double>& stations,
                                             const std::vector<double>& referenceHeights, double minSpacing);

// Horizontal positions of the labels for the points at `pointX` (in label
// order). With `avoidOverlap` each label stands at least `minDistance` right
// of its predecessor; a moved label pushes the following ones.
std::vector<double> LabelPositions(const std::vector<double>& pointX, bool avoidOverlap, double minDistance);

}  // namespace chvt
