#include "sheet_set.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Profiles are ordered by their kilometre where it reads as German
// stationing; anything else keeps the order given.
TEST(SheetSet, KilometresReadAsStationing) {
    const struct {
        const char* text;
        std::optional<double> metres;
    } cases[] = {
        {"12+450", 12450.0},      {"0+875,5", 875.5},    {"0+875.5", 875.5},     {"km 3+120", 3120.0},
        {"KM3+120", 3120.0},      {" 1 + 000 ", 1000.0}, {"0+000", 0.0},         {"12.450", std::nullopt},
        {"Wehr", std::nullopt},   {"12+", std::nullopt}, {"+450", std::nullopt}, {"1+2+3", std::nullopt},
        {"-1+200", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tiefmark::StationingMetres(c.text), c.metres) << '"' << c.text << '"';
}

// Profiles fill a sheet in reading order: rows from the top above the title
// block, and beside it down to the frame; a new sheet when neither holds
// them; a profile wider or higher than the drawing area on a sheet of its
// own, as long and as high as it needs (the paper's size at least).
TEST(SheetSet, ProfilesAreLaidOutInRowsAboveAndBesideTheTitleBlock) {
    tiefmark::SheetFormat a2;  // the built-in frame and title block
    a2.width = 594;
    a2.height = 420;
    tiefmark::SheetFormat ownFrame = a2;
    ownFrame.besideTitle = false;
    const cad::Point2d profile{190, 170}, wide{600, 100}, high{190, 500};
    struct Placed {
        std::size_t sheet;
        double x, y;
    };
    struct Paper {
        double width, height;
        bool own;  // a sheet of its own with the built-in frame
    };
    const Paper sheet{594, 420, false};
    const struct {
        const char* what;
        tiefmark::SheetFormat paper;
        std::vector<cad::Point2d> sizes;
        std::vector<Placed> placed;
        std::vector<Paper> sheets;
    } cases[] = {
        {"two above the title block, the third beside it",
         a2,
         {profile, profile, profile},
         {{0, 30, 230}, {0, 230, 230}, {0, 30, 50}},
         {sheet}},
        {"a fourth does not fit beside the title block",
         a2,
         {profile, profile, profile, profile},
         {{0, 30, 230}, {0, 230, 230}, {0, 30, 50}, {1, 30, 230}},
         {sheet, sheet}},
        {"beside a frame of one's own nothing is known to be free",
         ownFrame,
         {profile, profile, profile},
         {{0, 30, 230}, {0, 230, 230}, {1, 30, 230}},
         {sheet, sheet}},
        {"a wide profile on roll paper between sheets",
         a2,
         {profile, wide, profile},
         {{0, 30, 230}, {1, 30, 300}, {2, 30, 230}},
         {sheet, {840, 420, true}, sheet}},
        {"a profile higher than the sheet on paper as high as it needs",
         a2,
         {high, profile},
         {{0, 30, 20}, {1, 30, 230}},
         {{594, 540, true}, sheet}},
    };
    for (const auto& c : cases) {
        std::vector<tiefmark::Sheet> sheets;
        const std::vector<tiefmark::Placement> placements = tiefmark::LayOutProfiles(c.sizes, c.paper, sheets);
        ASSERT_EQ(placements.size(), c.placed.size()) << c.what;
        for (std::size_t i = 0; i < placements.size(); ++i) {
            EXPECT_EQ(placements[i].sheet, c.placed[i].sheet) << c.what << ", profile " << i;
            EXPECT_DOUBLE_EQ(placements[i].at.x, c.placed[i].x) << c.what << ", profile " << i;
            EXPECT_DOUBLE_EQ(placements[i].at.y, c.placed[i].y) << c.what << ", profile " << i;
        }
        ASSERT_EQ(sheets.size(), c.sheets.size()) << c.what;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            EXPECT_DOUBLE_EQ(sheets[s].format.width, c.sheets[s].width) << c.what << ", sheet " << s;
            EXPECT_DOUBLE_EQ(sheets[s].format.height, c.sheets[s].height) << c.what << ", sheet " << s;
            EXPECT_EQ(sheets[s].roll, c.sheets[s].own) << c.what << ", sheet " << s;
        }
    }
}

}  // namespace
