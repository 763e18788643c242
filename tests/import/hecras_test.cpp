/*
 * Tests the path from river model text to profile files: the geometry text is read into
 * cross-sections, water levels are read from a GIS export or an output table, and the levels are
 * then added to those cross-sections as further lines. One test runs this on example files and
 * compares the written files with stored ones. The others feed small texts built by the helpers
 * Node, GisExport and GisSection. Their expected error messages carry line numbers, so adding or
 * removing a line in a helper's text shifts the numbers in the case tables.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "import/hecras_geometry.h"
#include "import/kilometre.h"
#include "import/profile_writer.h"
#include "import/water_levels.h"
#include "import_test_support.h"
#include "profile/profile_check.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace imp = tiefmark::importer;
using import_test::ErrorOf;
using import_test::ExampleLineNames;

// TIEFMARK_SOURCE_DIR has to be a string literal, since it is joined to the path by literal
// concatenation.
const std::string kExamples = TIEFMARK_SOURCE_DIR "/examples/import/";

// Gives the whole content of a file. One that cannot be opened gives an empty string, not an
// error, so a missing expected file shows up as a difference from a non-empty written one.
std::string Slurp(const fs::path& path) {
    // Binary mode keeps line endings as they are on disk; text mode could hide a difference in
    // them on Windows.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reads the geometry first, because ApplyWaterLevels adds the water lines to those cross-sections
// in place. An empty mappingFile means that the profile names have to serve as line codes
// themselves.
std::vector<imp::CrossSection> ExampleModel(const std::string& waterFile, const std::string& mappingFile) {
    auto sections = imp::ReadHecRasGeometry(imp::SourceText::Read(kExamples + "Beispielmodell.g01"));
    imp::WaterCodeMap codes;
    if (!mappingFile.empty()) codes.addFile(imp::SourceText::Read(kExamples + mappingFile));
    imp::ApplyWaterLevels(sections, imp::ReadWaterLevels(imp::SourceText::Read(kExamples + waterFile)), codes,
                          ExampleLineNames());
    return sections;
}

// The example model (two rivers, three reaches, a bridge and an interpolated
// cross-section, three water surface profiles) becomes the expected profile
// files byte for byte, from the GIS export with a mapping file and from the
// profile output table whose profiles carry the line codes as names.
TEST(HecRasImport, ExampleModelBecomesTheExpectedProfileFiles) {
    const fs::path expected = TIEFMARK_SOURCE_DIR "/tests/import/expected/Beispielmodell";
    // Both rounds are checked against the same expected folder, so the two water level sources
    // must lead to identical bytes.
    for (const auto& [water, mapping] : {std::pair{"Beispielmodell.sdf", "Beispielmodell_Abflussprofile.txt"},
                                         std::pair{"Beispielmodell_Wasserspiegel.csv", ""}}) {
        // A new folder for each round, so that the file count below sees the files of this round
        // only.
        testing_support::TempFolder folder;
        const auto written = imp::WriteProfileFiles(folder.path(), ExampleModel(water, mapping), false);
        std::vector<std::string> names;
        for (const auto& path : written) names.push_back(path.filename().string());
        // The comparison includes the order in which the files were written, not just the set of
        // names.
        EXPECT_EQ(names, (std::vector<std::string>{"Lauter_Oberlauf_km_12+450.txt", "Lauter_Oberlauf_km_12+180.txt",
                                                   "Lauter_Oberlauf_km_11+900.txt", "Lauter_Unterlauf_km_11+620.txt",
                                                   "Lauter_Unterlauf_km_11+300.txt", "Wernitz_km_3+120.txt",
                                                   "Wernitz_km_2+870.txt"}))
            << water;
        // Equal bytes alone would also accept an expected file that breaks the profile format, so
        // each written file must pass the profile check without a finding too.
        for (const auto& path : written) {
            EXPECT_EQ(Slurp(path), Slurp(expected / path.filename())) << water << " " << path.filename();
            EXPECT_TRUE(chvt::CheckProfileFile(path.string()).empty()) << path;
        }
        // is_regular_file() adds 0 or 1 per entry. A leftover beside the written files makes the
        // count larger than written.size().
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder.path())) files += entry.is_regular_file();
        EXPECT_EQ(files, written.size()) << "no temporary file left";
    }
}

TEST(HecRasImport, RiverStationsBecomeKilometres) {
    using imp::StationUnit;
    struct Case {
        double station;
        StationUnit unit;
        const char* text;
    };
    // The text is whole kilometres, a plus sign and at least three digits of metres, with decimals
    // only where needed. 1000 feet are 304.8 m, hence 0+304.8; 2 miles are 3218.688 m, hence
    // 3+218.688. The last two cases fix rounding before the split: 999.9999 m becomes 1000 m and
    // carries into 1+000, while 0.0004 m vanishes. For -150 the sign stands before the zero
    // kilometre.
    const Case cases[] = {
        {12450, StationUnit::Metre, "12+450"},     {12450.25, StationUnit::Metre, "12+450.25"},
        {5, StationUnit::Metre, "0+005"},          {0, StationUnit::Metre, "0+000"},
        {12.45, StationUnit::Kilometre, "12+450"}, {1000, StationUnit::Foot, "0+304.8"},
        {2, StationUnit::Mile, "3+218.688"},       {-150, StationUnit::Metre, "-0+150"},
        {999.9999, StationUnit::Metre, "1+000"},   {0.0004, StationUnit::Metre, "0+000"},
    };
    for (const auto& c : cases) EXPECT_EQ(imp::KilometreText(c.station, c.unit), c.text) << c.station;
    // A station too large to be written this way gives no text; the geometry reader reports it as
    // out of range.
    EXPECT_FALSE(imp::KilometreText(1e300, StationUnit::Metre));
    // A trailing star, a bare decimal point and surrounding blanks do not stop the station from
    // being read as a number.
    EXPECT_EQ(imp::RiverStationValue("840.*"), 840.0);
    EXPECT_EQ(imp::RiverStationValue(" 12.5* "), 12.5);
    EXPECT_FALSE(imp::RiverStationValue("Wehr"));
}

const std::string kReach = "River Reach=A               ,R1              \n";
std::string Node(const std::string& station, const std::string& block) {
    return "Type RM Length L Ch R = 1 ," + station + "     ,0,0,0\n" + block;
}

TEST(HecRasImport, FixedColumnsMayTouch) {
    // Each number fills eight columns, with no separator needed. The first row splits into
    // -1234.56, 1234.567, 5 and -0.25; splitting at blanks would fuse the first two. The third
    // point stands alone in the second row.
    const std::string file =
        kReach + Node("100", "#Sta/Elev= 3 \n-1234.561234.567       5   -0.25\n      10 1000000\n");
    const auto sections = imp::ReadHecRasGeometry(imp::SourceText::FromBytes("m.g01", file));
    ASSERT_EQ(sections.size(), 1u);
    const auto& points = sections[0].lines[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].station, -1234.56);
    EXPECT_EQ(points[0].height, 1234.567);
    EXPECT_EQ(points[1].height, -0.25);
    EXPECT_EQ(points[2].height, 1000000);
    EXPECT_EQ(sections[0].river, "A");
    EXPECT_EQ(sections[0].reach, "R1");
    EXPECT_EQ(sections[0].kilometre, "0+100");
}

TEST(HecRasImport, BadGeometryFilesNameLineAndReason) {
    struct Case {
        std::string file;
        std::string message;
    };
    // A valid block, used where the fault lies elsewhere, so that it cannot cause the error
    // itself.
    const std::string two = "#Sta/Elev= 2 \n       0      10       5       9\n";
    const Case cases[] = {
        {"Geom Title=leer\n", "m.g01: the geometry file holds no cross-section (\"Type RM Length L Ch R = 1\")"},
        {Node("100", two), "m.g01:1: a cross-section before any \"River Reach=\" line"},
        {kReach + Node("Wehr", two), "m.g01:2: the river station \"Wehr\" is not a number"},
        {kReach + Node("100", "") + Node("90", two), "m.g01:2: the cross-section A R1 100 has no #Sta/Elev= block"},
        {kReach + Node("100", ""), "m.g01:2: the cross-section A R1 100 has no #Sta/Elev= block"},
        {kReach + Node("100", "#Sta/Elev= x\n"), "m.g01:3: the number of points of #Sta/Elev= is not a whole number"},
        {kReach + Node("100", "#Sta/Elev= 0 \n"), "m.g01:3: the #Sta/Elev= block has no point"},
        {kReach + Node("100", "#Sta/Elev= 3 \n       0      10       5       9\n#Mann= 3 , 0 , 0 \n"),
         "m.g01:3: the #Sta/Elev= block of 3 points holds only 4 of its 6 numbers"},
        {kReach + Node("100", "#Sta/Elev= 2 \n       0      10       5\n"),
         "m.g01:3: the #Sta/Elev= block of 2 points holds only 3 of its 4 numbers"},
        {kReach + Node("100", "#Sta/Elev= 2 \n       0     abc       5       9\n"),
         "m.g01:4: \"abc\" in columns 9-16 is not a number"},
        {kReach + Node("100", "#Sta/Elev= 2 \n       0                5       9\n"),
         "m.g01:4: no number in columns 9-16"},
        {kReach + Node("100", "#Sta/Elev= 2 \n       0      10       5       9      20\n"),
         "m.g01:4: more numbers than the #Sta/Elev= block's 2 points"},
        {kReach + Node("100", "#Sta/Elev= 2 \n       5      10       0       9\n"),
         "m.g01:3: station 0 follows station 5: the stations of a cross-section must ascend"},
        {kReach + Node("1e300", two), "m.g01:2: the river station \"1e300\" is out of range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { imp::ReadHecRasGeometry(imp::SourceText::FromBytes("m.g01", c.file)); }), c.message)
            << c.file;
    }
    // A structure's node and a description are passed over.
    const std::string passed = kReach + "Type RM Length L Ch R = 3 ,95 ,0,0,0\n#Sta/Elev= x\n" +
                               Node("90", "BEGIN DESCRIPTION:\nType RM Length L Ch R = 1 ,1\nEND DESCRIPTION:\n" + two);
    // The structure's block has the count "x", which is an error in a cross-section, and the
    // description holds a line that looks like a node. Only the node at 90 may count.
    EXPECT_EQ(imp::ReadHecRasGeometry(imp::SourceText::FromBytes("m.g01", passed)).size(), 1u);
}

std::string GisExport(const std::string& header, const std::string& sections) {
    return "BEGIN HEADER:\n  UNITS: METRIC\n" + header + "END HEADER:\nBEGIN CROSS-SECTIONS:\n" + sections +
           "END CROSS-SECTIONS:\n";
}
std::string GisSection(const std::string& station, const std::string& elevations, const std::string& reach = "R1") {
    return "  CROSS-SECTION:\n    STREAM ID: A\n    REACH ID: " + reach + "\n    STATION: " + station +
           "\n    CUT LINE:\n      1, 2\n      3, 4\n    WATER ELEVATION: " + elevations + "\n  END:\n";
}

// Covers errors in the water file, in the code assignments and in matching the two with the
// geometry.
TEST(HecRasImport, BadWaterLevelsNameLineAndReason) {
    const std::string geometry = kReach + Node("100", "#Sta/Elev= 2 \n       0      10       5       9\n");
    const std::string names = "  NUMBER OF PROFILES: 2\n  PROFILE NAMES:\n    PF 1\n    PF 2\n";
    struct Case {
        std::string water;
        std::vector<std::string> codes;
        std::string message;
    };
    // An assignment with nothing after the equals sign leaves a profile out. That is why GOK in
    // the fourth case can only clash with the terrain line: PF 2 no longer takes part.
    const Case cases[] = {
        {GisExport(names, GisSection("100", "9.5, 9.8")),
         {"PF 1=MW"},
         "w.sdf: the water surface profile \"PF 2\" has no line code: give one with --water-code \"PF 2=CODE\" (codes: "
         "GOK, SOHLE, MNW, MW, MHW, HQ1, HQ10, HQ100, HQ1000), or leave it out with --water-code \"PF 2=\""},
        {GisExport(names, GisSection("100", "9.5, 9.8")),
         {"PF 1=MW", "PF 2=HQ 100"},
         "--water-code: \"HQ 100\" is no line code or label (codes: GOK, SOHLE, MNW, MW, MHW, HQ1, HQ10, HQ100, "
         "HQ1000)"},
        {GisExport(names, GisSection("100", "9.5, 9.8")),
         {"PF 1=MW", "PF 2=MW"},
         "--water-code: the line code MW would be given twice (to \"PF 2\" and to another line)"},
        {GisExport(names, GisSection("100", "9.5, 9.8")),
         {"PF 1=GOK", "PF 2="},
         "--water-code: the line code GOK would be given twice (to \"PF 1\" and to another line)"},
        {GisExport(names, GisSection("100", "9.5, 9.8")),
         {"PF1=MW"},
         "--water-code: the water surface profile \"PF1\" is not in w.sdf (profiles: \"PF 1\", \"PF 2\")"},
        {GisExport(names, GisSection("100", "9.5")),
         {},
         "w.sdf:16: WATER ELEVATION: holds 1 values for 2 water surface profiles"},
        {GisExport("  NUMBER OF PROFILES: 3\n  PROFILE NAMES: PF 1, PF 2\n", GisSection("100", "9.5, 9.8")),
         {},
         "w.sdf:3: NUMBER OF PROFILES: is 3 but PROFILE NAMES: lists 2"},
        {GisExport(names, GisSection("100", "9.5, 9.8", "R2")),
         {"PF 1=MW", "PF 2=HQ10"},
         "w.sdf:16: the cross-section A R2 100 is not in the geometry"},
        {GisExport(names, GisSection("100", "9.5, x")), {}, "w.sdf:16: the water elevation \"x\" is not a number"},
        {GisExport(names, "  CROSS-SECTION:\n    STREAM ID: A\n"),
         {},
         "w.sdf:9: the CROSS-SECTION: has no END: record"},
        {GisExport(names, "  CROSS-SECTION:\n    STREAM ID: A\n    STATION: 100\n  END:\n"),
         {},
         "w.sdf:9: the CROSS-SECTION: has no REACH ID:"},
        {GisExport(names, ""),
         {},
         "w.sdf: the file holds no WATER ELEVATION: (a GIS export of computed results is needed)"},
        {"River Sta;Profile;W.S. Elev\n100;MW;9,5\n100;MW;9,6\n",
         {},
         "w.sdf:3: a second level of \"MW\" at the cross-section 100"},
        {"River Sta;Profile;W.S. Elev\n100;MW;hoch\n", {}, "w.sdf:2: the elevation \"hoch\" is not a number"},
        {"River Sta;Profile;W.S. Elev\n100;MW;9\n100;MNW;8\n100;MHW;9.5\n100;HQ1;9.6\n100;HQ10;9.7\n100;HQ100;9.9\n",
         {},
         "w.sdf: the cross-section A R1 100 would get 6 water lines; a profile file holds the terrain and at most 5: "
         "leave some profiles out with --water-code \"NAME=\""},
    };
    for (const auto& c : cases) {
        // The geometry is read anew for each case because ApplyWaterLevels changes it. The water
        // file is read as an argument, before ApplyWaterLevels starts, so cases with a faulty file
        // need no codes: one value for two profiles is reported before the missing code of PF 1.
        const std::string message = ErrorOf([&] {
            auto sections = imp::ReadHecRasGeometry(imp::SourceText::FromBytes("m.g01", geometry));
            imp::WaterCodeMap codes;
            for (const std::string& code : c.codes) codes.addAssignment(code);
            imp::ApplyWaterLevels(sections, imp::ReadWaterLevels(imp::SourceText::FromBytes("w.sdf", c.water)), codes,
                                  ExampleLineNames());
        });
        EXPECT_EQ(message, c.message) << c.water;
    }
}

TEST(HecRasImport, AWaterLevelIsAFurtherLineAtEveryTerrainStation) {
    auto sections = imp::ReadHecRasGeometry(imp::SourceText::FromBytes(
        "m.g01", kReach + Node("100", "#Sta/Elev= 3 \n       0      10       5       8      10      11\n") +
                     Node("90", "#Sta/Elev= 2 \n       0      10       5       9\n")));
    imp::WaterCodeMap codes;
    codes.addAssignment("pf 2=");  // left out; names compare regardless of case
    // Station 100.0 finds the cross-section written as 100. Of the values 9.25 and 12 only the
    // first is used, as PF 2 is left out.
    imp::ApplyWaterLevels(sections,
                          imp::ReadWaterLevels(imp::SourceText::FromBytes(
                              "w.sdf", GisExport("  PROFILE NAMES: HQ100, PF 2\n", GisSection("100.0", "9.25, 12")))),
                          codes, ExampleLineNames());
    ASSERT_EQ(sections[0].lines.size(), 2u);
    EXPECT_EQ(sections[0].lines[1].code, "HQ100");

    // The output table's rows inside a structure belong to no cross-section.
    auto withTable = imp::ReadHecRasGeometry(
        imp::SourceText::FromBytes("m.g01", kReach + Node("100", "#Sta/Elev= 1 \n       0      10\n")));
    // The empty code map suffices because the profile name MW is itself a line code. Semicolons
    // separate the fields, so 9,5 is read with a decimal comma as 9.5.
    imp::ApplyWaterLevels(withTable,
                          imp::ReadWaterLevels(imp::SourceText::FromBytes(
                              "w.csv", "River Sta;Profile;W.S. Elev\n105 BR U;MW;9,9\n100;MW;9,5\n95 BR D;MW;9,4\n")),
                          {}, ExampleLineNames());
    ASSERT_EQ(withTable[0].lines.size(), 2u);
    EXPECT_EQ(withTable[0].lines[1].points[0].height, 9.5);
    ASSERT_EQ(sections[0].lines[1].points.size(), 3u);
    // The level is the same at stations 0, 5 and 10, even at the last, where the terrain at 11
    // lies above the water: the line is not cut at the banks.
    for (const auto& point : sections[0].lines[1].points) EXPECT_EQ(point.height, 9.25);
    EXPECT_EQ(sections[0].lines[1].points[2].station, 10);
    EXPECT_EQ(sections[1].lines.size(), 1u);  // no level at 90: the terrain alone
}

}  // namespace
