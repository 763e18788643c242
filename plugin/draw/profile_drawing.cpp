/*
 * Turns the current records into a finished block and hands it over for placement. DrawProfile
 * stops with a message if the records are refused; otherwise BuildProfileBlock fills a new block
 * through one ProfileCanvas and PlaceProfileBlock takes ownership of it. The reference line is
 * drawn first, because the further lines are cut against it. The label band comes before the
 * vertical guides, which need the stations it returns.
 */
#include "draw/profile_drawing.h"

#include <memory>

#include "cadhost/db/database.h"
#include "cadhost/editor/session.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "draw/height_bar.h"
#include "draw/label_band.h"
#include "draw/placement_jig.h"
#include "draw/profile_canvas.h"
#include "draw/profile_lines.h"
#include "draw/profile_records.h"
#include "profile/drawing_preparation.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

namespace {

constexpr const char* kInvalidScaleMessage =
    "\nProfil kann nicht gezeichnet werden: Längen- und Höhenmaßstab müssen größer als 0 sein.";
constexpr const char* kEmptyProfileMessage = "\nProfil kann nicht gezeichnet werden: das Profil enthält keine Punkte.";

// The reference line as a polyline of the block frame.
std::unique_ptr<cad::Polyline> ReferencePolyline(const ProfileCanvas& canvas) {
    const auto& stations = canvas.profile().stations;
    const auto& heights = canvas.profile().heights[0];
    auto polyline = std::make_unique<cad::Polyline>(stations.size());
    // The second bound keeps a short row of heights from being read past its end.
    for (std::size_t i = 0; i < stations.size() && i < heights.size(); ++i) {
        polyline->addVertex({canvas.pointX(i), canvas.heightY(heights[i])});
    }
    return polyline;
}

}  // namespace

std::unique_ptr<cad::BlockRecord> PrepareTemporaryBlock(cad::Database& drawing) {
    // The old definition has to go before the new block is added to the table, as both carry the
    // same name.
    if (auto* leftover = drawing.blocks().find(kTemporaryBlockName)) leftover->erase();
    auto block = std::make_unique<cad::BlockRecord>(kTemporaryBlockName);
    block->setOrigin({0, 0, 0});
    return block;
}

std::optional<std::string> ProfileDrawingRefusal(const ProfileRecords& records) {
    if (!UnitsForScales(records.settings.lengthScale, records.settings.heightScale)) {
        return std::string(kInvalidScaleMessage);
    }
    const ProfileData& profile = records.profile;
    // The reference line needs a height for every station; surplus heights are accepted. The
    // further lines are not checked here.
    if (profile.stations.empty() || profile.heights[0].size() < profile.stations.size()) {
        return std::string(kEmptyProfileMessage);
    }
    return std::nullopt;
}

// Without the label band the plane is found by going down from profileBase. With a lowest height
// of 103, a plane height of 100 and e 10, the layout puts profileBase at 30, so the plane lies at
// y 0.
void DrawReferencePlane(const ProfileCanvas& canvas) {
    const ProfileLayout& layout = canvas.layout();
    const ProfileMeasures& measures = canvas.measures();
    // With the band shown this is exactly the level its connector lines end at.
    const double y = layout.bandShown
                         ? layout.yRef
                         : layout.profileBase - (measures.minHeight - measures.referencePlaneHeight) * layout.e;
    canvas.line({-canvas.distance(layout_distance::kPlaneOverhang), y}, {layout.width, y}, look::kReferencePlaneLine);

    // The triangle stands on its tip, which touches the plane's level left of the block origin.
    // With h 4 and the tip at x -10, the upper corners lie at x -13 and -7, 4 above the plane.
    const cad::Point2d tip{-2 * canvas.distance(layout_distance::kPlaneMarkerOffset), y};
    const double h = canvas.distance(layout_distance::kPlaneMarkerHeight);
    const cad::Point2d left{tip.x - 0.75 * h, y + h};
    const cad::Point2d right{tip.x + 0.75 * h, y + h};
    canvas.closedOutline({tip, left, right}, look::kReferencePlaneMarker);
    canvas.solid({tip, left, right}, look::kReferencePlaneMarker);

    // Right alignment ends the label at the marker's right corner, so a longer height grows to the
    // left.
    canvas.text("VE " + std::to_string(measures.referencePlaneHeight), {right.x, right.y + 1.5 * layout.s},
                look::kReferencePlaneLabel, 0, kRightBaseline);
}

