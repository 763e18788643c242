/*
 * Sorts boxes into a uniform grid and answers which of them may meet a window. The constructor
 * lays the grid over the joint extents and stores the cells' contents in one flat array, with an
 * offset array marking where each cell begins. A query walks the cells under the window, uses a
 * query number to report a box lying in several cells once, then adds the boxes kept outside the
 * grid. Since queries write those marks, one grid must not be queried from two threads at a time.
 */
#include "entity_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cad {

namespace {

constexpr std::size_t kBoxesPerCell = 4;
constexpr std::size_t kMaxCellsPerSide = 4096;
constexpr std::size_t kMaxCellsPerBox = 64;  // a box over more cells is found by every window

// Inverted boxes fail as well, so the cell spans below never run backwards.
bool Finite(const GridBox& box) {
    return std::isfinite(box.left) && std::isfinite(box.bottom) && std::isfinite(box.right) && std::isfinite(box.top) &&
           box.left <= box.right && box.bottom <= box.top;
}

}  // namespace

// Values outside the grid land in its edge cells: with origin 0, size 10 and 4 cells, 40 gives
// cell 3. Boxes and windows go through this same rounding, so a window that overlaps a box shares
// a cell with it. The bounds are tested as doubles, before a huge value could be converted.
std::size_t EntityGrid::cellOf(double value, double origin, double size, std::size_t cells) const {
    const double cell = std::floor((value - origin) / size);
    if (!(cell > 0.0)) return 0;
    return cell >= static_cast<double>(cells - 1) ? cells - 1 : static_cast<std::size_t>(cell);
}

EntityGrid::EntityGrid(const std::vector<GridBox>& boxes) : seen_(boxes.size(), 0) {
    double right = -std::numeric_limits<double>::infinity(), top = right;
    left_ = bottom_ = std::numeric_limits<double>::infinity();
    std::size_t finite = 0;
    for (const GridBox& box : boxes) {
        if (!Finite(box)) continue;
        ++finite;
        left_ = std::min(left_, box.left);
        bottom_ = std::min(bottom_, box.bottom);
        right = std::max(right, box.right);
        top = std::max(top, box.top);
    }
    // columns_ stays 0 here, which makes select() skip the cells.
    if (finite == 0) {
        for (std::size_t i = 0; i < boxes.size(); ++i) everywhere_.push_back(static_cast<std::uint32_t>(i));
        return;
    }
    // About kBoxesPerCell boxes a cell, the cells as near square as the
    // extents allow.
    const double width = right - left_, height = top - bottom_;
    const double cells = std::max(1.0, static_cast<double>(finite / kBoxesPerCell));
    // 400 boxes over 200 x 50 give 100 cells of side sqrt(10000 / 100) = 10, hence 20 columns and
    // 5 rows.
    const double side = width > 0.0 && height > 0.0 ? std::sqrt(width * height / cells) : 0.0;
    const auto count = [&](double extent) {
        // When the boxes have no extent in one direction, the other direction takes all the cells
        // and the flat one a single row or column.
        if (!(side > 0.0)) return extent > 0.0 ? std::min(kMaxCellsPerSide, static_cast<std::size_t>(cells)) : 1;
        return std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(extent / side)), 1, kMaxCellsPerSide);
    };
    columns_ = count(width);
    rows_ = count(height);
    // A flat extent gets a cell size of 1 so that cellOf() never divides by zero.
    cellWidth_ = width > 0.0 ? width / static_cast<double>(columns_) : 1.0;
    cellHeight_ = height > 0.0 ? height / static_cast<double>(rows_) : 1.0;

    // Two passes: the count of each cell, then its positions.
    cellStarts_.assign(columns_ * rows_ + 1, 0);
    struct Span {
        std::size_t c0, c1, r0, r1;
    };
    std::vector<Span> spans(boxes.size());
    std::vector<bool> inCells(boxes.size(), false);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const GridBox& box = boxes[i];
        if (!Finite(box)) {
            everywhere_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        Span& s = spans[i];
        s = {cellOf(box.left, left_, cellWidth_, columns_), cellOf(box.right, left_, cellWidth_, columns_),
             cellOf(box.bottom, bottom_, cellHeight_, rows_), cellOf(box.top, bottom_, cellHeight_, rows_)};
        // Keeps a few huge boxes from filling the item array. Such a box goes into everywhere_
        // alone, never into cells too, so select() cannot report it twice.
        if ((s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxCellsPerBox) {
            everywhere_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        inCells[i] = true;
        // Counts go one slot late so that the running sum turns them into starts: counts 2, 0, 3
        // are stored as 0 2 0 3 and become 0 2 2 5, and the third cell owns items 2 to 4.
        for (std::size_t r = s.r0; r <= s.r1; ++r)
            for (std::size_t c = s.c0; c <= s.c1; ++c) ++cellStarts_[r * columns_ + c + 1];
    }
    for (std::size_t cell = 1; cell < cellStarts_.size(); ++cell) cellStarts_[cell] += cellStarts_[cell - 1];
    cellItems_.resize(cellStarts_.back());
    // A write position for each cell, copied so that the starts themselves stay unchanged.
    std::vector<std::uint32_t> filled(cellStarts_.begin(), cellStarts_.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!inCells[i]) continue;
        const Span& s = spans[i];
        for (std::size_t r = s.r0; r <= s.r1; ++r)
            for (std::size_t c = s.c0; c <= s.c1; ++c)
                cellItems_[filled[r * columns_ + c]++] = static_cast<std::uint32_t>(i);
    }
}

void EntityGrid::select(const GridBox& window, std::vector<std::size_t>& found) {
    found.clear();
    // Zero marks a position no query has found yet, so it can't serve as a query number.
    if (++query_ == 0) {  // the marks wrapped around: start them afresh
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    const double right = left_ + cellWidth_ * static_cast<double>(columns_);
    const double top = bottom_ + cellHeight_ * static_cast<double>(rows_);
    // A window that only touches the edge counts as meeting; one with a NaN side fails the test
    // and gets just everywhere_.
    const bool meets =
        columns_ > 0 && window.right >= left_ && window.left <= right && window.top >= bottom_ && window.bottom <= top;
    if (meets) {
        const std::size_t c0 = cellOf(window.left, left_, cellWidth_, columns_);
        const std::size_t c1 = cellOf(window.right, left_, cellWidth_, columns_);
        const std::size_t r0 = cellOf(window.bottom, bottom_, cellHeight_, rows_);
        const std::size_t r1 = cellOf(window.top, bottom_, cellHeight_, rows_);
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c)
                for (std::uint32_t at = cellStarts_[r * columns_ + c]; at < cellStarts_[r * columns_ + c + 1]; ++at) {
                    const std::uint32_t item = cellItems_[at];
                    if (seen_[item] == query_) continue;
                    seen_[item] = query_;
                    found.push_back(item);
                }
    }
    found.insert(found.end(), everywhere_.begin(), everywhere_.end());
    // The cells are walked row by row, which doesn't yield the positions in ascending order.
    std::sort(found.begin(), found.end());
}

}  // namespace cad
