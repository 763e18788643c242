// The bundled example profiles, drawn with the bundled installation, must
// give sheets that read cleanly: no text on top of another, every band value
// on its tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "draw/profile_drawing.h"
#include "draw/profile_records.h"
#include "profile/drawing_preparation.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

namespace chvt {
namespace {

struct Box {
    double minX, minY, maxX, maxY;
    const cad::Text* text;
};

// Reads the example installation and profile as the command and its dialog
// leave them, with every element of the drawing switched on.
void LoadExample(const std::string& file, cad::Database& drawing) {
    installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    ASSERT_TRUE(ReadSettingsFile(currentDisplaySettings));
    ASSERT_TRUE(ReadElementDefinitionsFile(currentElementDefinitions));
    ASSERT_TRUE(ReadLineDefinitionsFile(currentLineDefinitions));
    auto& s = currentDisplaySettings;
    s.showReferencePlane = s.showHeights = s.showStationing = s.showHeightBar = true;
    s.showTitle = s.showVerticalGuides = s.showHorizontalGuides = true;
    PrepareLayers(currentElementDefinitions, drawing, cad::DefaultLinetypeFile(), [] {});
    PrepareTextStyles(currentElementDefinitions, drawing);
    ClearProfileData();
    ASSERT_TRUE(ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/" + file));
    ASSERT_TRUE(ComputeProfileMeasures(profileData, profileMeasures));
    ComputeAutoReferencePlane(profileData, currentDisplaySettings, currentElementDefinitions, profileMeasures);
    profileMeasures.originShift = profileData.stations.front();
    if (s.kilometerText.empty()) s.kilometerText = profileData.kilometre;
}

TEST(ExampleSheets, NoTextLiesOnAnother) {
    for (const char* file :
         {"Lauter_km_12+450.txt", "Wernitz_km_3+120.txt", "Sulzbach_km_0+875.txt", "Altmuehl_km_48+200_gross.txt"}) {
        SCOPED_TRACE(file);
        auto drawing = cad::Database::createDefault();
        LoadExample(file, *drawing);
        if (HasFatalFailure()) return;
        auto block = BuildProfileBlock(*drawing, CurrentProfileRecords());
        ASSERT_TRUE(block);
        cad::BlockRecord& placed = *block;
        // In the drawing, texts measure themselves with their styles' fonts.
        ASSERT_FALSE(drawing->blocks().add(std::move(block)).isNull());

        std::vector<Box> boxes;
        for (const cad::Entity* entity : placed.entities()) {
            const auto* text = dynamic_cast<const cad::Text*>(entity);
            if (!text || text->textString().empty()) continue;
            const cad::Extents3d e = text->geomExtents();
            boxes.push_back({e.minPoint().x, e.minPoint().y, e.maxPoint().x, e.maxPoint().y, text});
        }
        ASSERT_GT(boxes.size(), 10u);
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.minX < b.minX; });
        // Boxes may touch; they must not overlap by more than rounding.
        constexpr double kSlack = 1e-6;
        int overlaps = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t k = i + 1; k < boxes.size() && boxes[k].minX < boxes[i].maxX - kSlack; ++k) {
                const bool apart = boxes[k].minY >= boxes[i].maxY - kSlack || boxes[i].minY >= boxes[k].maxY - kSlack;
                if (!apart && ++overlaps <= 5) {
                    ADD_FAILURE() << '"' << boxes[i].text->textString() << "\" at (" << boxes[i].minX << ", "
                                  << boxes[i].minY << ") overlaps \"" << boxes[k].text->textString() << "\" at ("
                                  << boxes[k].minX << ", " << boxes[k].minY << ")";
                }
            }
        }
        EXPECT_EQ(overlaps, 0);
    }
}

}  // namespace
}  // namespace chvt
