#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace chvt {

// Which points of the reference line get a label in the band. Of two points
// closer than `minSpacing` the higher one is labelled (the first on equal
// heights); a spacing of 0 or less labels every point. Returns point indices
// in increasing order; empty for an empty profile.
std::vector<std::size_t> SelectLabelStations(const std::vector<double>& stations,
                                             const std::vector<double>& referenceHeights, double minSpacing);

// Horizontal positions of the labels for the points at `pointX` (in label
// order). Without `avoidOverlap` each label stands at its point. With it a
// label that would stand nearer than `minDistance` to the previous one is
// pushed right to that distance, but never farther from its own point than
// `minDistance` (the push one neighbour needs) nor past `bandEnd`: a label
// that cannot stand there is left out (nothing) and pushes no other.
std::vector<std::optional<double>> LabelPositions(const std::vector<double>& pointX, bool avoidOverlap,
                                                  double minDistance, double bandEnd);

}  // namespace chvt
