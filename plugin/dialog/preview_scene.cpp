/*
 * Redraws the dialog's preview picture from the current records. It first brings the measures up
 * to date, then clears the model space and appends the reference profile line, the further lines,
 * a vertical line at the origin and, if switched on, the reference plane. All x values count from
 * the first station and heights are multiplied by the exaggeration.
 */
#include "dialog/preview_scene.h"

#include <memory>
#include <optional>
#include <string_view>

#include "cadhost/db/entities.h"
#include "cadhost/db/tables.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "draw/profile_layout.h"
#include "draw/profile_lines.h"
#include "draw/profile_records.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

// Empty at first. BuildPreviewScene works on the database passed to it and does not look at this
// one.
std::unique_ptr<cad::Database> previewDatabase;

namespace {

constexpr int kReferencePlaneColor = 1;  // entry of colorIndices and layers

// A colour of ByLayer is looked up in the definitions, so the preview drawing needs no such layer.
// The entry must be valid for both arrays.
int ResolvedColor(const ElementDefinitions& definitions, int entry) {
    const int color = definitions.colorIndices[static_cast<std::size_t>(entry)];
    return color == cad::kColorByLayer ? definitions.layers[static_cast<std::size_t>(entry)].colorIndex : color;
}

void AppendLine(cad::BlockRecord& owner, cad::Point3d from, cad::Point3d to, int color) {
    auto line = std::make_unique<cad::Line>(from, to);
    line->setColorIndex(color);
    owner.append(std::move(line));
}

}  // namespace

void BuildPreviewScene(cad::Database& database, const DisplaySettings& settings, const ElementDefinitions& definitions,
                       const LineDefinitionTable& lineDefinitions, const ProfileData& profile,
                       ProfileMeasures& measures) {
    if (measures.measuresPending) ComputeProfileMeasures(profile, measures);
    // Comes second because it is handed the measures that the line before may just have computed.
    if (measures.autoReferencePlane) ComputeAutoReferencePlane(profile, settings, definitions, measures);
    const ProfileRecords records{settings, definitions, lineDefinitions, profile, measures};

    // Only the preview drawing's own model space is cleared. The erased
    // entities are freed at once: a rebuild runs on every keystroke.
    cad::BlockRecord& modelSpace = database.modelSpace();
    modelSpace.eraseEntities();
    modelSpace.removeErased();

    const std::size_t n = profile.stations.size();
    const auto units = UnitsForScales(settings.lengthScale, settings.heightScale);
    // Placed after the clearing, so missing stations, too few heights or scales without units
    // leave an empty picture, not an outdated one.
    if (n == 0 || profile.heights[0].size() < n || !units) return;
    const double e = units->exaggeration;
    const double x0 = profile.stations[0];

    const std::string_view referenceCode =
        profile.lineNames.empty() ? std::string_view() : std::string_view(profile.lineNames[0]);
    auto reference = std::make_unique<cad::Polyline>(n);
    reference->setColorIndex(ProfileLineColor(lineDefinitions, definitions, referenceCode, true));
    for (std::size_t i = 0; i < n; ++i) {
        // With a first station of 100 and an exaggeration of 10, station 150 at height 20 lands at
        // (50, 200).
        reference->addVertex({profile.stations[i] - x0, e * profile.heights[0][i]});
    }
    // Taken before the move empties the pointer, as the further lines still need this polyline.
    const cad::Polyline& referenceLine = *reference;
    modelSpace.append(std::move(reference));

    DrawFurtherProfileLines(records, std::nullopt, modelSpace, 0.0, 0.0, referenceLine);

    // A shift of 90 with a first station of 100 puts the vertical line at -10, left of the
    // profile.
    const double zeroX = measures.originShift - x0;
    const double planeY = e * measures.referencePlaneHeight;
    AppendLine(modelSpace, {zeroX, planeY, 0.0}, {zeroX, e * measures.maxHeight, 0.0}, cad::kColorByBlock);

    if (settings.showReferencePlane) {
        AppendLine(modelSpace, {0.0, planeY, 0.0}, {profile.stations[n - 1] - x0, planeY, 0.0},
                   ResolvedColor(definitions, kReferencePlaneColor));
    }
}

}  // namespace chvt