void DrawTitleBlock(const ProfileCanvas& canvas) {
    const DisplaySettings& settings = canvas.settings();
    const ElementDefinitions& definitions = canvas.definitions();
    const ProfileLayout& layout = canvas.layout();
    // titleBandHeight is the title gap plus the tallest of the three texts, so the base line lies
    // one gap above the profile area. With a gap of 5, a tallest text of 5, s 1 and a total height
    // of 100, y is 95.
    const double y = layout.height - layout.titleBandHeight + canvas.distance(layout_distance::kTitleGap);

    // x moves on by the measured width of the text just made plus the height of the next one. A
    // title 30 wide followed by a kilometre text 2.5 high puts the latter at 32.5. An empty title
    // still leaves that gap.
    double x = 0;
    const cad::Text& title = canvas.text(settings.titleText, {x, y}, look::kTitle, 0, kLeftBaseline);
    // Each following text keeps a gap of its own height.
    x += definitions.textHeights[look::kKilometre.height] * layout.s + canvas.textWidth(title);
    const cad::Text& kilometre = canvas.text(settings.kilometerText, {x, y}, look::kKilometre, 0, kLeftBaseline);
    x += definitions.textHeights[look::kScales.height] * layout.s + canvas.textWidth(kilometre);
    const std::string scales = settings.lengthScalePrefix + " 1:" + std::to_string(settings.lengthScale) + " / " +
                               settings.heightScalePrefix + " 1:" + std::to_string(settings.heightScale);
    canvas.text(scales, {x, y}, look::kScales, 0, kLeftBaseline);
}

std::unique_ptr<cad::BlockRecord> BuildProfileBlock(cad::Database& drawing, const ProfileRecords& records) {
    // Checked here as well as in DrawProfile, because the code below relies on positive scales and
    // reads the first station.
    if (ProfileDrawingRefusal(records)) return nullptr;
    auto block = PrepareTemporaryBlock(drawing);
    const ProfileCanvas canvas(drawing, *block, records);
    const DisplaySettings& settings = canvas.settings();
    const ElementDefinitions& definitions = canvas.definitions();
    const ProfileLayout& layout = canvas.layout();

    // The reference line, drawn, and an undrawn copy for the horizontal guides.
    auto drawn = ReferencePolyline(canvas);
    const std::unique_ptr<cad::Polyline> guideReference = ReferencePolyline(canvas);
    const auto& lineNames = records.profile.lineNames;
    // Passing false keeps a by-layer fallback colour as it is on the reference line, whereas the
    // further lines get layer 0's colour written out.
    drawn->setColorIndex(
        ProfileLineColor(records.lineDefinitions, definitions, lineNames.empty() ? "" : lineNames[0], false));
    drawn->setLayer(definitions.layers[0].layerId);
    // Taken before the move, since `drawn` is null afterwards; the polyline itself lives on in the
    // block.
    const cad::Polyline& reference = *drawn;
    block->append(std::move(drawn));
    // The vertical offset makes e * height + offset agree with heightY(): with base 50, e 10 and
    // minimum 100 it is -950, and height 103 again gives y 80. If the two differed, the lines
    // would be cut against a shifted reference.
    DrawFurtherProfileLines(records, definitions.layers[0].layerId, *block, layout.profileLeft,
                            layout.profileBase - layout.e * canvas.measures().minHeight, reference);

    if (settings.showReferencePlane) DrawReferencePlane(canvas);
    std::vector<std::size_t> labelStations;
    if (layout.bandShown) labelStations = DrawLabelBand(canvas);
    if (settings.showHeightBar) DrawHeightBar(canvas, *guideReference);
    if (settings.showTitle) DrawTitleBlock(canvas);
    // The guides stand at the stations the band has labelled, so without a band there are none to
    // draw.
    if (settings.showVerticalGuides && layout.bandShown) DrawVerticalGuides(canvas, labelStations);

    // In a drawing of the user's own, which keeps its linetype scale, the
    // profile's dashed lines look as in a new drawing.
    if (const double linetypeScale = ProfileLinetypeScale(drawing); linetypeScale != 1.0) {
        // Has to come after all the parts, because an entity appended later would miss the scale.
        for (cad::Entity* entity : block->entities()) entity->setLinetypeScale(linetypeScale);
    }
    return block;
}

void DrawProfile() {
    cad::Session* session = cad::Session::current();
    if (!session) return;
    const ProfileRecords records = CurrentProfileRecords();
    if (const auto refusal = ProfileDrawingRefusal(records)) {
        session->print(*refusal);
        // The message starts with a line break for the command line; the failure text is passed
        // without it.
        session->failCommand(refusal->substr(refusal->find_first_not_of('\n')));
        return;
    }
    if (auto block = BuildProfileBlock(session->database(), records)) PlaceProfileBlock(std::move(block));
}

}  // namespace chvt
