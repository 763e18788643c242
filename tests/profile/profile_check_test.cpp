/*
 * Checks which profile files are reported as wrong, with kind, line and wording, and which unusual
 * ones pass. The fixture writes the bytes to a file and runs CheckProfileFile on it;
 * DescribeProfileProblem then gives the reason for a problem, and ProfileProblemMessage the German
 * text for the command line. The expectations follow the habits of the profile reader: it skips
 * the character after the first tab, reads bad numbers as 0 and stops at a seventh line name. The
 * last test builds its problems by hand and needs no file.
 */
#include "profile/profile_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/element_definitions.h"
#include "profile/profile_data.h"
#include "support/temp_folder.h"

namespace {

using Kind = chvt::ProfileProblemKind;

class ProfileCheckTest : public ::testing::Test {
protected:
    // Every call uses the same file name, so the loops below rely on the text of the case before
    // being replaced.
    std::vector<chvt::ProfileProblem> check(const std::string& bytes) {
        return chvt::CheckProfileFile(folder_.write("profil.txt", bytes).string());
    }

    // GoogleTest makes a new fixture object for each test, so no test sees the files of another.
    testing_support::TempFolder folder_;
};

// Files the reader takes but turns into another profile than they mean: the
// first problem found, with its line and the reason given to the user.
TEST_F(ProfileCheckTest, PlainlyWrongFilesAreFoundWithLineAndReason) {
    // A line of 0 means that the problem belongs to the file as a whole, as when it holds no
    // point.
    struct Case {
        const char* what;
        std::string file;
        Kind kind;
        int line;
        std::string reason;
    };
    const std::string good = "12+450,GOK\t 0.00\t248.37\r\n";
    const Case cases[] = {
        {"no blank after the tab: the station lost its first digit", good + "12+450,GOK\t12.50\t248.30\r\n",
         Kind::StationLostFirstCharacter, 2,
         "the character after the tab is \"1\", which is always skipped: the station \"12.50\" would read as "
         "\"2.50\" (a blank must follow the tab)"},
        {"a sign lost", "12+450,GOK\t-3.5\t248.3\n", Kind::StationLostFirstCharacter, 1,
         "the character after the tab is \"-\", which is always skipped: the station \"-3.5\" would read as "
         "\"3.5\" (a blank must follow the tab)"},
        {"a decimal comma lost", "12+450,GOK\t,5\t248.3\n", Kind::StationLostFirstCharacter, 1,
         "the character after the tab is \",\", which is always skipped: the station \",5\" would read as "
         "\"5\" (a blank must follow the tab)"},
        {"a semicolon table", "Station;GOK\n0;248.3\n", Kind::NoTab, 1,
         "no tab after the line name: a point line is KILOMETRE,NAME<tab> STATION<tab>HEIGHT"},
        {"blank instead of the second tab", good + "\n\n12+450,GOK\t 12.50 248.30\n", Kind::NoTabBeforeHeight, 4,
         "no tab between station and height (\"12.50 248.30\"): the station would read as 0"},
        {"station not a number", "12+450,GOK\t links\t248.3\n", Kind::StationNotANumber, 1,
         "the station \"links\" is not a number (it would read as 0)"},
        {"station empty", "12+450,GOK\t \t248.3\n", Kind::StationNotANumber, 1,
         "the station is empty (it would read as 0)"},
        {"height not a number in a further line", good + "12+450,MW\t 0.00\tn.a.\n", Kind::HeightNotANumber, 2,
         "the height \"n.a.\" is not a number (it would read as 0)"},
        {"height missing", "12+450,GOK\t 0\t\n", Kind::HeightNotANumber, 1,
         "the height is missing (it would read as 0)"},
        {"a survey from the right bank", "k,GOK\t 20\t1\nk,GOK\t 10\t2\nk,GOK\t 0\t3\n", Kind::StationsDescend, 2,
         "station 10 is below station 20 in line 1: the stations of the first profile line must ascend"},
        // Numbers no cross-section has: the sheet would be drawn from
        // heights that cannot be placed.
        {"a height of 1e308", good + "12+450,GOK\t 2.00\t1e308\n", Kind::HeightOutOfReach, 2,
         "the height \"1e308\" lies beyond \xC2\xB1"
         "1000000000 m: no cross-section reaches that far"},
        {"a height too large for a double", "12+450,GOK\t 0\t-1e999\n", Kind::HeightOutOfReach, 1,
         "the height \"-1e999\" lies beyond \xC2\xB1"
         "1000000000 m: no cross-section reaches that far"},
        {"a station of a further line", good + "12+450,WSP\t 1,5e12\t247\n", Kind::StationOutOfReach, 2,
         "the station \"1,5e12\" lies beyond \xC2\xB1"
         "1000000000 m: no cross-section reaches that far"},
        // Quoted fields show their control characters escaped.
        {"an escape sequence in a height", "12+450,GOK\t 0\t\x1B[2J\n", Kind::HeightNotANumber, 1,
         "the height \"\\x1B[2J\" is not a number (it would read as 0)"},
        {"no line at all", "", Kind::NoPoint, 0, "the file holds no point"},
        {"only blank lines", " \r\n\t\n\n", Kind::NoPoint, 0, "the file holds no point"},
    };
    for (const auto& c : cases) {
        const auto problems = check(c.file);
        // Ends the test if nothing was found, since the lines below use the first problem.
        ASSERT_FALSE(problems.empty()) << c.what;
        EXPECT_EQ(problems[0].kind, c.kind) << c.what;
        EXPECT_EQ(problems[0].line, c.line) << c.what;
        EXPECT_EQ(chvt::DescribeProfileProblem(problems[0], cad::Language::English), c.reason) << c.what;
    }
}

TEST_F(ProfileCheckTest, WhatTheFormatAllowsIsNoProblem) {
    // These mark the limits of the check. Equal stations pass because only a smaller one counts as
    // descending, and exactly 1e9 is still within reach. "#12,50" loses only its "#", so the
    // station stays whole.
    const char* files[] = {
        "1+250,Line A\t#12,50\t35,5\n",                   // any other skipped character
        "k,GOK\t 0\t10\nk,GOK\t 5\t11\nk,GOK\t 5\t12\n",  // a vertical wall: a station twice
        "k,GOK\t 0\t10\t99\n",                            // a third column is ignored
        "k,GOK\t 1e1\t2,5E1 m\n",                         // a number with text after it
        "k,GOK\t 10\t1\nk,MW\t 0\t1\n",                   // a further line's stations need not ascend
        "k,GOK\t\xB0 1\t1\n",                             // a character of the code page skipped
        "GOK\t 0\t10\n",                                  // no kilometre
        "k,GOK\t -1e9\t-1000000000\nk,GOK\t 1e9\t1e9\n",  // as far as a profile reaches
    };
    for (const char* file : files) EXPECT_TRUE(check(file).empty()) << file;
}

TEST_F(ProfileCheckTest, EveryProblemIsListedButOnlyInLinesTheReaderTakes) {
    std::string file = "k,GOK\t 0\t1\nk,GOK\t 1\tx\nk,GOK\t22\t1\nk,GOK\t 1.5\t1\n";
    // With GOK these make six names, the most a profile holds. The next name is therefore not
    // read, and its missing second tab is not reported.
    for (const char* name : {"L1", "L2", "L3", "L4", "L5"}) file += std::string("k,") + name + "\t 0\t2\n";
    file += "k,L6\tgarbage\n";  // a seventh name: the reader stops there
    const auto problems = check(file);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[0].kind, Kind::HeightNotANumber);
    EXPECT_EQ(problems[1].line, 3);
    EXPECT_EQ(problems[1].kind, Kind::StationLostFirstCharacter);
    // Line 4's 1.5 is compared with the last good station, line 1's 0.
}

