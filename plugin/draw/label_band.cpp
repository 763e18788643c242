/*
 * Draws the table of stations and heights under the profile and the guides that lead down to it.
 * One selection of point indices drives both: the band places a label for each selected point
 * where there is room, then returns the full selection so that the guides can be drawn from it.
 * Rows are stacked from the band's top in a fixed order, stationing first and then the lines by
 * index, and the row names, ticks and values each work out their height from that order. A change
 * to it has to be made in all of them.
 */
#include "draw/label_band.h"

#include <algorithm>
#include <numbers>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "draw/label_placement.h"
#include "draw/profile_canvas.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

namespace {

constexpr const char* kStationRowName = "Stationierung";
constexpr const char* kUnknownLineName = "Unbekannt";

// A line with fewer heights than stations reads as 0.0 past its end, the same value that marks a
// station without a point. `line` must be a valid index into the heights.
double HeightAt(const ProfileData& profile, std::size_t line, std::size_t i) {
    const auto& heights = profile.heights[line];
    return i < heights.size() ? heights[i] : 0.0;
}

}  // namespace

std::vector<std::size_t> SelectLabelStations(const ProfileCanvas& canvas) {
    return SelectLabelStations(canvas.profile().stations, canvas.profile().heights[0],
                               canvas.definitions().minLabelSpacing);
}

std::vector<std::size_t> DrawLabelBand(const ProfileCanvas& canvas) {
    const DisplaySettings& settings = canvas.settings();
    const ElementDefinitions& definitions = canvas.definitions();
    const ProfileData& profile = canvas.profile();
    const ProfileLayout& layout = canvas.layout();
    const double rowH = layout.rowH;
    const double bandTop = layout.bandTop;
    // A negative count is raised to 0 before the cast, which would otherwise turn -1 into a huge
    // number. The count is also capped by the height lists present: 5 declared lines with 3 lists
    // give 3 rows.
    const std::size_t lineCount =
        std::min(static_cast<std::size_t>(std::max(0, profile.lineCount)), profile.heights.size());

    // Band lines, bottom up; without the reference plane a closing line at
    // its level.
    double y = 0;
    canvas.line({0, y}, {layout.width, y}, look::kBandLine);
    if (settings.showStationing) {
        y += rowH;
        canvas.line({0, y}, {layout.width, y}, look::kBandLine);
    }
    if (settings.showHeights) {
        for (std::size_t k = 0; k < lineCount; ++k) {
            y += rowH;
            canvas.line({0, y}, {layout.width, y}, look::kBandLine);
        }
    }
    if (!settings.showReferencePlane) canvas.line({0, layout.yRef}, {layout.width, layout.yRef}, look::kBandLine);

    // Row names left of the band.
    if (settings.showStationing) {
        canvas.text(kStationRowName, {-canvas.distance(layout_distance::kStationRowName), bandTop - 0.5 * rowH},
                    look::kRowName, 0, kRightMiddle);
    }
    if (settings.showHeights) {
        for (std::size_t k = 0; k < lineCount; ++k) {
            const std::size_t row = k + (settings.showStationing ? 1 : 0);
            // This name stays when the line has no name entry, its definition is not found, or the
            // definition has no label.
            std::string name = kUnknownLineName;
            if (k < profile.lineNames.size()) {
                if (const auto found = FindLineDefinition(canvas.lineDefinitions(), profile.lineNames[k]);
                    found && *found < canvas.lineDefinitions().labels.size()) {
                    name = canvas.lineDefinitions().labels[*found];
                }
            }
            canvas.text(
                std::move(name),
                {-canvas.distance(layout_distance::kLineRowName), bandTop - (static_cast<double>(row) + 0.5) * rowH},
                look::kRowName, 0, kRightMiddle);
        }
    }

    const std::vector<std::size_t> labelStations = SelectLabelStations(canvas);
    // Without rows there is nothing to label, but the selection is still returned because the
    // vertical guides depend on it.
    if (layout.rows <= 0) return labelStations;

    std::vector<double> pointX;
    pointX.reserve(labelStations.size());
    for (std::size_t i : labelStations) pointX.push_back(canvas.pointX(i));
    // A label that cannot stand near its point is left out with its ticks;
    // its vertical guide stays.
    const std::vector<std::optional<double>> labelX =
        LabelPositions(pointX, definitions.avoidLabelOverlap,
                       (definitions.textHeights[look::kBandValue.height] + 1) * layout.s, layout.width);

    const double tick = canvas.distance(layout_distance::kBandTick);
    const double valueGap = canvas.distance(layout_distance::kBandValueGap);
    // The values are turned by a quarter circle, so it is their text height that takes up room
    // along the band; the minimum label distance above is therefore built from the text height.
    // Anchored at the right end, a turned value hangs down from the top tick.
    const double upright = std::numbers::pi / 2;
    // Ticks at the top and bottom of the row whose top lies `offset` below
    // the band's top, and the value text under the top tick.
    auto labelRow = [&](double x, double offset, std::string value) {
        const double top = bandTop - offset;
        canvas.line({x, top}, {x, top - tick}, look::kBandTick);
        canvas.line({x, top - rowH}, {x, top - rowH + tick}, look::kBandTick);
        canvas.text(std::move(value), {x, top - tick - valueGap}, look::kBandValue, upright, kRightMiddle);
    };

    for (std::size_t k = 0; k < labelStations.size(); ++k) {
        // `labelX`, `pointX` and `labelStations` run in parallel, so `k` is the label's place in
        // the selection while `i` is the point's index in the profile.
        if (!labelX[k]) continue;
        const std::size_t i = labelStations[k];
        const double x = *labelX[k];
        // Slanted when the label was pushed aside: it starts at the label and ends at the point's
        // true x on the reference plane level.
        canvas.line({x, bandTop}, {pointX[k], layout.yRef}, look::kBandTick);
        double offset = 0;
        if (settings.showStationing) {
            // Only the printed number is shifted: station 120 with an origin shift of 100 reads
            // 20, while the label's position is unaffected.
            labelRow(x, offset,
                     canvas.number(profile.stations[i] - canvas.measures().originShift, settings.stationDecimals,
                                   settings.stationSuppressZeros));
            offset = rowH;
        }
        if (settings.showHeights) {
            for (std::size_t j = 0; j < lineCount; ++j) {
                const double h = HeightAt(profile, j, i);
                // A further line without a point here (0.0) or under the
                // reference line leaves its row empty.
                if (j == 0 || (h != 0.0 && h >= HeightAt(profile, 0, i))) {
                    labelRow(x, offset, canvas.number(h, settings.heightDecimals, settings.heightSuppressZeros));
                }
                // Advances for a skipped value too, so that the lines below it stay level with
                // their row names.
                offset += rowH;
            }
        }
    }
    return labelStations;
}

// Uses the true x of each point, not the pushed label position, so a guide meets the label's
// connector at the reference plane level. Points whose label was left out get a guide as well.
void DrawVerticalGuides(const ProfileCanvas& canvas, const std::vector<std::size_t>& labelStations) {
    const ProfileData& profile = canvas.profile();
    for (std::size_t i : labelStations) {
        const double x = canvas.pointX(i);
        canvas.line({x, canvas.heightY(HeightAt(profile, 0, i))}, {x, canvas.layout().yRef}, look::kVerticalGuide);
    }
}

}  // namespace chvt
