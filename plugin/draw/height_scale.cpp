#include "draw/height_scale.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "draw/drawing_units.h"

namespace chvt {

namespace {

// Blocks or labels shorter than this (drawing units) are rounding residue.
constexpr double kNegligible = 1e-9;

// More blocks or labels than this on one bar cannot be read on any sheet;
// a block height or step that gives more is a mistyped setting, and drawing
// it would only exhaust memory.
constexpr double kMostDivisions = 100000;

// Divisions farther from the anchor than this many blocks or steps cannot be
// placed: their heights would be off by more than a ten-thousandth of one.
constexpr double kFarthestDivision = 1e12;

bool Usable(double v) { return std::isfinite(v) && v > 0; }

// The number of the division at or just below `y`, counted from the anchor in
// units of `unit`; nothing when it lies too far from the anchor to be placed
// (a profile with heights far beyond any terrain).
std::optional<long long> DivisionAtOrBelow(const HeightBarGeometry& bar, double y, double unit) {
    const double index = std::floor((y - bar.anchorY) / unit + kNegligible);
    if (!(std::fabs(index) <= kFarthestDivision)) return std::nullopt;  // NaN too
    return static_cast<long long>(index);
}

}  // namespace

double HeightBarLabelStep(double labelTextHeightMm, int lengthScale, double exaggeration, double preferredStep) {
    const double needed = TextHeightInDrawing(lengthScale, labelTextHeightMm + 1) / exaggeration;
    if (preferredStep > needed && preferredStep > 0) return preferredStep;
    for (double candidate : {0.5, 1.0, 2.0, 5.0, 10.0}) {
        if (candidate > needed) return candidate;
    }
    return 100;
}

int HeightBarLabelDecimals(double step) { return step < 1 ? 1 : 0; }

std::vector<HeightBarBlock> HeightBarBlocks(const HeightBarGeometry& bar, double blockHeight) {
    std::vector<HeightBarBlock> blocks;
    const double unit = blockHeight * bar.exaggeration;
    if (!Usable(unit) || !(bar.top > bar.base) || (bar.top - bar.base) / unit > kMostDivisions) return blocks;
    // The blocks (counted from the anchor) that hold the base and the top.
    const std::optional<long long> first = DivisionAtOrBelow(bar, bar.base, unit);
    const std::optional<long long> last = DivisionAtOrBelow(bar, bar.top, unit);
    if (!first || !last) return blocks;
    for (long long k = *first; k <= *last; ++k) {
        const double low = k == *first ? bar.base : bar.anchorY + static_cast<double>(k) * unit;
        if (low >= bar.top - kNegligible) break;
        double high = bar.anchorY + static_cast<double>(k + 1) * unit;
        if (high > bar.top - kNegligible) high = bar.top;
        blocks.push_back({low, high, k % 2 == 0});
    }
    return blocks;
}

std::vector<HeightBarMark> HeightBarMarks(const HeightBarGeometry& bar, double step) {
    std::vector<HeightBarMark> marks;
    const double unit = step * bar.exaggeration;
    if (!Usable(unit) || !(bar.top > bar.base) || (bar.top - bar.base) / unit > kMostDivisions) return marks;
    // None at the base itself: the first label stands one step above it.
    const std::optional<long long> base = DivisionAtOrBelow(bar, bar.base, unit);
    const std::optional<long long> last = DivisionAtOrBelow(bar, bar.top, unit);
    if (!base || !last) return marks;
    for (long long i = *base + 1; i <= *last; ++i) {
        marks.push_back(
            {bar.anchorY + static_cast<double>(i) * unit, bar.anchorHeight + static_cast<double>(i) * step});
    }
    return marks;
}

std::vector<std::pair<double, double>> GuideSpansUnderLine(std::vector<double> crossingX, double width, double firstX,
                                                           bool referenceStartsAbove,
                                                           const std::function<bool(double x)>& referenceAbove) {
    std::vector<double> cuts{0.0};
    std::sort(crossingX.begin(), crossingX.end());
    for (double x : crossingX)
        if (x > cuts.back() + kNegligible && x < width - kNegligible) cuts.push_back(x);
    cuts.push_back(width);

    std::vector<std::pair<double, double>> spans;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double from = cuts[k];
        const double to = cuts[k + 1];
        const bool under =
            to <= firstX + kNegligible ? referenceStartsAbove : referenceAbove(0.5 * (std::max(from, firstX) + to));
        if (!under) continue;
        if (!spans.empty() && spans.back().second == from)
            spans.back().second = to;
        else
            spans.emplace_back(from, to);
    }
    return spans;
}

}  // namespace chvt