TEST_F(ProfileCheckTest, AReferenceLineWithoutPointsIsNoPoint) {
    // The first line's name keeps its comma, the split name does not: the
    // reference line ends before its first point and gets none.
    const auto problems = check("k,GOK,alt\t 0\t1\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, Kind::NoPoint);
}

TEST_F(ProfileCheckTest, UnreadableFileIsTheReadersFailure) {
    // An empty list does not prove a file good: a missing file gives one too. Callers have to look
    // at the result of ReadProfileFile as well.
    EXPECT_TRUE(chvt::CheckProfileFile((folder_.path() / "fehlt.txt").string()).empty());
}

TEST_F(ProfileCheckTest, CommandLineMessageIsGermanWithFileLineAndCount) {
    const std::string path = "C:\\Daten\\profil.txt";
    // The text is what remains of the station and the next field the skipped character; the
    // message joins them again, "1" and "2.50" to "12.50".
    chvt::ProfileProblem lost{Kind::StationLostFirstCharacter, 7, "2.50", "1", 0, ""};
    EXPECT_EQ(chvt::ProfileProblemMessage(path, {lost}),
              "\nFehler in der Profildatei \"C:\\Daten\\profil.txt\", Zeile 7: nach dem Tabulator steht \"1\" statt "
              "eines Leerzeichens, die Station \"12.50\" w\xC3\xBCrde als \"2.50\" gelesen.");
    // Here the last two fields are used: the line and the text of the station that this one falls
    // below.
    chvt::ProfileProblem descending{Kind::StationsDescend, 3, "10", "", 2, "20"};
    // Only the first problem is spelled out and the others are counted: three problems give "2
    // weitere Fehler". The single problem above gets no such ending.
    EXPECT_EQ(chvt::ProfileProblemMessage(path, {descending, lost, lost}),
              "\nFehler in der Profildatei \"C:\\Daten\\profil.txt\", Zeile 3: die Station 10 ist kleiner als die "
              "Station 20 in Zeile 2, die Stationen der ersten Linie m\xC3\xBC"
              "ssen aufsteigen. (2 weitere Fehler)");
    // A default problem stands for a file without a point. It has no line, so the message leaves
    // out "Zeile".
    EXPECT_EQ(chvt::ProfileProblemMessage(path, {chvt::ProfileProblem{}}),
              "\nFehler in der Profildatei \"C:\\Daten\\profil.txt\": die Datei enth\xC3\xA4lt keinen Punkt.");
    // No problem gives no text at all, not even the leading line break.
    EXPECT_EQ(chvt::ProfileProblemMessage(path, {}), "");
}

}  // namespace
