#include "draw/height_bar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cadhost/geom/polyline_index.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "draw/height_scale.h"
#include "draw/profile_canvas.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

HeightBarGeometry HeightBarPlacement(const ProfileCanvas& canvas) {
    const ProfileLayout& layout = canvas.layout();
    const ProfileMeasures& measures = canvas.measures();
    HeightBarGeometry bar;
    bar.base = layout.yRef;
    bar.top = layout.height - layout.titleBandHeight;
    bar.exaggeration = layout.e;
    bar.anchorHeight = measures.referencePlaneHeight;
    // The bar starts at the reference plane level. With the plane drawn its
    // height stands there; hidden, the profile lies one gap higher, and the
    // plane's height is placed where the profile draws that height.
    bar.anchorY = canvas.settings().showReferencePlane
                      ? bar.base
                      : layout.profileBase - (measures.minHeight - measures.referencePlaneHeight) * layout.e;
    return bar;
}

void DrawHeightBar(const ProfileCanvas& canvas, const cad::Polyline& reference) {
    const DisplaySettings& settings = canvas.settings();
    const ElementDefinitions& definitions = canvas.definitions();
    const ProfileData& profile = canvas.profile();
    const ProfileMeasures& measures = canvas.measures();
    const ProfileLayout& layout = canvas.layout();
    const HeightBarGeometry bar = HeightBarPlacement(canvas);
    const double strip = canvas.distance(layout_distance::kHeightBarStrip);

    canvas.line({0, 0}, {0, bar.top}, look::kHeightBar);
    canvas.line({strip, bar.base}, {strip, bar.top}, look::kHeightBar);

    for (const HeightBarBlock& block :
         HeightBarBlocks(bar, definitions.layoutDistances[layout_distance::kHeightBarBlock])) {
        canvas.line({0, block.yHigh}, {strip, block.yHigh}, look::kHeightBar);
        if (block.filled) {
            canvas.solid({{0, block.yLow}, {strip, block.yLow}, {0, block.yHigh}, {strip, block.yHigh}},
                         look::kHeightBar);
        }
    }

    const double step = HeightBarLabelStep(definitions.textHeights[look::kHeightBarLabel.height], settings.lengthScale,
                                           layout.e, definitions.layoutDistances[layout_distance::kHeightBarLabelStep]);
    const int decimals = HeightBarLabelDecimals(step);
    const double tick = canvas.distance(layout_distance::kHeightBarTick);
    const double labelGap = canvas.distance(layout_distance::kHeightBarLabelGap);
    // Built once: every guide asks it for its crossings with the reference line
    // and, piece by piece, whether the line runs above it.
    const cad::PolylineIndex referenceIndex(reference.data());
    double referenceTop = -std::numeric_limits<double>::infinity();
    for (const auto& vertex : reference.vertices()) referenceTop = std::max(referenceTop, vertex.point.y);
    for (const HeightBarMark& mark : HeightBarMarks(bar, step)) {
        canvas.line({0, mark.y}, {-tick, mark.y}, look::kHeightBarTick);
        canvas.text(canvas.number(mark.value, decimals, false), {-tick - labelGap, mark.y}, look::kHeightBarLabel, 0,
                    kRightMiddle);
        if (!settings.showHorizontalGuides) continue;
        // Heights equal on paper may differ in the last bits: a point of the
        // reference line this close to the guide lies on it, not above it.
        const double onGuide = 1e-9 * std::max(1.0, std::abs(mark.y));
        auto above = [&](double x) {
            const double top = std::max(referenceTop, mark.y) + 1.0;
            for (const auto& crossing : referenceIndex.intersectWithLine({x, mark.y}, {x, top}))
                if (crossing.point.y > mark.y + onGuide) return true;
            return false;
        };
        std::vector<double> crossings;
        for (const auto& crossing : referenceIndex.intersectWithLine({0, mark.y}, {layout.width, mark.y})) {
            crossings.push_back(crossing.point.x);
        }
        const bool startsAbove = reference.numVertices() > 0 && reference.vertices().front().point.y > mark.y + onGuide;
        for (const auto& [from, to] :
             GuideSpansUnderLine(std::move(crossings), layout.width, layout.profileLeft, startsAbove, above)) {
            canvas.line({from, mark.y}, {to, mark.y}, look::kHorizontalGuide);
        }
    }

    if (!profile.stations.empty()) {
        const double first = profile.stations.front() - measures.originShift;
        const double last = profile.stations.back() - measures.originShift;
        if (first < 0 && last > 0) {
            const double x = layout.profileLeft + measures.originShift - profile.stations.front();
            canvas.line({x, bar.base}, {x, bar.top}, look::kZeroLine);
        }
    }
}

}  // namespace chvt
