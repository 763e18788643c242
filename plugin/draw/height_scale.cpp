#include "draw/height_scale.h"

#include <algorithm>
#include <cmath>

#include "draw/drawing_units.h"

namespace chvt {

namespace {

// Blocks or labels shorter than this (drawing units) are rounding residue.
constexpr double kNegligible = 1e-9;

// More blocks or labels than this on one bar cannot be read on any sheet;
// a block height or step that gives more is a mistyped setting, and drawing
// it would only exhaust memory.
constexpr double kMostDivisions = 100000;

bool Usable(double v) { return std::isfinite(v) && v > 0; }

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
    // Index of the block (counted from the anchor) that holds the base.
    const long long first = static_cast<long long>(std::floor((bar.base - bar.anchorY) / unit + kNegligible));
    for (long long k = first;; ++k) {
        const double low = k == first ? bar.base : bar.anchorY + static_cast<double>(k) * unit;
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
    const long long first = static_cast<long long>(std::floor((bar.base - bar.anchorY) / unit + kNegligible)) + 1;
    const long long last = static_cast<long long>(std::floor((bar.top - bar.anchorY) / unit + kNegligible));
    for (long long i = first; i <= last; ++i) {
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
