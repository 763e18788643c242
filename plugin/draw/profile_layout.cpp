/*
 * Computes where the parts of the drawing go by stacking them upwards from the block origin: label
 * band, gap to the plane, profile and title. A part that is switched off takes no room, so the
 * ones above it move down. Paper distances are multiplied by s and profile heights by e, while the
 * profile's length is taken as it is.
 */
#include "draw/profile_layout.h"

#include <algorithm>

#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {

ProfileLayout ComputeProfileLayout(const DisplaySettings& settings, const ElementDefinitions& definitions,
                                   const ProfileData& profile, const ProfileMeasures& measures) {
    ProfileLayout layout;
    // Scales that give no units fall back to default DrawingUnits here; BuildProfileBlock refuses
    // such records beforehand.
    const DrawingUnits units = UnitsForScales(settings.lengthScale, settings.heightScale).value_or(DrawingUnits{});
    const double s = units.paper;
    const double e = units.exaggeration;
    auto d = [&](layout_distance::Index index) { return definitions.layoutDistances[index]; };
    auto t = [&](text_height::Index index) { return definitions.textHeights[index]; };
    using namespace layout_distance;

    layout.s = s;
    layout.e = e;
    layout.bandShown = settings.showStationing || settings.showHeights;
    layout.rows = (settings.showStationing ? 1 : 0) + (settings.showHeights ? profile.lineCount : 0);
    layout.rowH = d(kRowHeight) * s;
    layout.bandTop = layout.rows * layout.rowH;
    layout.yRef = layout.bandShown ? layout.bandTop + d(kBandToPlane) * s : 0.0;

    layout.profileLeft = settings.showHeightBar ? d(kHeightBarColumn) * s : 0.0;
    layout.width = layout.profileLeft + measures.profileLength;

    double y = 0;
    if (settings.showReferencePlane) y = (measures.minHeight - measures.referencePlaneHeight) * e;
    if (layout.bandShown) {
        y += d(kBandToPlane) * s;
        // Without the reference plane the band's closing line takes its
        // place and the lowest point lies one more gap above it.
        if (!settings.showReferencePlane) y += d(kBandToPlane) * s;
    }
    // These rows must add up to bandTop, or the plane and the profile drift apart. With both row
    // kinds, three lines, row height 10, gap 5, lowest height 103, plane 100 and e 10, bandTop is
    // 40, yRef 45 and profileBase 75, which is 30 above the plane.
    if (settings.showStationing) y += layout.rowH;
    if (settings.showHeights) y += profile.lineCount * layout.rowH;
    layout.profileBase = y;
    y += measures.profileHeight * e;
    if (settings.showTitle) {
        // The three texts share one base line, so the tallest counts and not their sum.
        layout.titleBandHeight =
            std::max({t(text_height::kTitle), t(text_height::kKilometre), t(text_height::kScales)}) * s +
            d(kTitleGap) * s;
        y += layout.titleBandHeight;
    }
    layout.height = y;
    return layout;
}

}  // namespace chvt
