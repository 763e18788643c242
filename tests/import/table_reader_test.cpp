/*
 * Checks how survey tables become cross-sections, and the messages for tables that cannot be read.
 * Read passes literal bytes through SourceText::FromBytes to ReadCrossSectionTable, together with
 * the example line names and a file name, which can itself supply river and kilometre. The last
 * test goes the whole way from a table file through WriteProfileFiles to the profile reader. It
 * works on the global state of chvt, so the definitions must be loaded before the first profile is
 * read.
 */
#include "import/table_reader.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "config/element_definitions.h"
#include "config/install_path.h"
#include "import/kilometre.h"
#include "import/profile_writer.h"
#include "import_test_support.h"
#include "profile/profile_check.h"
#include "profile/profile_data.h"
#include "support/temp_folder.h"

namespace {

namespace imp = tiefmark::importer;
using import_test::ErrorOf;
using import_test::ExampleLineNames;
using Points = std::vector<std::pair<double, double>>;

// The default path matters: a table without a kilometre column takes river "Lauter" and kilometre
// "12+450" from it. Tests of other names have to pass their own path.
std::vector<imp::CrossSection> Read(const std::string& bytes, const std::string& path = "Lauter_km_12+450.csv",
                                    const imp::TableOptions& options = {}) {
    return imp::ReadCrossSectionTable(imp::SourceText::FromBytes(path, bytes), ExampleLineNames(), options);
}

// Keeps station and height only, so that a comparison does not depend on the source line a point
// also carries.
Points PointsOf(const imp::ProfileLine& line) {
    Points points;
    for (const auto& point : line.points) points.emplace_back(point.station, point.height);
    return points;
}

// The ways spreadsheets and survey programs write one table: every one gives
// the same cross-section.
TEST(TableReader, DelimitersDecimalsAndHeaderNames) {
    // The decimal comma has to be told from the delimiter: in the semicolon tables 5,25 is one
    // number, while in the comma table 5.25 ends at the comma. The empty MW cell at station 0
    // gives no point, which leaves MW with the single point (5.25, 9.5).
    const char* tables[] = {
        "Station;GOK;MW\n0;10,5;\n5,25;9;9,5\n",
        "Station [m];gel\xC3\xA4nde;Mittelwasser (m)\r\n0,0;10,50;\r\n5,25;9,00;9,50\r\n",
        "\"Station\",\"GOK\",\"MW\"\n0,\"10.5\",\n5.25,9,\"9.5\"\n",
        "Abstand\tGOK\tmw\n0\t10.5\t\n5.25\t9\t9.5\n",
        "   X    GOK\n   0   10.5\n",  // blanks: every cell needed, so MW is left out here
        "Querprofil Lauter, km 12+450\n\nStation;GOK;MW\n\n0;10,5\n5,25;9;9,5;;\n",  // a title, blank lines, short and long rows
    };
    for (const char* table : tables) {
        const auto sections = Read(table);
        ASSERT_EQ(sections.size(), 1u) << table;
        const auto& section = sections[0];
        EXPECT_EQ(section.river, "Lauter") << table;
        EXPECT_EQ(section.kilometre, "12+450") << table;
        ASSERT_GE(section.lines.size(), 1u) << table;
        EXPECT_EQ(section.lines[0].code, "GOK") << table;
        EXPECT_EQ(section.lines[0].points.front().height, 10.5) << table;
        // The table separated by blanks has no MW column, so the second line is checked only where
        // there is one.
        if (section.lines.size() > 1) {
            EXPECT_EQ(section.lines[1].code, "MW") << table;
            EXPECT_EQ(PointsOf(section.lines[1]), (Points{{5.25, 9.5}})) << table;
        }
    }
}

TEST(TableReader, AKilometreColumnMakesOneCrossSectionPerKilometre) {
    // The rows of the two kilometres alternate. They are gathered by kilometre, in the order in
    // which each first appears, and the stations need to ascend only within one kilometre: 0 after
    // 0 and 4 before 6 are fine here.
    const auto sections = Read(
        "km;Station;GOK;HQ100\n"
        "0+100;0;10;\n"
        "0+200;0;11;11.5\n"
        "0+100;4;9;9.8\n"
        "0+200;6;10;\n",
        "Vermessung_2023.csv", {std::nullopt, {}, std::string("Lauter")});
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].kilometre, "0+100");
    // The river comes from the third option, not from the file name Vermessung_2023.
    EXPECT_EQ(sections[0].river, "Lauter");
    EXPECT_EQ(sections[0].sourceLine, 2);
    EXPECT_EQ(PointsOf(sections[0].lines[0]), (Points{{0, 10}, {4, 9}}));
    EXPECT_EQ(PointsOf(sections[0].lines[1]), (Points{{4, 9.8}}));
    EXPECT_EQ(sections[1].kilometre, "0+200");
    EXPECT_EQ(PointsOf(sections[1].lines[1]), (Points{{0, 11.5}}));
    // A line without any point at a kilometre is left out there.
    const auto single = Read("Profil;Station;GOK;HQ100\nA;0;10;\n", "t.csv");
    // The only HQ100 cell is empty, so GOK alone remains. Without the river option the stem of
    // t.csv becomes the river.
    ASSERT_EQ(single[0].lines.size(), 1u);
    EXPECT_EQ(single[0].river, "t");
}

