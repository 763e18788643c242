/*
 * Checks the steps that turn the registrar's configuration file into entries: finding the program
 * folder, reading the file into cleaned lines, and parsing the host and application sections. The
 * steps share a RegistrarState, in which reading needs programFolder and both parsers need
 * fileLines. Most parser cases therefore start from hand-made lines, while the last test takes the
 * example file through reading and both parsers. Failed parses must leave their result list empty.
 */
#include "veltrup/registrar_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace veltrup {

// GoogleTest finds PrintTo by the argument's namespace, so these overloads stand outside the
// unnamed one. A failure then shows an entry as, for example, "B:V19*2.07" instead of raw bytes.
void PrintTo(const HostVersionEntry& e, std::ostream* out) {
    *out << (e.host == CadHost::AutoCad ? "A:" : "B:") << e.versionKey << "*" << e.minMinor << "." << e.minPatch;
}

void PrintTo(const ApplicationEntry& e, std::ostream* out) {
    *out << e.fileName << "|" << e.description << "|" << e.loadCtrls << "|" << e.loaderPath;
}

namespace {

using testing_support::TempFolder;
using Lines = std::vector<std::string>;

TEST(FindProgramFolderTest, KeepsEverythingUpToTheLastSeparator) {
    RegistrarState state;
    // The trailing separator stays, so a file name can be appended as it is. The second call
    // reuses the state to show that a path without a separator clears the earlier folder.
    FindProgramFolder(state, "/opt/tiefmark/bin/Veltrup");
    EXPECT_EQ(state.programFolder, "/opt/tiefmark/bin/");
    FindProgramFolder(state, "Veltrup");
    EXPECT_EQ(state.programFolder, "");
}

class ReadRegistrarFileTest : public ::testing::Test {
protected:
    // Writes the bytes as the configuration file and reads them with a new state, so lines from an
    // earlier call cannot mix in.
    Lines Read(std::string_view bytes) {
        folder.write("Kaltor.ini", bytes);
        RegistrarState state;
        state.programFolder = folder.path().string() + "/";
        EXPECT_TRUE(ReadRegistrarFile(state));
        return state.fileLines;
    }
    TempFolder folder;
};

TEST_F(ReadRegistrarFileTest, MissingFileFailsAndEmptyFileGivesNoLines) {
    RegistrarState state;
    state.programFolder = folder.path().string() + "/";
    // The folder is new for this test, so no file is there until Read writes one. Reading an empty
    // file succeeds, unlike reading a missing one.
    EXPECT_FALSE(ReadRegistrarFile(state));
    EXPECT_EQ(Read(""), Lines{});
}

TEST_F(ReadRegistrarFileTest, DropsEmptyLinesAndRemovesEveryBlankButKeepsTabs) {
    // Emptiness is judged before blanks are removed: the bare line break vanishes, but the line of
    // three blanks stays as an empty string. Carriage returns go as well, and the tab before "A"
    // is kept.
    EXPECT_EQ(Read("[Kaltor]\r\n\r\nDescription = Tief mark Profile\r\n   \n\tA = b\n"),
              (Lines{"[Kaltor]", "Description=TiefmarkProfile", "", "\tA=b"}));
    // An unterminated last line is a line all the same.
    EXPECT_EQ(Read("a\nVersions=R23.1"), (Lines{"a", "Versions=R23.1"}));
}

TEST_F(ReadRegistrarFileTest, DecodesCodePage1252) {
    // Byte E4 becomes "ä" and byte 80 the euro sign, both as UTF-8 in the resulting line.
    EXPECT_EQ(Read("Description=Gew\xE4sser\x80\n"), Lines{"Description=Gewässer€"});
}

TEST_F(ReadRegistrarFileTest, SplitsLongLinesInto511CharacterPieces) {
    const std::string exact(511, 'x');
    // A line of exactly 511 characters must not leave an empty piece behind.
    EXPECT_EQ(Read(exact + "\nnext\n"), (Lines{exact, "next"}));
    const std::string longer(600, 'y');
    // 600 characters give one piece of 511 and one of 89.
    EXPECT_EQ(Read(longer + "\n"), (Lines{std::string(511, 'y'), std::string(89, 'y')}));
    // Blanks count towards the piece before they are removed.
    EXPECT_EQ(Read(std::string(510, ' ') + "ab\n"), (Lines{"a", "b"}));
}

// Skips the file and gives the parsers their lines directly. "/reg/" is the prefix to look for in
// the loader paths.
RegistrarState WithLines(Lines lines) {
    RegistrarState state;
    state.programFolder = "/reg/";
    state.fileLines = std::move(lines);
    return state;
}

struct VersionCase {
    const char* name;
    Lines lines;
    std::vector<HostVersionEntry> expected;
};

constexpr auto A = CadHost::AutoCad;
constexpr auto B = CadHost::BricsCad;

TEST(ParseHostSectionsTest, ReadsTheVersionListsOfBothSections) {
    // Expected entries hold host, version key, minimum minor and minimum patch, with "0" for both
    // minimums where none is read. The minimums stay text, so "2.07" keeps its "07". A marker
    // counts on neither the first nor the last line, and a Versions line is not read on the last
    // line, which is why many cases have a filler such as "x" at either end.
    const VersionCase cases[] = {
        {"typical file",
         {"[Kaltor]", "Application=Tiefmark", "Applversion=5.0", "[AUTOCAD]", "Versions=R23.0;R23.1", "[BRICSCAD]",
          "Versions=V19*2.07;V20", "[REGARX]", "ARXFileName=CHVTRinnwerk"},
         {{A, "R23.0", "0", "0"}, {A, "R23.1", "0", "0"}, {B, "V19", "2", "07"}, {B, "V20", "0", "0"}}},
        {"the minimum of a first-host entry is ignored",
         {"x", "[AUTOCAD]", "Versions=R23.1*2.07", "[BRICSCAD]", "[REGARX]"},
         {{A, "R23.1", "0", "0"}}},
        {"a minimum without a dot has an empty patch",
         {"x", "[AUTOCAD]", "[BRICSCAD]", "Versions=V21*3", "[REGARX]"},
         {{B, "V21", "3", ""}}},
        {"empty entries: doubled and trailing semicolons, empty value",
         {"x", "[AUTOCAD]", "Versions=R23.0;;R23.1;", "Versions=", "[BRICSCAD]", "[REGARX]"},
         {{A, "R23.0", "0", "0"}, {A, "", "0", "0"}, {A, "R23.1", "0", "0"}, {A, "", "0", "0"}, {A, "", "0", "0"}}},
        {"keys in other letter case and lines without '=' are ignored",
         {"x", "[AUTOCAD]", "versions=R22.0", "VERSIONS=R21.0", "Versions", "Versions=R23.1", "[BRICSCAD]", "[REGARX]"},
         {{A, "R23.1", "0", "0"}}},
        {"a Versions line as the very last line is not read",
         {"x", "[AUTOCAD]", "Versions=R23.1", "[BRICSCAD]", "Versions=V20", "Versions=V21"},
         {{A, "R23.1", "0", "0"}, {B, "V20", "0", "0"}}},
        {"lines after [REGARX] are no host lines",
         {"x", "[AUTOCAD]", "[BRICSCAD]", "[REGARX]", "Versions=V22", "end"},
         {}},
        {"a marker on line 0 does not count, a later one does",
         {"[AUTOCAD]", "Versions=R1", "[AUTOCAD]", "Versions=R23.1", "[BRICSCAD]", "x"},
         {{A, "R23.1", "0", "0"}}},
    };
    for (const VersionCase& c : cases) {
        RegistrarState state = WithLines(c.lines);
        EXPECT_TRUE(ParseHostSections(state)) << c.name;
        // The case with empty entries gives five: "R23.0;;R23.1;" splits into four parts, two of
        // them empty, and the bare "Versions=" adds one more.
        EXPECT_EQ(state.hostVersions, c.expected) << c.name;
    }
}

TEST(ParseHostSectionsTest, RejectsFilesWhoseSectionsAreMissingOrAtTheEnd) {
    // Both host markers must be there, the first host's before the second's, and each on a line
    // that is neither the first nor the last.
    const std::pair<const char*, Lines> cases[] = {
        {"no lines", {}},
        {"one line", {"[AUTOCAD]"}},
        {"no first-host marker", {"x", "Versions=R23.1", "[BRICSCAD]", "Versions=V20", "[REGARX]"}},
        {"first-host marker only on line 0", {"[AUTOCAD]", "Versions=R23.1", "[BRICSCAD]", "y"}},
        {"first-host marker as the last line", {"x", "Versions=R23.1", "[AUTOCAD]"}},
        {"no second-host marker", {"x", "[AUTOCAD]", "Versions=R23.1", "[REGARX]", "y"}},
        {"second-host marker as the last line", {"x", "[AUTOCAD]", "Versions=R23.1", "[BRICSCAD]"}},
        {"markers in the wrong order", {"x", "[BRICSCAD]", "Versions=V20", "[AUTOCAD]", "y"}},
    };
    for (const auto& [name, lines] : cases) {
        RegistrarState state = WithLines(lines);
        EXPECT_FALSE(ParseHostSections(state)) << name;
        // Some of these cases hold a valid version list before the point of failure, and even that
        // must not be left in the state.
        EXPECT_TRUE(state.hostVersions.empty()) << name;
    }
}

TEST(ParseApplicationSectionsTest, BuildsEntriesFromTheNthValueOfEachKey) {
    // The n-th entry joins the n-th value of each key, wherever the lines stand. The section in
    // force decides the extension: none before [REGARX], then .arx, and .dbx after [REGDBX].
    RegistrarState state = WithLines({
        "ARXFileName=Early",
        "Description=Before",
        "LoadCtrls=1",
        "InstallPath=x",
        "[AUTOCAD]",
        "[BRICSCAD]",
        "[REGARX]",
        "ARXFileName=CHVTRinnwerk",
        "Description=TiefmarkProfile",
        "LoadCtrls=2",
        "InstallPath=D:\\Somewhere\\Else",
        "arxfilename=Ignored",
        "Versions=V1",
        "[REGDBX]",
        // Out of the usual order: entry n still takes the n-th value of each key.
        "Description=Objekte",
        "ARXFileName=CHVTObjects",
        "InstallPath=",
        "LoadCtrls=abc",
    });
    ASSERT_TRUE(ParseApplicationSections(state));
    // The install path from the file is dropped: "D:\Somewhere\Else" becomes the program folder
    // plus file name and extension. LoadCtrls stays text and is not checked here, so "abc" passes.
    const std::vector<ApplicationEntry> expected = {
        {"Early", "Before", "1", "/reg/Early"},
        {"CHVTRinnwerk", "TiefmarkProfile", "2", "/reg/CHVTRinnwerk.arx"},
        {"CHVTObjects", "Objekte", "abc", "/reg/CHVTObjects.dbx"},
    };
    EXPECT_EQ(state.applications, expected);
}

TEST(ParseApplicationSectionsTest, InstallPathTakesTheLastFileNameReadSoFar) {
    // The loader path is built when an InstallPath line is met, from the latest file name. Both
    // such lines follow "B", so the entry named A gets B's path too; in a real file each
    // InstallPath has to come after its own ARXFileName and before the next.
    RegistrarState state =
        WithLines({"[REGARX]", "ARXFileName=A", "ARXFileName=B", "InstallPath=", "InstallPath=", "Description=d1",
                   "Description=d2", "LoadCtrls=2", "LoadCtrls=2"});
    ASSERT_TRUE(ParseApplicationSections(state));
    ASSERT_EQ(state.applications.size(), 2u);
    EXPECT_EQ(state.applications[0].loaderPath, "/reg/B.arx");
    EXPECT_EQ(state.applications[1].loaderPath, "/reg/B.arx");
}

TEST(ParseApplicationSectionsTest, RejectsMissingOrIncompleteEntries) {
    // Each entry needs all four keys in their exact spelling, and a file name must be known before
    // the first InstallPath. The file name later becomes the name of a registry key, so it may be
    // neither empty nor contain a backslash.
    const std::pair<const char*, Lines> cases[] = {
        {"no file name at all", {"[REGARX]", "Description=d", "LoadCtrls=2", "InstallPath="}},
        {"file name key in other letter case",
         {"[REGARX]", "ARXFILENAME=A", "Description=d", "LoadCtrls=2", "InstallPath="}},
        {"install path before any file name",
         {"[REGARX]", "InstallPath=", "ARXFileName=A", "Description=d", "LoadCtrls=2"}},
        {"description missing", {"[REGARX]", "ARXFileName=A", "LoadCtrls=2", "InstallPath="}},
        {"load flags missing", {"[REGARX]", "ARXFileName=A", "Description=d", "InstallPath="}},
        {"install path missing", {"[REGARX]", "ARXFileName=A", "Description=d", "LoadCtrls=2"}},
        {"second entry incomplete",
         {"[REGARX]", "ARXFileName=A", "Description=d", "LoadCtrls=2", "InstallPath=", "ARXFileName=B", "Description=e",
          "InstallPath="}},
        {"empty file name", {"[REGARX]", "ARXFileName=", "Description=d", "LoadCtrls=2", "InstallPath="}},
        {"file name with a key separator",
         {"[REGARX]", "ARXFileName=..\\A", "Description=d", "LoadCtrls=2", "InstallPath="}},
    };
    for (const auto& [name, lines] : cases) {
        RegistrarState state = WithLines(lines);
        EXPECT_FALSE(ParseApplicationSections(state)) << name;
        // One bad entry rejects them all: in the case with two entries the first is complete, yet
        // it is not kept.
        EXPECT_TRUE(state.applications.empty()) << name;
    }
}

TEST_F(ReadRegistrarFileTest, ExampleFileRegistersThePlugInForBothHosts) {
    RegistrarState state;
    // The build has to define TIEFMARK_SOURCE_DIR as a string literal. The trailing slash is
    // needed because file names are appended directly.
    state.programFolder = std::string(TIEFMARK_SOURCE_DIR) + "/examples/";
    ASSERT_TRUE(ReadRegistrarFile(state));
    ASSERT_TRUE(ParseHostSections(state));
    ASSERT_TRUE(ParseApplicationSections(state));
    // A lower bound only, so further versions can be added to the example after the first three.
    // It also guards the indexing below.
    ASSERT_GE(state.hostVersions.size(), 3u);
    EXPECT_EQ(state.hostVersions[0], (HostVersionEntry{A, "R23.0", "0", "0"}));
    EXPECT_EQ(state.hostVersions[1], (HostVersionEntry{A, "R23.1", "0", "0"}));
    EXPECT_EQ(state.hostVersions[2], (HostVersionEntry{B, "V19", "2", "07"}));
    ASSERT_EQ(state.applications.size(), 1u);
    EXPECT_EQ(state.applications[0].fileName, "CHVTRinnwerk");
    EXPECT_EQ(state.applications[0].loaderPath, state.programFolder + "CHVTRinnwerk.arx");
}

}  // namespace
}  // namespace veltrup
