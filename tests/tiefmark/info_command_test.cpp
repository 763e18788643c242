/*
 * Runs the info command on example profiles, on faulty files and on a spoiled copy of the
 * installation, and checks both forms of its answer. For a plainly wrong profile the text form
 * ends with status 1 and a message on standard error, while --json ends with 0 and carries the
 * problems as data. Small input files are written into the fixture's folder_ and their paths
 * passed to run(), whose result holds the status and both streams.
 */
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tiefmark/program_test.h"

namespace {

const std::string kExamples = TIEFMARK_SOURCE_DIR "/examples";

class InfoCommandTest : public testing_support::ProgramTest {};

TEST_F(InfoCommandTest, PrintsLinesAndMeasuresForAPerson) {
    const auto result = run({"info", kExamples + "/profiles/Lauter_km_12+450.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Lines are numbered from 0, so the last of three is 2. At 1:50, 20 mm on paper are 1 m of
    // height.
    for (const char* expected :
         {"Kilometre      12+450", "Profile lines  3", "  0  GOK    Gel\xC3\xA4nde ", "  2  HQ100  HQ100 ",
          "Lowest height", "Reference plane     243 m", "at height scale 1:50, 20 mm below the lowest point"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }
}

TEST_F(InfoCommandTest, JsonHoldsTheRecordsFields) {
    const auto result = run({"info", kExamples + "/profiles/Wernitz_km_3+120.txt", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    // A const json must not be asked with [] for a key it lacks; that is undefined, not null.
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["kilometre"], "3+120");
    EXPECT_EQ(json["lineNames"], nlohmann::json({"GOK", "MNW", "MW", "HQ100"}));
    EXPECT_EQ(json["lineCount"], 4);
    ASSERT_EQ(json["heights"].size(), 4u);
    // Heights are stored line by line: the outer index is the profile line, the inner one the
    // station.
    EXPECT_EQ(json["heights"][0].size(), json["stations"].size());
    EXPECT_EQ(json["stations"][0], -20.0);  // comma decimals read
    const auto& measures = json["measures"];
    EXPECT_EQ(measures["minHeight"], 418.71);
    EXPECT_EQ(measures["profileLength"], 60.0);
    // 1 m below the lowest point is 418.71 - 1 = 417.71, and 417 is the next whole metre under it.
    EXPECT_EQ(measures["referencePlaneHeight"], 417);
    for (const char* key : {"maxHeight", "profileHeight"}) EXPECT_TRUE(measures[key].is_number()) << key;
}

// A file that reads but is plainly wrong: the text output refuses it with
// its line and reason, the JSON lists every problem and still shows what was
// read.
TEST_F(InfoCommandTest, PlainlyWrongFilesAreRefusedOrListed) {
    const std::string profile = folder_
                                    .write("ohne_leerzeichen.txt",
                                           "12+450,GOK\t 0.00\t248.37\r\n12+450,GOK\t12.50\t248.30\r\n"
                                           "12+450,GOK\t 9.00\tx\r\n")
                                    .string();
    // The text form reports the earliest problem in full and merely counts the rest.
    const auto text = run({"info", profile});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "tiefmark: " + profile +
                            ":2: the character after the tab is \"1\", which is always skipped: the station "
                            "\"12.50\" would read as \"2.50\" (a blank must follow the tab) (and 1 more problem)\n");

    const auto listed = run({"info", profile, "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto json = nlohmann::json::parse(listed.out);
    ASSERT_EQ(json["problems"].size(), 2u);
    EXPECT_EQ(json["problems"][0]["line"], 2);
    EXPECT_EQ(json["problems"][0]["kind"], "station-lost-first-character");
    EXPECT_EQ(json["problems"][1]["line"], 3);
    EXPECT_EQ(json["problems"][1]["kind"], "height-not-a-number");
    EXPECT_EQ(json["problems"][1]["reason"], "the height \"x\" is not a number (it would read as 0)");
    // 12.50 has become 2.5, and station 9 is kept although its height could not be read.
    EXPECT_EQ(json["stations"], nlohmann::json({0.0, 2.5, 9.0}));  // what the reader made of it

    const auto fine = run({"info", kExamples + "/profiles/Lauter_km_12+450.txt", "--json"});
    ASSERT_EQ(fine.status, 0) << fine.err;
    // A sound file gives an empty array, so a caller can loop over the problems without testing
    // for null.
    EXPECT_EQ(nlohmann::json::parse(fine.out)["problems"], nlohmann::json::array());
}

TEST_F(InfoCommandTest, EmptyProfileIsRefusedAndHasNoMeasures) {
    // Blank lines are not faulty records. The problem belongs to the file as a whole, so the
    // message has no line number and the JSON gives null for it.
    const std::string profile = folder_.write("leer.txt", "\n  \n").string();
    const auto text = run({"info", profile});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "tiefmark: " + profile + ": the file holds no point\n");
    const auto json = run({"info", profile, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto parsed = nlohmann::json::parse(json.out);
    EXPECT_TRUE(parsed["measures"].is_null());
    EXPECT_EQ(parsed["problems"][0]["kind"], "no-point");
    EXPECT_TRUE(parsed["problems"][0]["line"].is_null());
}

TEST_F(InfoCommandTest, FilesOfAnotherKindAreRefused) {
    const auto result = run({"info", "/etc/passwd"});
    EXPECT_EQ(result.status, 1);
    // rfind with position 0 matches at the very start or not at all. The rest of the message is
    // left open, since it may depend on the machine's own file.
    EXPECT_EQ(result.err.rfind("tiefmark: /etc/passwd:1: no tab after the line name", 0), 0u) << result.err;
}

TEST_F(InfoCommandTest, UnknownCodesAndUnreadLinesAreShown) {
    std::string file;
    // The unknown XY takes up a place like any other code: GOK, XY, MW, HQ1, HQ10 and HQ100 make
    // six, so HQ1000 is the seventh. Neither finding is an error, and the status stays 0.
    for (const char* name : {"GOK", "XY", "MW", "HQ1", "HQ10", "HQ100", "HQ1000"}) {
        file += std::string("1+000,") + name + "\t 0\t100\n";
    }
    const auto result = run({"info", folder_.write("sieben.txt", file)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("XY     Unbekannt *"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("* code not in CHVTLinedef.ini"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Line \"HQ1000\": a seventh profile line, not read"), std::string::npos) << result.out;
}

// Control bytes of a file (NUL, an escape sequence, a bell, a code page
// byte that decodes to a C1 control) are shown escaped, never sent raw to
// the terminal.
TEST_F(InfoCommandTest, ControlBytesOfAFileAreShownEscaped) {
    // The NUL is added as a single char, because a string built from a literal would end at it.
    const std::string kilometre = std::string("12+4") + '\0' + "50\x1B[31m";
    std::string file;
    for (const char* station : {" 0.00", " 1.00"}) file += kilometre + ",G\x07OK\x81\t" + station + "\t248.37\r\n";
    file += kilometre + ",Z\x01\t 3.00\t248.37\r\n";
    const auto result = run({"info", folder_.write("steuerzeichen.txt", file)});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* expected :
         {"Kilometre      12+4\\x0050\\x1B[31m", "  0  G\\x07OK\\u0081  Unbekannt *", "Line \"Z\\x01\": "})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative and fail
    // the comparison.
    for (char c : result.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "raw byte " << static_cast<int>(c);
}

TEST_F(InfoCommandTest, UnusableFilesAreNamedWithLineAndReason) {
    const std::string install = copyInstallation();
    const std::string profile = kExamples + "/profiles/Lauter_km_12+450.txt";
    // Replaces the first occurrence of `from` in a file of the copied installation. `from` must be
    // present, or replace() throws. Reading and writing are binary, so code page bytes and line
    // ends survive, and the temporary stream is closed at the end of its statement, before the
    // program reads the file.
    auto spoil = [&](const std::string& file, const std::string& from, const std::string& to) {
        const auto path = std::filesystem::path(install) / "System" / file;
        std::string text = testing_support::Slurp(path);
        text.replace(text.find(from), from.size(), to);
        std::ofstream(path, std::ios::binary) << text;
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> arguments;
        std::string message;
    };
    // The order counts: the cases share one copy of the installation, and each starts from what
    // the previous one left. A case that needs sound files must first undo the damage done before
    // it.
    const Case cases[] = {
        {"profile missing",
         [] {},
         {"info", "fehlt.txt", "--install", install},
         "tiefmark: fehlt.txt: the file does not exist\n"},
        {"no installation",
         [] {},
         {"info", profile, "--install", install + "/nicht"},
         "tiefmark: " + install + "/nicht: the installation folder does not exist\n"},
        {"marker",
         [&] {
             // The file holds the umlaut as the single byte E4, while the message shows it in
             // UTF-8 as C3 A4. The literals are split because the "be" after it would be read as
             // hex digits.
             spoil("CHVTSettings.ini",
                   "*Maszst\xE4"
                   "be*",
                   "*Massstaebe*");
         },
         {"info", profile, "--install", install},
         "tiefmark: " + install +
             "/System/CHVTSettings.ini:19: item 35 is \"*Massstaebe*\" where \"*Maszst\xC3\xA4"
             "be*\" must stand\n"},
        {"items",
         [&] {
             // Repairs the marker spoiled by the previous case; otherwise that message would come
             // again.
             spoil("CHVTSettings.ini", "*Massstaebe*",
                   "*Maszst\xE4"
                   "be*");
             // Dropping the 0 takes away one item, which leaves 189 of 190.
             spoil("CHVTProfiles.ini", "Nummer_A 0", "Nummer_A");
         },
         {"info", profile, "--install", install},
         "tiefmark: " + install + "/System/CHVTProfiles.ini:62: the file holds 189 items, exactly 190 are needed\n"},
        {"line definitions missing",
         [&] {
             spoil("CHVTProfiles.ini", "Nummer_A", "Nummer_A 0");
             // Nothing puts this file back, so a case added after this one would have to restore
             // it.
             std::filesystem::remove(std::filesystem::path(install) / "System/CHVTLinedef.ini");
         },
         {"info", profile, "--install", install},
         "tiefmark: " + install + "/System/CHVTLinedef.ini: the file does not exist\n"},
    };
    for (const auto& c : cases) {
        c.prepare();
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_EQ(result.err, c.message) << c.what;
        // Even with a sound profile nothing is printed before the installation has been found
        // usable.
        EXPECT_EQ(result.out, "") << c.what;
    }
}

// Asks just for a status other than 0; neither the exact number nor the wording is fixed here.
TEST_F(InfoCommandTest, UsageErrorsAreRejected) {
    EXPECT_NE(run({}).status, 0);
    EXPECT_NE(run({"info"}).status, 0);
    EXPECT_NE(run({"info", "a.txt", "--unbekannt"}).status, 0);
}

}  // namespace
