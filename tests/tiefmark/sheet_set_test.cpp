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
// them; a profile wider than the drawing area on roll paper of its own.
TEST(SheetSet, ProfilesAreLaidOutInRowsAboveAndBesideTheTitleBlock) {
    tiefmark::SheetFormat a2;  // the built-in frame and title block
    a2.width = 594;
    a2.height = 420;
    tiefmark::SheetFormat ownFrame = a2;
    ownFrame.besideTitle = false;
    const cad::Point2d profile{190, 170}, wide{600, 100};
    struct Placed {
        std::size_t sheet;
        double x, y;
    };
    const struct {
        const char* what;
        tiefmark::SheetFormat paper;
        std::vector<cad::Point2d> sizes;
        std::vector<Placed> placed;
        std::vector<double> sheetWidths;  // and which are roll paper: wider than the paper
    } cases[] = {
        {"two above the title block, the third beside it",
         a2,
         {profile, profile, profile},
         {{0, 30, 230}, {0, 230, 230}, {0, 30, 50}},
         {594}},
        {"a fourth does not fit beside the title block",
         a2,
         {profile, profile, profile, profile},
         {{0, 30, 230}, {0, 230, 230}, {0, 30, 50}, {1, 30, 230}},
         {594, 594}},
        {"beside a frame of one's own nothing is known to be free",
         ownFrame,
         {profile, profile, profile},
         {{0, 30, 230}, {0, 230, 230}, {1, 30, 230}},
         {594, 594}},
        {"a wide profile on roll paper between sheets",
         a2,
         {profile, wide, profile},
         {{0, 30, 230}, {1, 30, 300}, {2, 30, 230}},
         {594, 840, 594}},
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
        ASSERT_EQ(sheets.size(), c.sheetWidths.size()) << c.what;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            EXPECT_DOUBLE_EQ(sheets[s].format.width, c.sheetWidths[s]) << c.what << ", sheet " << s;
            EXPECT_EQ(sheets[s].roll, c.sheetWidths[s] > 594) << c.what << ", sheet " << s;
        }
    }
}

}  // namespace
