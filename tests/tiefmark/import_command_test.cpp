/*
 * Runs the built program on an example HEC-RAS model, on tables and on broken input, and compares
 * exit status, messages and written files with what is expected. Arguments go through run(), which
 * hands back the status and both streams as strings, so a later run cannot change an earlier
 * result. Imported profiles are held against files kept in the source tree; drawings are looked
 * for by name or opened with ezdxf. What the program writes goes into the fixture's folder_,
 * reached through out().
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tiefmark/program_test.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Slurp;

// The directory macro must expand to a string literal, since the compiler joins it to the text
// beside it. The closing slash lets the names below be appended with +.
const std::string kImport = TIEFMARK_SOURCE_DIR "/examples/import/";
const std::string kModel = kImport + "Beispielmodell.g01";
const std::string kGisExport = kImport + "Beispielmodell.sdf";
const std::string kCodes = kImport + "Beispielmodell_Abflussprofile.txt";
const fs::path kExpected = TIEFMARK_SOURCE_DIR "/tests/import/expected/Beispielmodell";

class ImportCommandTest : public testing_support::ProgramTest {
protected:
    // Builds a path and creates nothing, so a later fs::exists() tells what the program did. The
    // names out.txt and err.txt are taken: RunProgram redirects the streams there.
    fs::path out(const char* name) { return folder_.path() / name; }
};

TEST_F(ImportCommandTest, ModelAndGisExportBecomeTheExpectedProfileFiles) {
    const auto result =
        run({"import", "hecras", kModel, "--water", kGisExport, "--water-codes", kCodes, "-o", out("profile")});
    // Stops on failure, since iterating over a folder that was not written would throw.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "tiefmark: 7 profile files written to " + out("profile").string() + "\n");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out("profile"))) {
        ++files;
        // Slurp gives an empty string for a file it cannot open, so a surplus file with any
        // content differs here. A file that was not written goes unseen by this loop; the count
        // below catches it.
        EXPECT_EQ(Slurp(entry.path()), Slurp(kExpected / entry.path().filename())) << entry.path();
    }
    EXPECT_EQ(files, 7u);

    // Again: the files exist and stay unless --force replaces them.
    auto again = run({"import", "hecras", kModel, "-o", out("profile")});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("the file exists; give --force to replace it"), std::string::npos) << again.err;
    // The refused run had no --water. Had it overwritten the file, the water level lines would be
    // gone and this comparison would fail.
    EXPECT_EQ(Slurp(out("profile") / "Wernitz_km_3+120.txt"), Slurp(kExpected / "Wernitz_km_3+120.txt"));
    again = run({"import", "hecras", kModel, "-o", out("profile"), "--force"});
    EXPECT_EQ(again.status, 0) << again.err;
    // Comma and tab enclose the whole code, so a line such as MNW does not match.
    EXPECT_EQ(Slurp(out("profile") / "Wernitz_km_3+120.txt").find(",MW\t"), std::string::npos);  // terrain only now
}

TEST_F(ImportCommandTest, BadInputAndOptionsWriteNothing) {
    const std::string table = folder_.write("Lauter_km_1+000.csv", "Station;GOK\n0;10\n5;x\n").string();
    // A point beyond the reach of a sheet is named at the row or line that
    // holds it, not where its cross-section begins.
    const std::string far = folder_.write("Lauter_km_2+000.csv", "Station;GOK;MW\n0;10;\n5;9;8\n9;11;3e9\n").string();
    const std::string farModel =
        folder_
            .write("weit.g01",
                   "River Reach=A               ,R1              \n"
                   "Type RM Length L Ch R = 1 ,100     ,0,0,0\n"
                   "#Sta/Elev= 6 \n"
                   "       0      10       5       9      10       8      15       9      20      10\n"
                   "      25 -2.5e10\n")
            .string();
    // The literal is split after \xB1 because a hex escape takes in all hex digits that follow,
    // here the whole 1000000000. The two bytes are the plus-minus sign in UTF-8.
    const std::string beyond =
        " lies beyond \xC2\xB1"
        "1000000000 m: no cross-section reaches that far\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each message is the complete standard error, final newline included, so an additional
    // warning fails the case too.
    const std::vector<Case> cases = {
        {{"import", "table", table}, "tiefmark: " + table + ":3: the height \"x\" of GOK is not a number\n"},
        {{"import", "hecras", kModel, "--station-unit", "yd"},
         "tiefmark: --station-unit: \"yd\" is not one of m, km, ft, mi\nRun \"tiefmark import --help\" for more "
         "information.\n"},
        {{"import", "table", table, "--water", kGisExport},
         "tiefmark: --water, --water-code and --water-codes go with HEC-RAS geometry files\n"},
        {{"import", "hecras", kModel, "--water-code", "PF 1=MW"},
         "tiefmark: --water-code and --water-codes need --water (the file of the water levels)\n"},
        {{"import", "profile", table},
         "tiefmark: FORMAT: \"profile\" is not one of table, hecras\nRun \"tiefmark import --help\" for more "
         "information.\n"},
        {{"import", "hecras", kModel, "--water", kGisExport},
         "tiefmark: " + kGisExport +
             ": the water surface profile \"PF 1\" has no line code: give one with "
             "--water-code \"PF 1=CODE\" (codes: GOK, SOHLE, MNW, MW, MHW, HQ1, HQ10, HQ100, "
             "HQ1000), or leave it out with --water-code \"PF 1=\"\n"},
        {{"import", "table", far},
         "tiefmark: " + far + ":4: the point at station 9, height 3000000000 of line MW" + beyond},
        {{"import", "hecras", farModel},
         "tiefmark: " + farModel + ":5: the point at station 25, height -25000000000 of line GOK" + beyond},
        {{"import", "hecras", "/etc/passwd"},
         "tiefmark: /etc/passwd: the geometry file holds no cross-section (\"Type RM Length L Ch R = 1\")\n"},
    };
    // Copied, because the cases are const and each gets an output folder appended. With -o given,
    // the missing folder shows that the refusal left nothing behind.
    for (Case c : cases) {
        c.arguments.insert(c.arguments.end(), {"-o", out("nichts").string()});
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_FALSE(fs::exists(out("nichts"))) << c.message;
    }
}

// draw and info take a table or model as they take a profile file.
TEST_F(ImportCommandTest, DrawAndInfoTakeTheFormatsDirectly) {
    const auto sections = run({"info", kModel, "--json"});
    ASSERT_EQ(sections.status, 0) << sections.err;
    const json listed = json::parse(sections.out)["sections"];
    // Must hold before the next line: [] past the end of a const json array is undefined.
    ASSERT_EQ(listed.size(), 7u);
    // River station 11900 becomes kilometre 11+900. The .* stays in riverStation but is left out
    // of name and kilometre.
    EXPECT_EQ(listed[2], json({{"name", "Lauter_Oberlauf_km_11+900"},
                               {"river", "Lauter"},
                               {"reach", "Oberlauf"},
                               {"riverStation", "11900.*"},
                               {"kilometre", "11+900"}}));

    // The kilometre alone chooses the section. This table of water levels needs no --water-codes,
    // while the GIS export is refused without a code for its "PF 1".
    const auto shown =
        run({"info", kModel, "--section", "3+120", "--water", kImport + "Beispielmodell_Wasserspiegel.csv", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(json::parse(shown.out)["lineNames"], json({"GOK", "MW", "HQ10", "HQ100"}));

    const auto table = run({"info", kImport + "Lauter_km_12+450.csv", "--json"});
    const auto profile = run({"info", TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt", "--json"});
    ASSERT_EQ(table.status, 0) << table.err;
    // Compared as parsed values, so table and profile file must agree in every field, whatever the
    // layout of the text.
    EXPECT_EQ(json::parse(table.out), json::parse(profile.out));

    auto drawn = run({"draw", kModel, "-o", out("modell.dxf").string()});
    EXPECT_EQ(drawn.status, 1);
    EXPECT_NE(drawn.err.find("the input holds 7 cross-sections; choose one with --section NAME "
                             "(Lauter_Oberlauf_km_12+450, Lauter_Oberlauf_km_12+180, "),
              std::string::npos)
        << drawn.err;
    EXPECT_FALSE(fs::exists(out("modell.dxf")));

    // In a temporary folder of its own, to see that the converted profile goes.
    const fs::path temporary = out("tmp");
    fs::create_directories(temporary);
    const std::string cwd = fs::current_path().string();
    // The drawing below is given no -o and lands in the current folder, which the child process
    // inherits from this one.
    fs::current_path(folder_.path());
    // run() puts the program first and leaves no place for env, which sets TMPDIR for this one
    // process.
    drawn =
        testing_support::RunProgram({"env", "TMPDIR=" + temporary.string(), TIEFMARK_PROGRAM, "draw", kModel,
                                     "--section", "Wernitz_km_2+870", "--water", kGisExport, "--water-codes", kCodes},
                                    folder_.path());
    // Comes before the ASSERT, which leaves the test at once on failure; later tests in this
    // process would then start from the wrong folder.
    fs::current_path(cwd);
    ASSERT_EQ(drawn.status, 0) << drawn.err << drawn.out;
    EXPECT_TRUE(fs::exists(out("Wernitz_km_2+870.dxf")));  // named by the cross-section
    EXPECT_TRUE(fs::is_empty(temporary));
}

// The example model's seven cross-sections straight onto sheets, with their
// water levels, ordered by kilometre river by river (the Lauter's two
// reaches as one stretch, then the Wernitz, as the model names them).
TEST_F(ImportCommandTest, SheetsFromAnImportedModel) {
    const auto result = run({"sheets", kModel, "--water", kGisExport, "--water-codes", kCodes, "-o",
                             out("modell.dxf").string(), "--jobs", "2"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("7 of 7 profiles drawn"), std::string::npos) << result.out;
    EXPECT_TRUE(fs::exists(out("modell.dxf")));
    const auto audit = testing_support::RunProgram(
        {TIEFMARK_SYSTEM_PYTHON3, "-m", "ezdxf", "audit", out("modell.dxf").string()}, folder_.path());
    EXPECT_NE(audit.out.find("No errors found."), std::string::npos) << audit.out;
    // Sorts the texts holding a "+" by row from top to bottom, then from left to right. Rounding
    // puts heights such as 100.2 and 99.8 into one row, so tiny offsets do not upset the order.
    const auto order = testing_support::RunProgram({TIEFMARK_SYSTEM_PYTHON3, "-c",
                                                    "import ezdxf,sys\n"
                                                    "d=ezdxf.readfile(sys.argv[1])\n"
                                                    "k=[(-round(t.dxf.insert.y),t.dxf.insert.x,t.dxf.text) for t in "
                                                    "d.modelspace().query('TEXT') if '+' in t.dxf.text]\n"
                                                    "print(' '.join(text for y,x,text in sorted(k)))\n",
                                                    out("modell.dxf").string()},
                                                   folder_.path());
    // Sorting all kilometres together would put 2+870 first; here it follows 12+450 because the
    // rivers stay apart.
    EXPECT_EQ(order.out, "11+300 11+620 11+900 12+180 12+450 2+870 3+120\n") << order.err;
}

}  // namespace
