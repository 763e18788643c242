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
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

std::unique_ptr<cad::Database> previewDatabase;

namespace {

constexpr int kReferencePlaneColor = 1;  // entry of colorIndices and layers

int ResolvedColor(int entry) {
    const int color = currentElementDefinitions.colorIndices[static_cast<std::size_t>(entry)];
    return color == cad::kColorByLayer ? currentElementDefinitions.layers[static_cast<std::size_t>(entry)].colorIndex
                                       : color;
}

void AppendLine(cad::BlockRecord& owner, cad::Point3d from, cad::Point3d to, int color) {
    auto line = std::make_unique<cad::Line>(from, to);
    line->setColorIndex(color);
    owner.append(std::move(line));
}

}  // namespace

void BuildPreviewScene(cad::Database& database) {
    if (profileMeasures.measuresPending) ComputeProfileMeasures();
    if (profileMeasures.autoReferencePlane) ComputeAutoReferencePlane();

    // Only the preview drawing's own model space is cleared. The erased
    // entities are freed at once: a rebuild runs on every keystroke.
    cad::BlockRecord& modelSpace = database.modelSpace();
    modelSpace.eraseEntities();
    modelSpace.removeErased();

    const ProfileData& profile = profileData;
    const std::size_t n = profile.stations.size();
    const auto units = UnitsForScales(currentDisplaySettings.lengthScale, currentDisplaySettings.heightScale);
    if (n == 0 || profile.heights[0].size() < n || !units) return;
    const double e = units->exaggeration;
    const double x0 = profile.stations[0];

    const std::string_view referenceCode =
        profile.lineNames.empty() ? std::string_view() : std::string_view(profile.lineNames[0]);
    auto reference = std::make_unique<cad::Polyline>(n);
    reference->setColorIndex(ProfileLineColor(referenceCode, true));
    for (std::size_t i = 0; i < n; ++i) {
        reference->addVertex({profile.stations[i] - x0, e * profile.heights[0][i]});
    }
    const cad::Polyline& referenceLine = *reference;
    modelSpace.append(std::move(reference));

    DrawFurtherProfileLines(std::nullopt, modelSpace, 0.0, 0.0, referenceLine);

    const ProfileMeasures& measures = profileMeasures;
    const double zeroX = measures.originShift - x0;
    const double planeY = e * measures.referencePlaneHeight;
    AppendLine(modelSpace, {zeroX, planeY, 0.0}, {zeroX, e * measures.maxHeight, 0.0}, cad::kColorByBlock);

    if (currentDisplaySettings.showReferencePlane) {
        AppendLine(modelSpace, {0.0, planeY, 0.0}, {profile.stations[n - 1] - x0, planeY, 0.0},
                   ResolvedColor(kReferencePlaneColor));
    }
}

}  // namespace chvt
