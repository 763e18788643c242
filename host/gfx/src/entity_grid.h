#pragma once
// A grid of boxes for finding, among many, those that may meet a window:
// the renderer's index of a large block's entities while one plot draws it
// through many windows (the sheets of a set, each a viewport onto model
// space), so that each frame visits what lies near its page instead of the
// whole block.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cad {

struct GridBox {
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
};

class EntityGrid {
public:
    // The boxes by their positions; boxes that are not finite, and those
    // that span a large part of the grid, are found by every window.
    explicit EntityGrid(const std::vector<GridBox>& boxes);

    // The positions of the boxes that may meet the window (each box that
    // meets it, and some near it), ascending.
    void select(const GridBox& window, std::vector<std::size_t>& found);

private:
    std::size_t cellOf(double value, double origin, double size, std::size_t cells) const;

    double left_ = 0.0, bottom_ = 0.0, cellWidth_ = 1.0, cellHeight_ = 1.0;
    std::size_t columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cellStarts_;  // columns_ * rows_ + 1 offsets into cellItems_
    std::vector<std::uint32_t> cellItems_;
    std::vector<std::uint32_t> everywhere_;  // found by every window
    std::vector<std::uint32_t> seen_;        // the query each position was last found by
    std::uint32_t query_ = 0;
};

}  // namespace cad