TEST(TableReader, KilometreAndRiverFromTheFileName) {
    struct Case {
        const char* stem;
        const char* river;
        const char* kilometre;
    };
    // What follows the kilometre, such as "_gross", is dropped, and so are "km" and the separators
    // before it. A decimal comma comes back as a point. Without a kilometre the whole stem is the
    // river.
    const Case cases[] = {
        {"Lauter_km_12+450", "Lauter", "12+450"}, {"Altmuehl_km_48+200_gross", "Altmuehl", "48+200"},
        {"Wernitz 3+120", "Wernitz", "3+120"},    {"km0+875", "", "0+875"},
        {"Sulzbach-km-1,5", "Sulzbach", "1.5"},   {"Querprofil_Nord", "Querprofil_Nord", ""},
    };
    for (const auto& c : cases) {
        const auto parts = imp::SplitFileStem(c.stem);
        EXPECT_EQ(parts.river, c.river) << c.stem;
        EXPECT_EQ(parts.kilometre, c.kilometre) << c.stem;
    }
}

TEST(TableReader, BadTablesNameLineAndReason) {
    struct Case {
        std::string table;
        std::string message;
    };
    const Case cases[] = {
        {"1;2\n3;4\n", "t.csv: no header row names the station column (Station, Abstand, Distance, Offset, Sta or X)"},
        {"Station;GOK;Bemerkung\n0;1;alt\n",
         "t.csv:1: column 3 \"Bemerkung\" names neither the station, the kilometre nor a line (codes: GOK, SOHLE, MNW, "
         "MW, MHW, HQ1, HQ10, HQ100, HQ1000); pass it over with --ignore \"Bemerkung\""},
        {"Station;km\n0;1\n",
         "t.csv:1: no column names a line (codes: GOK, SOHLE, MNW, MW, MHW, HQ1, HQ10, HQ100, HQ1000)"},
        {"Station;Abstand;GOK\n", "t.csv:1: two columns name the station"},
        {"Station;GOK;Gel\xC3\xA4nde\n", "t.csv:1: two columns name the line GOK (column 3: \"Gel\xC3\xA4nde\")"},
        {"Station;GOK\n", "t.csv:1: the table has no row below its header"},
        {"Station;GOK\nlinks;3\n", "t.csv:2: the station \"links\" is not a number"},
        {"Station;GOK\n;3\n", "t.csv:2: the station is empty"},
        {"Station;GOK;MW\n0;;2\n", "t.csv:2: no height of GOK, the first line, which gives the stations"},
        {"Station;GOK;MW\n0;1;n.a.\n", "t.csv:2: the height \"n.a.\" of MW is not a number"},
        {"Station;GOK\n0;1.234,5\n", "t.csv:2: the height \"1.234,5\" of GOK is not a number"},
        {"Station;GOK\n5;1\n\n3;1\n",
         "t.csv:4: station 3 is below station 5 of line 2: the stations of a cross-section must ascend"},
        {"Station;GOK\n0;1;2\n",
         "t.csv:2: the row has 3 cells, the header names 2 columns (cells separated by semicolon)"},
        {"km;Station;GOK\n;0;1\n", "t.csv:2: the kilometre is empty"},
        {"Station;GOK\n\"0;1\n", "t.csv:2: a quoted cell does not end on its line"},
        {"Station;GOK;\n0;1;7\n", "t.csv:2: column 3 has no header but holds \"7\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { Read(c.table, "t.csv"); }), c.message) << c.table;
    // The table refused above for its column "Bemerkung" is read once that column is ignored. The
    // option is matched without regard to case, and the text "alt" below the header does no harm.
    EXPECT_EQ(ErrorOf([] {
                  Read("Station;GOK;Bemerkung\n0;1;alt\n", "t.csv", {std::nullopt, {"bemerkung"}, {}});
              }),
              "(no error)");
}

// A table with decimal commas and semicolons gives the same profile as the
// equivalent profile file, thinning and all.
TEST(TableReader, ExampleTableReadsAsTheExampleProfile) {
    // Set before either profile is read, so that both go through the same definitions and the
    // comparison is fair.
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    ASSERT_TRUE(chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions));
    testing_support::TempFolder folder;
    const auto sections = imp::ReadCrossSectionTable(
        imp::SourceText::Read(TIEFMARK_SOURCE_DIR "/examples/import/Lauter_km_12+450.csv"), ExampleLineNames());
    const auto written = imp::WriteProfileFiles(folder.path(), sections, false);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].filename(), "Lauter_km_12+450.txt");
    EXPECT_TRUE(chvt::CheckProfileFile(written[0].string()).empty());

    chvt::ClearProfileData();
    ASSERT_TRUE(chvt::ReadProfileFile(written[0].string()));
    // A copy, because clearing and the second read overwrite the global data.
    const chvt::ProfileData imported = chvt::profileData;
    chvt::ClearProfileData();
    ASSERT_TRUE(chvt::ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt"));
    EXPECT_EQ(imported, chvt::profileData);
    // Two empty profiles would be equal as well; the three lines show that something was read.
    EXPECT_EQ(imported.lineCount, 3);
}

}  // namespace
