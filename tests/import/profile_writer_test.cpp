/*
 * Checks the text and the file names made from cross-sections, and then the writing of them to a
 * folder. Apart from the test of numbers, the tests start from the valid cross-section that
 * Section builds, change a field or two and compare the exact text, or the exact message that
 * ErrorOf catches. WriteProfileFiles, tested last, brings text and names together on disk. Slurp
 * reads the files back byte for byte, so that line ends and code page count in the comparison.
 */
#include "import/profile_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "import_test_support.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace imp = tiefmark::importer;
using import_test::ErrorOf;

imp::CrossSection Section(std::string river, std::string reach, std::string kilometre) {
    imp::CrossSection section;
    section.river = std::move(river);
    section.reach = std::move(reach);
    section.kilometre = std::move(kilometre);
    section.lines = {{"GOK", {{0, 10}, {2.5, 9.25}}}, {"MW", {{2.5, 9.5}}}};
    section.source = "m.g01";
    section.sourceLine = 7;
    return section;
}

// Binary mode keeps CR LF as it is on Windows too, where text mode would turn it into LF and break
// the comparison with ProfileFileText. A file that cannot be opened gives an empty string, not an
// error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// As few digits as still give back the same double, and no exponent: 248.37 needs five digits,
// while 0.1 + 0.2 needs seventeen to stay apart from 0.3. Negative zero loses its sign.
TEST(ProfileWriter, NumbersAreShortAndExact) {
    const std::pair<double, const char*> cases[] = {
        {248.37, "248.37"},
        {12.5, "12.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {-3.25, "-3.25"},
        {1e-7, "0.0000001"},
        {123456789.5, "123456789.5"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(imp::ProfileNumberText(value), text) << value;
}

TEST(ProfileWriter, WritesTheFormatThePluginReads) {
    // Every point repeats the kilometre and the code, and all points of GOK come before those of
    // MW. The blank after the first tab is needed because the profile reader skips the character
    // there. The code is UTF-8 in memory (C3 B6) but a single byte of code page 1252 (F6) in the
    // file.
    imp::CrossSection section = Section("Lauter", "", "12+450");
    section.lines[1].code = "H\xC3\xB6he";
    EXPECT_EQ(imp::ProfileFileText(section),
              "12+450,GOK\t 0\t10\r\n12+450,GOK\t 2.5\t9.25\r\n12+450,H\xF6he\t 2.5\t9.5\r\n");
}

TEST(ProfileWriter, RefusesWhatAProfileFileCannotCarry) {
    struct Case {
        const char* what;
        std::function<void(imp::CrossSection&)> spoil;
        std::string message;
    };
    // The expected messages are complete, so a changed wording fails here too. Where a station or
    // a code is at fault, the message has to name it, since the source line alone may stand for
    // the whole cross-section.
    const Case cases[] = {
        {"comma in the kilometre", [](auto& s) { s.kilometre = "12,450"; },
         "m.g01:7: the kilometre \"12,450\" holds a comma, which a profile file cannot carry (write 12+450)"},
        {"no point", [](auto& s) { s.lines[0].points.clear(); }, "m.g01:7: the cross-section has no point"},
        {"seven lines",
         [](auto& s) {
             // Five codes on top of GOK and MW make seven lines, one more than a file holds.
             for (const char* code : {"A", "B", "C", "D", "E"}) s.lines.push_back({code, {{0, 1}}});
         },
         "m.g01:7: the cross-section has 7 lines; a profile file holds at most 6 (the terrain and 5 more)"},
        {"a code twice", [](auto& s) { s.lines[1].code = "GOK"; },
         "m.g01:7: the code \"GOK\" is given to two lines; each line needs a code of its own"},
        {"a comma in a code", [](auto& s) { s.lines[1].code = "HQ,100"; },
         "m.g01:7: the code \"HQ,100\" holds a comma, a tab or blanks at its ends"},
        {"descending",
         [](auto& s) {
             s.lines[0].points = {{3, 1}, {1, 1}};
         },
         "m.g01:7: station 1 of the terrain follows station 3: the stations must ascend"},
        {"not finite", [](auto& s) { s.lines[1].points[0].height = std::nan(""); }, "m.g01:7: a number is not finite"},
        // What the profile check of tiefmark draw refuses is not written.
        {"beyond any terrain", [](auto& s) { s.lines[1].points[0].height = -2.5e9; },
         "m.g01:7: the point at station 2.5, height -2500000000 of line MW lies beyond \xC2\xB1"
         "1000000000 m: no cross-section reaches that far"},
        // A point of a known line of the source is named there.
        {"beyond, at its own line",
         [](auto& s) {
             s.lines[1].points[0].height = -2.5e9;
             s.lines[1].points[0].sourceLine = 12;
         },
         "m.g01:12: the point at station 2.5, height -2500000000 of line MW lies beyond \xC2\xB1"
         "1000000000 m: no cross-section reaches that far"},
        {"outside the code page", [](auto& s) { s.lines[1].code = "\xCE\xA9"; },
         "m.g01:7: the code \"\xCE\xA9\" holds a character that code page 1252 lacks"},
    };
    for (const auto& c : cases) {
        // A fresh cross-section for each case; otherwise the changes would add up and an earlier
        // fault could hide the one being tested.
        imp::CrossSection section = Section("Lauter", "", "12+450");
        c.spoil(section);
        EXPECT_EQ(ErrorOf([&] { imp::ProfileFileText(section); }), c.message) << c.what;
    }
}

TEST(ProfileWriter, FileNamesByRiverReachAndKilometre) {
    // The names depend on the whole set: Lauter has two reaches, so the reach is part of its
    // names, while the only reach of Wernitz is left out. Blanks and slashes become underscores,
    // empty parts drop out, and with nothing left the name is Profil.txt.
    const std::vector<imp::CrossSection> sections = {
        Section("Lauter", "Oberlauf", "12+450"),
        Section("Lauter", "Unterlauf", "11+300"),
        Section("Wernitz", "Mitte", "3+120"),
        Section("Alte Aa/Nord", "", "0+100"),
        Section("", "", "7+000"),
        Section("", "", ""),
    };
    EXPECT_EQ(
        imp::ProfileFileNames(sections),
        (std::vector<std::string>{"Lauter_Oberlauf_km_12+450.txt", "Lauter_Unterlauf_km_11+300.txt",
                                  "Wernitz_km_3+120.txt", "Alte_Aa_Nord_km_0+100.txt", "km_7+000.txt", "Profil.txt"}));
    // Both give the same name, and the second must not replace the first unnoticed. The different
    // source lines, 7 and 30, let the message point to both.
    std::vector<imp::CrossSection> twice = {Section("Lauter", "", "12+450"), Section("Lauter", "", "12+450")};
    twice[1].sourceLine = 30;
    EXPECT_EQ(ErrorOf([&] { imp::ProfileFileNames(twice); }),
              "m.g01:30: this cross-section and the one of line 7 would both be written to Lauter_km_12+450.txt (the "
              "same river, reach and kilometre)");
}

TEST(ProfileWriter, BadInputOrAnExistingFileWritesNothing) {
    testing_support::TempFolder folder;
    const fs::path out = folder.path() / "neu" / "profile";
    std::vector<imp::CrossSection> sections = {Section("Lauter", "", "12+450"), Section("Lauter", "", "12+180")};

    // Only the second cross-section is bad. That the folder does not exist afterwards shows that
    // all texts are made before anything is created on disk.
    sections[1].kilometre = "12,180";
    EXPECT_NE(ErrorOf([&] { imp::WriteProfileFiles(out, sections, false); }), "(no error)");
    EXPECT_FALSE(fs::exists(out));

    sections[1].kilometre = "12+180";
    folder.write("neu/profile/Lauter_km_12+180.txt", "von Hand\r\n");
    EXPECT_EQ(ErrorOf([&] { imp::WriteProfileFiles(out, sections, false); }),
              (out / "Lauter_km_12+180.txt").string() + ": the file exists; give --force to replace it");
    // This name was free, yet the file must not appear: existing files are looked for across the
    // whole set before the first one is written.
    EXPECT_FALSE(fs::exists(out / "Lauter_km_12+450.txt"));
    EXPECT_EQ(Slurp(out / "Lauter_km_12+180.txt"), "von Hand\r\n");

    const auto written = imp::WriteProfileFiles(out, sections, true);
    ASSERT_EQ(written.size(), 2u);
    // The returned paths follow the order of the sections, so index 1 is 12+180, the file that
    // held other text before.
    EXPECT_EQ(Slurp(written[1]), imp::ProfileFileText(sections[1]));
    // Counts what is in the folder, so that a file left over from the writing would be noticed.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);

    const fs::path notAFolder = folder.write("datei", "x");
    EXPECT_EQ(ErrorOf([&] { imp::WriteProfileFiles(notAFolder, sections, false); }),
              notAFolder.string() + ": is a file, not a folder");
}

}  // namespace
