#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cadhost/base/save_file.h"
#include "cadhost/db/database.h"
#include "drawing_lock.h"
#include "tiefmark/program_test.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kExamples = TIEFMARK_SOURCE_DIR "/examples";
const std::string kLauter = kExamples + "/profiles/Lauter_km_12+450.txt";
const std::string kSitePlan = kExamples + "/drawings/Lageplan_Lauter.dxf";
const std::string kWernitz = kExamples + "/profiles/Wernitz_km_3+120.txt";

class DrawCommandTest : public testing_support::ProgramTest {
protected:
    // What ezdxf reads from a drawing.
    json summarize(const fs::path& drawing) {
        const auto result = testing_support::RunProgram(
            {TIEFMARK_SYSTEM_PYTHON3, TIEFMARK_SOURCE_DIR "/tests/tiefmark/summarize_drawing.py", drawing.string()},
            folder_.path());
        EXPECT_EQ(result.status, 0) << result.err;
        return json::parse(result.out);
    }
    std::string out(const char* name) { return (folder_.path() / name).string(); }
};

TEST_F(DrawCommandTest, DrawsIntoACopyOfTheSitePlanAndKeepsEverythingItHad) {
    std::vector<std::string> arguments{"draw", kLauter, "--drawing", kSitePlan, "-o", out("plan.dxf"), "--at", "0,-60"};
    if (TIEFMARK_MAKES_PICTURES)
        arguments.insert(arguments.end(), {"--png", out("plan.png"), "--svg", out("plan.svg")});
    const auto result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Profil zeichnen ..."), std::string::npos) << result.out;
    if (TIEFMARK_MAKES_PICTURES) {
        EXPECT_GT(fs::file_size(out("plan.png")), 10000u);
        EXPECT_GT(fs::file_size(out("plan.svg")), 10000u);
    }

    const json before = summarize(kSitePlan);
    const json after = summarize(out("plan.dxf"));
    EXPECT_EQ(after["audit_errors"], 0);
    // Nothing of the user's drawing is lost: every entity and object keeps
    // its handle, every layer, style and block stays.
    for (const char* key : {"handles", "objects", "layers", "styles", "blocks"}) {
        for (const auto& item : before[key]) {
            EXPECT_NE(std::find(after[key].begin(), after[key].end(), item), after[key].end()) << key << " " << item;
        }
    }
    EXPECT_EQ(after["inserts"], before["inserts"]);  // the trees, and no profile block reference
    EXPECT_EQ(std::count(after["blocks"].begin(), after["blocks"].end(), "CHVT_TEMP_PROFILE_BLOCK"), 0);
    EXPECT_NE(std::find(after["root_entries"].begin(), after["root_entries"].end(), "VERMESSUNG_PROJEKT"),
              after["root_entries"].end());

    for (const char* layer : {"CHVT_Profillinien", "CHVT_Vergleichsebene", "CHVT_Beschriftungsband",
                              "CHVT_H\xC3\xB6henleiter", "CHVT_Hilfslinien_vert", "CHVT_Hilfslinien_horiz",
                              "CHVT_\xC3\x9C"
                              "berschrift",
                              "CHVT_Nulllinie"}) {
        EXPECT_NE(std::find(after["layers"].begin(), after["layers"].end(), layer), after["layers"].end()) << layer;
    }
    for (const char* style : {"CHVT_Bandwerte", "CHVT_H\xC3\xB6henleiter", "CHVT_Vergleichsebene", "CHVT_Zeilennamen",
                              "CHVT_\xC3\x9C"
                              "berschrift",
                              "CHVT_Linienbeschriftung"}) {
        EXPECT_NE(std::find(after["styles"].begin(), after["styles"].end(), style), after["styles"].end()) << style;
    }
    EXPECT_EQ(std::count(after["styles"].begin(), after["styles"].end(), "CHVT_Reserve"), 0);
    EXPECT_GT(after["layers_used"]["CHVT_Beschriftungsband"].get<int>(), 100);
    EXPECT_NE(std::find(after["texts"].begin(), after["texts"].end(), "VE 243"), after["texts"].end());
    EXPECT_NE(std::find(after["texts"].begin(), after["texts"].end(), "LM 1:100 / HM 1:50"), after["texts"].end());

    // The site plan's dashed lines stay as they were; the profile's entities
    // carry the linetype scale a new drawing would give them.
    EXPECT_EQ(after["ltscale"], before["ltscale"]);
    EXPECT_EQ(after["linetype_scales"]["1.0"], before["linetype_scales"]["1.0"]);
    EXPECT_GT(after["linetype_scales"]["0.015"].get<int>(), 100);

    const json& settings = after["records"]["CHVT_Profiles_Settings"];
    ASSERT_EQ(settings.size(), 18u);
    EXPECT_EQ(settings[0], json({1, "Version_1.0"}));
    EXPECT_EQ(settings[1], json({90, 100}));
    EXPECT_EQ(settings[2], json({90, 50}));
    ASSERT_EQ(after["records"]["CHVT_Profiles_General"].size(), 55u);
    EXPECT_EQ(after["records"]["CHVT_Profiles_General"][3][0], 330);
}

