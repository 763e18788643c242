/*
 * Draws the profile lines beyond the reference line and picks the colour of a profile line. Each
 * further line is turned into segments in block coordinates, and each segment is cut into the
 * pieces on or above the reference. Every piece becomes a polyline of its own in the owner block,
 * so one line may end up as several entities.
 */
#include "draw/profile_lines.h"

#include <memory>

#include "cadhost/db/entities.h"
#include "cadhost/db/tables.h"
#include "cadhost/geom/polyline_index.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "draw/further_line_geometry.h"
#include "draw/profile_layout.h"
#include "draw/profile_records.h"
#include "profile/profile_data.h"

namespace chvt {

namespace {

std::unique_ptr<cad::Polyline> PolylineOf(const cad::PolylineData& data) {
    auto polyline = std::make_unique<cad::Polyline>(data);
    polyline->minimizeMemory();
    return polyline;
}

}  // namespace

int ProfileLineColor(const LineDefinitionTable& lineDefinitions, const ElementDefinitions& definitions,
                     std::string_view code, bool resolveByLayer) {
    if (const auto row = FindLineDefinition(lineDefinitions, code)) {
        // A row without an entry in the colour list is treated like an unknown code and gets the
        // fallback.
        if (*row < lineDefinitions.colorIndices.size()) {
            return lineDefinitions.colorIndices[*row];
        }
    }
    const int fallback = definitions.colorIndices[0];
    // Only the fallback is resolved: 256 with a layer 0 colour of 7 gives 7, but a 256 from the
    // line definitions is returned unchanged.
    if (resolveByLayer && fallback == 256) return definitions.layers[0].colorIndex;
    return fallback;
}

void DrawFurtherProfileLines(const ProfileRecords& records, std::optional<cad::ObjectId> layer, cad::BlockRecord& owner,
                             double xOffset, double yOffset, const cad::Polyline& reference) {
    const ProfileData& profile = records.profile;
    const auto units = UnitsForScales(records.settings.lengthScale, records.settings.heightScale);
    if (!units || profile.lineCount < 2) return;

    // One index of the reference line serves every crossing query of every
    // further line.
    const cad::PolylineIndex referenceIndex(reference.data());
    for (std::int32_t j = 1; j < profile.lineCount && j < static_cast<std::int32_t>(profile.heights.size()); ++j) {
        const std::string_view code = static_cast<std::size_t>(j) < profile.lineNames.size()
                                          ? std::string_view(profile.lineNames[static_cast<std::size_t>(j)])
                                          : std::string_view();
        const int color = ProfileLineColor(records.lineDefinitions, records.definitions, code, true);
        // The offsets must be those the reference was drawn with, because the cutting below
        // compares both in block coordinates.
        const auto segments =
            FurtherLineSegments(profile.stations, profile.heights[0], profile.heights[static_cast<std::size_t>(j)],
                                units->exaggeration, xOffset, yOffset);
        for (const auto& segment : segments) {
            for (const auto& piece : PiecesOnOrAboveReference(segment, referenceIndex)) {
                auto polyline = PolylineOf(piece);
                polyline->setColorIndex(color);
                if (layer) polyline->setLayer(*layer);
                owner.append(std::move(polyline));
            }
        }
    }
}

}  // namespace chvt
