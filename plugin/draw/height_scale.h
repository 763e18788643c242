#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace chvt {

// One block of the height bar's strip, between two division heights.
struct HeightBarBlock {
    double yLow = 0;
    double yHigh = 0;
    bool filled = false;
};

// One labelled height of the bar: where it stands and what it reads.
struct HeightBarMark {
    double y = 0;
    double value = 0;
};

// The scale of the height bar, independent of any drawing. The bar spans
// y = base .. top; `anchorY` is the y at which the height `anchorHeight`
// is drawn (normally the reference plane, which is the bar's base), and one
// metre of height is `exaggeration` drawing units. Blocks and labels are
// counted from the anchor, so every label stands at the y where the profile
// draws that height, and only what lies inside the bar is kept.
struct HeightBarGeometry {
    double base = 0;
    double top = 0;
    double anchorY = 0;
    double anchorHeight = 0;
    double exaggeration = 1;
};

// The label step in metres of height: `preferredStep` when it is positive and
// greater than the label text height plus 1 mm (in metres of height),
// otherwise the first of 0.5, 1, 2, 5, 10 that is greater, otherwise 100.
double HeightBarLabelStep(double labelTextHeightMm, int lengthScale, double exaggeration, double preferredStep);

// Decimals of the bar labels for a step: 1 below one metre, else 0.
int HeightBarLabelDecimals(double step);

// The alternately filled blocks (the first one filled), each `blockHeight`
// metres of height tall; the last one is cut off at the top. No blocks when
// the block height is not positive, nor when the anchor lies too far from the
// bar for their heights to be placed.
std::vector<HeightBarBlock> HeightBarBlocks(const HeightBarGeometry& bar, double blockHeight);

// The labelled heights, one step apart, above the base up to the top; none
// at the base itself, and none when the anchor lies too far from the bar.
std::vector<HeightBarMark> HeightBarMarks(const HeightBarGeometry& bar, double step);

// The parts of a horizontal guide from x = 0 to `width` that lie under the
// reference line. The guide is cut at `crossingX`, the x of its crossings with
// the reference line (touching points included, in any order), and each piece
// is kept when the reference line runs above the guide there: `referenceAbove`
// is asked at the middle of the piece's part right of `firstX` (the first
// station); a piece that lies wholly left of it, in the height bar's strip,
// follows the reference line's start (`referenceStartsAbove`). Kept pieces
// that meet are one span.
std::vector<std::pair<double, double>> GuideSpansUnderLine(std::vector<double> crossingX, double width, double firstX,
                                                           bool referenceStartsAbove,
                                                           const std::function<bool(double x)>& referenceAbove);

}  // namespace chvt