TEST_F(DrawCommandTest, SaysWhatReadingTheDrawingRepaired) {
    // A site plan with a layer of a linetype its table lacks: one line says
    // so, --verbose lists the repairs.
    const std::string plan = folder_.write("geflickt.dxf", testing_support::kDrawingToRepair).string();
    const std::string summary = "tiefmark: " + plan + ": beim Lesen repariert: 1 Stelle (1 ersetzt)";
    auto result = run({"draw", kLauter, "--drawing", plan, "-o", out("a.dxf")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(summary + "; details with --verbose\n"), std::string::npos) << result.err;
    result = run({"draw", kLauter, "--drawing", plan, "-o", out("b.dxf"), "--verbose"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(summary + "\n  11 LAYER: Linientyp \"STRICH\" fehlt, durch \"Continuous\" ersetzt\n"),
              std::string::npos)
        << result.err;
    result = run({"draw", kLauter, "--drawing", kSitePlan, "-o", out("c.dxf")});
    EXPECT_EQ(result.err.find("beim Lesen"), std::string::npos) << result.err;
}

TEST_F(DrawCommandTest, DialogChoicesReachTheDrawing) {
    const auto result = run({"draw", kLauter, "-o", out("choices.dxf"), "--length-scale", "1:200", "--height-scale",
                             "100", "--title", "Querprofil \"Nord\"", "--hide", "height-bar,vertical-guides",
                             "--reference-plane", "241", "--station-decimals", "1", "--origin-shift", "12,5"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const json drawing = summarize(out("choices.dxf"));
    const json& texts = drawing["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), "VE 241"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Querprofil \"Nord\""), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "LM 1:200 / HM 1:100"), texts.end());
    // Origin shift 12 (the field reads the leading number), one decimal.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-12.0"), texts.end());
    EXPECT_EQ(drawing["layers_used"].count("CHVT_H\xC3\xB6henleiter"), 0u);
    EXPECT_EQ(drawing["layers_used"].count("CHVT_Hilfslinien_vert"), 0u);
    const json& settings = drawing["records"]["CHVT_Profiles_Settings"];
    EXPECT_EQ(settings[1], json({90, 200}));
    EXPECT_EQ(settings[7], json({1, "Querprofil \"Nord\""}));
    EXPECT_EQ(settings[14], json({90, 0}));  // height bar
}

// The vertical guides' check box is enabled only while stationing or heights
// are shown: hidden together, it is turned off first (it was turned off last,
// locked, and the run ended before the profile was placed; found by fuzzing).
TEST_F(DrawCommandTest, HidesTheBandWithItsVerticalGuides) {
    const auto result =
        run({"draw", kLauter, "-o", out("ohne-band.dxf"), "--hide", "stationing,heights,vertical-guides"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const json drawing = summarize(out("ohne-band.dxf"));
    const json& settings = drawing["records"]["CHVT_Profiles_Settings"];
    for (int field : {12, 13, 16}) EXPECT_EQ(settings[field][1], 0) << field;  // stationing, heights, guides
}

// A drawing that holds a profile stored its kilometre text; the next profile
// drawn into it gets its own, unless --kilometer names one.
TEST_F(DrawCommandTest, EachProfileGetsItsOwnKilometre) {
    const std::string sulzbach = kExamples + "/profiles/Sulzbach_km_0+875.txt";
    ASSERT_EQ(run({"draw", kLauter, "-o", out("first.dxf")}).status, 0);
    auto result = run({"draw", sulzbach, "--drawing", out("first.dxf"), "-o", out("second.dxf"), "--at", "0,200"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    json drawing = summarize(out("second.dxf"));
    const auto count = [&](const char* text) {
        return std::count(drawing["texts"].begin(), drawing["texts"].end(), text);
    };
    EXPECT_EQ(count("12+450"), 1);
    EXPECT_EQ(count("0+875"), 1);
    EXPECT_EQ(drawing["records"]["CHVT_Profiles_Settings"][8], json({1, "0+875"}));

    result = run({"draw", sulzbach, "--drawing", out("first.dxf"), "-o", out("named.dxf"), "--kilometer", "km 0,9"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    drawing = summarize(out("named.dxf"));
    EXPECT_EQ(count("km 0,9"), 1);
    EXPECT_EQ(count("0+875"), 0);
}

// A line break in the title and a carriage return in the kilometre once
// replaced the user's site plan with a file nobody could open: the texts
// travel in the format's caret notation, and the drawing opens again, in the
// host without a repair and in an independent reader.
TEST_F(DrawCommandTest, ControlCharactersInTextsLeaveADrawingThatOpens) {
    fs::copy_file(kSitePlan, out("site.dxf"));
    const auto result = run({"draw", kLauter, "--drawing", out("site.dxf"), "-o", out("site.dxf"), "--title",
                             "Querprofil\nNord", "--kilometer", "12\r+450"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    auto read = cad::Database::readDxf(out("site.dxf"));
    ASSERT_TRUE(read) << read.error().describe();
    EXPECT_TRUE(read.value()->repairs().empty()) << read.value()->repairs().front().describe();
    std::vector<std::string> texts;
    for (const cad::Entity* entity : read.value()->modelSpace().entities())
        if (const auto* text = dynamic_cast<const cad::Text*>(entity)) texts.push_back(text->textString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Querprofil\nNord"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "12\r+450"), texts.end());
    EXPECT_EQ(summarize(out("site.dxf"))["audit_errors"], 0);
}

// The file prompt adds ".txt" to a name without extension unless the name as
// given is a file: a profile file named without extension is drawn.
TEST_F(DrawCommandTest, DrawsAProfileFileWithoutExtension) {
    fs::copy_file(kLauter, out("lauter"));
    const auto result = run({"draw", out("lauter"), "-o", out("lauter.dxf")});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(out("lauter.dxf")));
}

// The plane is set at once, not stepped a metre a click: the lowest height
// of 32 bits answers as fast as any other, and the drawing keeps the stored
// distance of the automatic plane.
TEST_F(DrawCommandTest, ReferencePlaneFarBelowIsReachedAtOnce) {
    const auto result = run({"draw", kLauter, "-o", out("deep.dxf"), "--reference-plane", "-2147483648"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const json drawing = summarize(out("deep.dxf"));
    EXPECT_NE(std::find(drawing["texts"].begin(), drawing["texts"].end(), "VE -2147483648"), drawing["texts"].end());
    EXPECT_EQ(drawing["records"]["CHVT_Profiles_General"][38], json({40, 20.0})) << "layoutDistances[0] as stored";
}

// Heights no terrain has, up to the ends of the range of doubles, are
// refused with file and line before anything runs (they drew a sheet without
// its profile line and said it was written); the farthest a profile may
// reach draws, also with the plane at the end of its range, never with an
// undefined conversion.
TEST_F(DrawCommandTest, HeightsBeyondAnyTerrainAreRefusedWithFileAndLine) {
    std::ofstream(out("huge.txt")) << "1,GOK\t 0\t5\n1,GOK\t 1\t-1e308\n1,GOK\t 2\t5\n1,WSP\t 0\t1e308\n";
    auto result = run({"draw", out("huge.txt"), "-o", out("huge.dxf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("tiefmark: " + out("huge.txt") + ":2: the height \"-1e308\" lies beyond", 0), 0u)
        << result.err;
    EXPECT_FALSE(fs::exists(out("huge.dxf")));

    std::ofstream(out("far.txt")) << "1,GOK\t 0\t1e9\n1,GOK\t 1\t-1e9\n1,GOK\t 2\t5\n1,WSP\t 0\t-1e9\n";
    const std::vector<std::string> extras[] = {
        {}, {"--hide", "reference-plane", "--show", "horizontal-guides"}, {"--reference-plane", "-2147483648"}};
    for (const auto& extra : extras) {
        std::vector<std::string> arguments{"draw", out("far.txt"), "-o", out("far.dxf")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
    }
}

// Runs that read and write one drawing take turns: none writes over the
// work of another.
TEST_F(DrawCommandTest, RunsOnOneDrawingTakeTurns) {
    fs::copy_file(kSitePlan, out("plan.dxf"));
    {
        // While another holds the drawing, a run waits and says so.
        testing_support::HeldLock other(out("plan.dxf"));
        const pid_t run = testing_support::StartTiefmark(
            {"draw", kLauter, "--drawing", out("plan.dxf"), "-o", out("plan.dxf")}, folder_.path(), out("waiting.txt"));
        EXPECT_TRUE(testing_support::Eventually([&] {
            return testing_support::Slurp(out("waiting.txt")).find("another run is drawing into it") !=
                   std::string::npos;
        }));
        const json waiting = summarize(out("plan.dxf"));
        EXPECT_EQ(std::count(waiting["texts"].begin(), waiting["texts"].end(), "VE 243"), 0)
            << "nothing written while it waits";
        other.release();
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing_support::Slurp(out("waiting.txt"));
    }
    // Six at once: every profile arrives.
    std::vector<pid_t> runs;
    for (int i = 1; i <= 6; ++i)
        runs.push_back(testing_support::StartTiefmark({"draw", kLauter, "--drawing", out("plan.dxf"), "-o",
                                                       out("plan.dxf"), "--at", "0," + std::to_string(200 * i)},
                                                      folder_.path(),
                                                      out(("run" + std::to_string(i) + ".txt").c_str())));
    for (pid_t run : runs) {
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const json drawing = summarize(out("plan.dxf"));
    EXPECT_EQ(std::count(drawing["texts"].begin(), drawing["texts"].end(), "VE 243"), 7);
    EXPECT_FALSE(fs::exists(folder_.path() / ".plan.dxf.lock")) << "the last run took its lock file away";
}

// Ended by a signal while it runs, a run leaves nothing in the temporary
// folder (its registry lives in memory; the profile files made from a model
// go) and ends as the signal ends a program.
TEST_F(DrawCommandTest, ASignalLeavesNothingInTheTemporaryFolder) {
    fs::copy_file(kSitePlan, out("plan.dxf"));
    const fs::path temporary = folder_.path() / "tmp";
    fs::create_directories(temporary);
    const std::vector<std::string> inputs[] = {{kLauter},
                                               {kExamples + "/import/Beispielmodell.g01", "--section", "12+450"}};
    for (const std::vector<std::string>& input : inputs) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            // The run waits for the drawing's lock, its session made.
            testing_support::HeldLock other(out("plan.dxf"));
            const std::string err =
                out(("signalled" + std::to_string(input.size()) + "-" + std::to_string(signal) + ".txt").c_str());
            std::vector<std::string> arguments = {"draw", "--drawing", out("plan.dxf"), "-o", out("plan.dxf")};
            arguments.insert(arguments.begin() + 1, input.begin(), input.end());
            const pid_t run = testing_support::StartTiefmark(arguments, temporary, err);
            ASSERT_TRUE(testing_support::Eventually(
                [&] { return testing_support::Slurp(err).find("waiting") != std::string::npos; }));
            EXPECT_EQ(fs::is_empty(temporary), input.size() == 1) << "the model's profile files while it waits";
            ::kill(run, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(run, &status, 0), run);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
            EXPECT_TRUE(fs::is_empty(temporary)) << input.front() << " " << signal;
        }
    }
}

// Ended by a signal while it holds a drawing, a run takes the drawing's lock
// file away with it (it stayed beside the user's drawing). The lock is held
// by a process of the test's own, as a run holds it.
TEST_F(DrawCommandTest, ASignalTakesTheLockFileAway) {
    const fs::path drawing = folder_.path() / "plan.dxf";
    const fs::path lockFile = tiefmark::DrawingLock::LockFileOf(drawing);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            tiefmark::DrawingLock lock(drawing, {});
            (void)!::write(ready[1], "x", 1);
            while (true) ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_TRUE(fs::exists(lockFile));
        ::kill(holder, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_FALSE(fs::exists(lockFile)) << signal;
    }
}

// What a run killed outright (kill -9) left in the temporary folder is
// removed by the next run that makes a folder there; a live process's
// folder, another machine's and anything else stay.
TEST_F(DrawCommandTest, TheNextRunClearsWhatAKilledRunLeft) {
    const fs::path temporary = folder_.path() / "tmp";
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string host = cad::MachineNameForFiles();
    const std::string stale = fmt::format("tiefmark-sheets-{}-{}-0123abcd", gone, host);
    const std::string kept[] = {fmt::format("tiefmark-input-{}-{}-0123abcd", ::getpid(), host),
                                fmt::format("tiefmark-input-{}-other-machine-0123abcd", gone),
                                fmt::format("tiefmark-notes-{}", gone)};
    for (const std::string& name : kept) folder_.write("tmp/" + name + "/profile.txt", "kept");
    folder_.write("tmp/" + stale + "/0.dxf", "half a drawing");
    const auto result =
        testing_support::RunProgram({"env", "TMPDIR=" + temporary.string(), TIEFMARK_PROGRAM, "draw",
                                     kExamples + "/import/Lauter_km_12+450.csv", "-o", out("table.dxf")},
                                    folder_.path());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_FALSE(fs::exists(temporary / stale));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(temporary / name)) << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(temporary), fs::directory_iterator()), 3);
}

TEST_F(DrawCommandTest, RefusesWhatTheDialogDoesNotOfferAndSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"--length-scale", "333"},
         "--length-scale 333: the dialog does not offer 1:333; offered: 1:1, 1:2, 1:5, 1:10, "},
        {{"--length-scale", "1:0"}, "--length-scale: \"1:0\" is not a scale; give it as 100 or 1:100"},
        {{"--station-decimals", "7"}, "--station-decimals: \"7\" is not a whole number from 0 to 5"},
        {{"--height-decimals", "1e308"}, "--height-decimals: \"1e308\" is not a whole number from 0 to 5"},
        {{"--show", "legend"}, "--show: \"legend\" is not one of "},
        {{"--hide", "title,hights"}, "--hide: \"hights\" is not one of "},
        {{"--show", "title", "--hide", "title"}, "--show and --hide both name title"},
        {{"--reference-plane", "250"},
         "--reference-plane 250: the dialog raises the reference plane only below the lowest point (244.07 m); the "
         "highest it reaches is 244"},
        {{"--hide", "reference-plane", "--reference-plane", "240"}, "the reference plane is hidden"},
        {{"--suppress-height-zeros", "yes"}, "--suppress-height-zeros: \"yes\" is not one of on, off"},
        {{"--at", "here"}, "--at: \"here\" is not a point; give it as X,Y"},
        {{"--png", "bild.jpg"}, "--png: the file name must end in .png"},
    };
    if (!TIEFMARK_MAKES_PICTURES)
        cases.push_back({{"--pdf", "bild.pdf"}, "--pdf bild.pdf: this build makes no pictures"});
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"draw", kLauter, "-o", out("refused.dxf")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out("refused.dxf"))) << c.message;
    }
}

// A step of the command that fails ends the run there; the last line says why.
TEST_F(DrawCommandTest, CommandEndingBeforeThePlacementSaysWhyLast) {
    ASSERT_EQ(run({"draw", kLauter, "-o", out("ohne-titel.dxf"), "--hide", "title"}).status, 0);
    // The drawing keeps the title hidden, so the dialog's title field is locked.
    const auto result =
        run({"draw", kLauter, "--drawing", out("ohne-titel.dxf"), "-o", out("none.dxf"), "--title", "Neu"});
    EXPECT_EQ(result.status, 2);
    std::string err = result.err;
    while (!err.empty() && err.back() == '\n') err.pop_back();
    const std::string lastLine = err.substr(err.rfind('\n') + 1);
    EXPECT_TRUE(lastLine.starts_with("tiefmark: the command ended before the profile was placed: Dialog 201, "))
        << lastLine;
    EXPECT_TRUE(lastLine.ends_with(": Steuerelement 209 ist gesperrt: nichts getan")) << lastLine;
    EXPECT_FALSE(fs::exists(out("none.dxf")));
    // The command line's last line is ended before standard error speaks, so
    // that on a terminal the two do not run together.
    EXPECT_TRUE(result.out.ends_with('\n')) << result.out;
}

// The run starts from a copy of the user's registry: one that cannot be read
// is named as the reason, not as the run's registry refusing a write.
TEST_F(DrawCommandTest, AUsersRegistryThatCannotBeReadIsNamed) {
    const fs::path registry = folder_.path() / "registry";
    fs::create_directories(registry / "HKEY_LOCAL_MACHINE.reg");
    const auto result = testing_support::RunProgram(
        {"env", "CADHOST_REGISTRY=" + registry.string(), TIEFMARK_PROGRAM, "draw", kLauter, "-o", out("l.dxf")},
        folder_.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tiefmark: the registry in " + registry.string() +
                              " cannot be read: " + (registry / "HKEY_LOCAL_MACHINE.reg").string() +
                              ": ist ein Ordner, keine Registrierungsdatei\n");
    EXPECT_FALSE(fs::exists(out("l.dxf")));
}

// The run's registry is the user's, copied into memory with the run's own
// installation folder: the user's files stay as they were and nothing is
// left in the temporary folder.
TEST_F(DrawCommandTest, LeavesTheUsersRegistryAsItWasAndNothingBehind) {
    const fs::path registry = folder_.path() / "registry";
    const fs::path temporary = folder_.path() / "tmp";
    fs::create_directories(registry);
    fs::create_directories(temporary);
    const std::string machineHive =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Lumar_Software\\Tiefmark_V5.0]\r\n"
        "\"InstallPath\"=\"/nowhere\"\r\n";
    const std::string userHive =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kept]\r\n"
        "\"Value\"=dword:00000007\r\n";
    folder_.write("registry/HKEY_LOCAL_MACHINE.reg", machineHive);
    folder_.write("registry/HKEY_CURRENT_USER.reg", userHive);
    const auto result =
        testing_support::RunProgram({"env", "CADHOST_REGISTRY=" + registry.string(), "TMPDIR=" + temporary.string(),
                                     TIEFMARK_PROGRAM, "draw", kLauter, "-o", out("lauter.dxf")},
                                    folder_.path());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(fs::exists(out("lauter.dxf")));
    EXPECT_EQ(testing_support::Slurp(registry / "HKEY_LOCAL_MACHINE.reg"), machineHive);
    EXPECT_EQ(testing_support::Slurp(registry / "HKEY_CURRENT_USER.reg"), userHive);
    EXPECT_EQ(std::distance(fs::directory_iterator(registry), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A disk that fills while a picture is written (a limit of the file size
// stands in for it: the drawing of about 100 KB fits, the SVG of about 700 KB
// and the plotted PNG of about 300 KB do not): the picture is reported as not
// written, with the reason, and nothing of it is left.
TEST_F(DrawCommandTest, PictureThatCannotBeWrittenWholeIsReported) {
    if (!TIEFMARK_MAKES_PICTURES) GTEST_SKIP() << "this build makes no pictures";
    for (const char* picture : {"svg", "png"}) {
        SCOPED_TRACE(picture);
        const std::string file = out("voll.") + picture;
        const std::string command =
            "trap '' XFSZ; ulimit -f 200; exec " + testing_support::ShellQuoted(TIEFMARK_PROGRAM) + " draw " +
            testing_support::ShellQuoted(kLauter) + " -o " + testing_support::ShellQuoted(out("voll.dxf")) + " --" +
            picture + " " + testing_support::ShellQuoted(file);
        const auto result = testing_support::RunProgram({"/bin/bash", "-c", command}, folder_.path());
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_NE(result.err.find(file + ": "), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find(file), std::string::npos) << "never reported as written: " << result.out;
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            EXPECT_EQ(entry.path().filename().string().find("voll." + std::string(picture)), std::string::npos)
                << entry.path();
    }
}

// The plug-in reads its installation folder from the registry into a buffer
// of 260 characters: a longer folder is named with the limit before anything
// runs, not left to end the command with the registry's message.
TEST_F(DrawCommandTest, InstallationFolderTooLongForThePluginIsNamedWithTheLimit) {
    fs::path deep = folder_.path();
    while (deep.string().size() <= 270) deep /= "Unterordner_mit_langem_Namen";
    fs::create_directories(deep);
    fs::copy(TIEFMARK_SOURCE_DIR "/examples/installation", deep / "installation", fs::copy_options::recursive);
    const std::string install = (deep / "installation").string();
    const auto result = run({"draw", kLauter, "--install", install, "-o", out("none.dxf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(install + ": the installation folder's path has " + std::to_string(install.size()) +
                              " characters; the plug-in reads at most 260"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(out("none.dxf")));
}

TEST_F(DrawCommandTest, BrokenInputNamesTheFileAndLeavesNoDrawing) {
    const std::string install = copyInstallation();
    fs::remove(fs::path(install) / "System" / "CHVTProfiles.ini");
    auto result = run({"draw", kLauter, "--install", install, "-o", out("none.dxf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("CHVTProfiles.ini"), std::string::npos) << result.err;

    result = run({"draw", out("fehlt.txt"), "-o", out("none.dxf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("fehlt.txt"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out("none.dxf")));

    // A profile that reads but is plainly wrong: its stations run backwards.
    const std::string backwards =
        folder_.write("rueckwaerts.txt", "1+000,GOK\t 10\t100\n1+000,GOK\t 0\t101\n").string();
    result = run({"draw", backwards, "-o", out("none.dxf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tiefmark: " + backwards +
                              ":2: station 0 is below station 10 in line 1: the stations of the first profile line "
                              "must ascend\n");
    EXPECT_FALSE(fs::exists(out("none.dxf")));

    // The drawing drawn into is never overwritten unless -o names it.
    fs::copy_file(kSitePlan, out("plan.dxf"));
    const std::string cwd = fs::current_path().string();
    fs::current_path(folder_.path());
    fs::copy_file(kLauter, folder_.path() / "plan.txt");
    result = run({"draw", "plan.txt", "--drawing", "plan.dxf"});
    fs::current_path(cwd);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("would overwrite the drawing"), std::string::npos) << result.err;
}

// The PDF is a plot: the profile at its length scale on the paper asked for,
// or on a page fitted to it; texts stay text; the PNG follows the same plot.
TEST_F(DrawCommandTest, PlotsTheProfileToScale) {
    if (!TIEFMARK_MAKES_PICTURES) GTEST_SKIP() << "a build without pictures";
    auto result = run({"draw", kWernitz, "-o", out("w.dxf"), "--pdf", out("w.pdf"), "--paper", "A1", "--png",
                       out("w.png"), "--dpi", "50", "--monochrome"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const auto info = testing_support::RunProgram({"pdfinfo", out("w.pdf")}, folder_.path());
    EXPECT_NE(info.out.find("2383.94 x 1683.78 pts"), std::string::npos) << info.out;  // A1 landscape
    const auto text = testing_support::RunProgram({"pdftotext", out("w.pdf"), "-"}, folder_.path());
    EXPECT_NE(text.out.find("3+120"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Stationierung"), std::string::npos) << text.out;
    const auto png = testing_support::RunProgram({"file", out("w.png")}, folder_.path());
    EXPECT_NE(png.out.find("1656 x 1169"), std::string::npos) << png.out;  // 841 x 594 mm at 50 dpi
    EXPECT_EQ(result.err.find("is larger than the paper"), std::string::npos) << result.err;

    // The Lauter profile is wider than A4 at 1:100: the run says so.
    result = run({"draw", kLauter, "-o", out("l.dxf"), "--pdf", out("l.pdf"), "--paper", "A4"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.err.find("is larger than the paper"), std::string::npos) << result.err;
    result = run({"draw", kLauter, "-o", out("l.dxf"), "--pdf", out("l.pdf"), "--paper", "B5"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("--paper B5"), std::string::npos) << result.err;
}

}  // namespace
