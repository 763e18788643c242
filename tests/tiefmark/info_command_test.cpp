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
    for (const char* expected :
         {"Kilometre      12+450", "Profile lines  3", "  0  GOK    Gel\xC3\xA4nde ", "  2  HQ100  HQ100 ",
          "Lowest height", "Reference plane     243 m", "at height scale 1:50, 20 mm below the lowest point"}) {
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    }
}

TEST_F(InfoCommandTest, JsonHoldsTheRecordsFields) {
    const auto result = run({"info", kExamples + "/profiles/Wernitz_km_3+120.txt", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["kilometre"], "3+120");
    EXPECT_EQ(json["lineNames"], nlohmann::json({"GOK", "MNW", "MW", "HQ100"}));
    EXPECT_EQ(json["lineCount"], 4);
    ASSERT_EQ(json["heights"].size(), 4u);
    EXPECT_EQ(json["heights"][0].size(), json["stations"].size());
    EXPECT_EQ(json["stations"][0], -20.0);  // comma decimals read
    const auto& measures = json["measures"];
    EXPECT_EQ(measures["minHeight"], 418.71);
    EXPECT_EQ(measures["profileLength"], 60.0);
    EXPECT_EQ(measures["referencePlaneHeight"], 417);
    for (const char* key : {"maxHeight", "profileHeight"}) EXPECT_TRUE(measures[key].is_number()) << key;
}

TEST_F(InfoCommandTest, EmptyProfileHasNoMeasures) {
    const std::string profile = folder_.write("leer.txt", "\n  \n");
    const auto text = run({"info", profile});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("nothing to measure"), std::string::npos) << text.out;
    const auto json = run({"info", profile, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(nlohmann::json::parse(json.out)["measures"].is_null());
}

TEST_F(InfoCommandTest, UnknownCodesAndUnreadLinesAreShown) {
    std::string file;
    for (const char* name : {"GOK", "XY", "MW", "HQ1", "HQ10", "HQ100", "HQ1000"}) {
        file += std::string("1+000,") + name + "\t 0\t100\n";
    }
    const auto result = run({"info", folder_.write("sieben.txt", file)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("XY     Unbekannt *"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("* code not in CHVTLinedef.ini"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Line \"HQ1000\": a seventh profile line, not read"), std::string::npos) << result.out;
}

TEST_F(InfoCommandTest, UnusableFilesAreNamedWithLineAndReason) {
    const std::string install = copyInstallation();
    const std::string profile = kExamples + "/profiles/Lauter_km_12+450.txt";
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
             spoil("CHVTSettings.ini", "*Massstaebe*",
                   "*Maszst\xE4"
                   "be*");
             spoil("CHVTProfiles.ini", "Nummer_A 0", "Nummer_A");
         },
         {"info", profile, "--install", install},
         "tiefmark: " + install + "/System/CHVTProfiles.ini:62: the file holds 189 items, exactly 190 are needed\n"},
        {"line definitions missing",
         [&] {
             spoil("CHVTProfiles.ini", "Nummer_A", "Nummer_A 0");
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
        EXPECT_EQ(result.out, "") << c.what;
    }
}

TEST_F(InfoCommandTest, UsageErrorsAreRejected) {
    EXPECT_NE(run({}).status, 0);
    EXPECT_NE(run({"info"}).status, 0);
    EXPECT_NE(run({"info", "a.txt", "--unbekannt"}).status, 0);
}

}  // namespace
