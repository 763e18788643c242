#pragma once

#include <cstddef>
#include <vector>

namespace chvt {

class ProfileCanvas;

// The label band under the profile: band lines, row names, and for each
// labelled point its connector line, ticks and values. Gives the labelled
// point indices.
std::vector<std::size_t> DrawLabelBand(const ProfileCanvas& canvas);

// The labelled points of the current profile (see SelectLabelStations).
std::vector<std::size_t> SelectLabelStations(const ProfileCanvas& canvas);

// Vertical guides from each labelled point of the reference line down to the
// reference plane level.
void DrawVerticalGuides(const ProfileCanvas& canvas, const std::vector<std::size_t>& labelStations);

}  // namespace chvt
