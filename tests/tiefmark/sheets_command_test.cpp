#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tiefmark/program_test.h"

namespace {

namespace fs = std::filesystem;

const std::string kExamples = TIEFMARK_SOURCE_DIR "/examples";
const std::string kRiver = kExamples + "/river/profile";
const std::string kLauter = kExamples + "/profiles/Lauter_km_12+450.txt";

class SheetsCommandTest : public testing_support::ProgramTest {
protected:
    std::string out(const char* name) { return (folder_.path() / name).string(); }
    // The layouts of a drawing as ezdxf reads them, one a line.
    std::string layouts(const std::string& drawing) {
        const auto result = testing_support::RunProgram(
            {TIEFMARK_SYSTEM_PYTHON3, TIEFMARK_SOURCE_DIR "/tests/db/scripts/list_layouts.py", drawing},
            folder_.path());
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    // The references on each sheet: layout, block, insertion point and
    // attributes (tag=value), one a line.
    std::string frames(const std::string& drawing) {
        const auto result =
            testing_support::RunProgram({TIEFMARK_SYSTEM_PYTHON3, "-c",
                                         "import ezdxf,sys\n"
                                         "d=ezdxf.readfile(sys.argv[1])\n"
                                         "for name in d.layout_names_in_taborder():\n"
                                         "  if name=='Model': continue\n"
                                         "  for e in d.layouts.get(name).query('INSERT'):\n"
                                         "    print(name, e.dxf.name, '%g,%g' % (e.dxf.insert.x, e.dxf.insert.y),\n"
                                         "          ';'.join('%s=%s' % (a.dxf.tag, a.dxf.text) for a in e.attribs))\n",
                                         drawing},
                                        folder_.path());
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    // Which of the kilometres the titles show, in reading order of the
    // sheets (rows from the top, left to right).
    std::string kilometres(const std::string& drawing, std::vector<std::string> wanted) {
        wanted.insert(wanted.begin(), {TIEFMARK_SYSTEM_PYTHON3, "-c",
                                       "import ezdxf,sys\n"
                                       "d=ezdxf.readfile(sys.argv[1])\n"
                                       "k=[(-round(t.dxf.insert.y),t.dxf.insert.x,t.dxf.text) for t in "
                                       "d.modelspace().query('TEXT') if t.dxf.text in sys.argv[2:]]\n"
                                       "print(' '.join(text for y,x,text in sorted(k)))\n",
                                       drawing});
        const auto result = testing_support::RunProgram(wanted, folder_.path());
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
    int makeFrame(const char* name, bool inModelSpace) {
        std::vector<std::string> words = {TIEFMARK_SYSTEM_PYTHON3, TIEFMARK_SOURCE_DIR "/tests/tiefmark/make_frame.py",
                                          out(name)};
        if (inModelSpace) words.push_back("model");
        return testing_support::RunProgram(words, folder_.path()).status;
    }
    std::string audit(const std::string& drawing) {
        return testing_support::RunProgram({TIEFMARK_SYSTEM_PYTHON3, "-m", "ezdxf", "audit", drawing}, folder_.path())
            .out;
    }
    // A profile file of the river under another name, with another kilometre.
    std::string copyProfile(const char* from, const char* name, const char* kilometre) {
        std::ifstream in(kRiver + "/" + from, std::ios::binary);
        std::ofstream copy(folder_.path() / name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) copy << kilometre << line.substr(line.find(',')) << "\n";
        return (folder_.path() / name).string();
    }
};

// The whole reach: one layout per sheet at the paper's size with a viewport
// at the length scale, the profiles ordered by kilometre, the PDF one page
// per sheet of that size with the texts as text.
TEST_F(SheetsCommandTest, DrawsAReachOntoSheetsOrderedByKilometre) {
    // Given out of order, in a list and a folder.
    std::ofstream(folder_.path() / "reihe.lst") << "# Querprofile\n"
                                                << kRiver + "/Muehlbach_km_2+900.txt\n\n"
                                                << kRiver + "/Muehlbach_km_0+100.txt\n";
    std::vector<std::string> arguments = {"sheets",
                                          out("reihe.lst"),
                                          kRiver + "/Muehlbach_km_1+500.txt",
                                          "-o",
                                          out("set.dxf"),
                                          "--paper",
                                          "A2",
                                          "--length-scale",
                                          "200",
                                          "--height-scale",
                                          "100",
                                          "--project",
                                          "Probe",
                                          "--drawing-number",
                                          "QP-7"};
    if (TIEFMARK_MAKES_PICTURES) arguments.insert(arguments.end(), {"--pdf", out("set.pdf")});
    const auto result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("3 of 3 profiles drawn"), std::string::npos) << result.out;
    EXPECT_NE(audit(out("set.dxf")).find("No errors found."), std::string::npos);
    // 1:200 with a metre a drawing unit: 5 mm of paper per unit; the
    // viewport fills the frame (20 mm filing margin, 10 mm elsewhere).
    EXPECT_EQ(layouts(out("set.dxf")), "Blatt 1 594 420 entities 21 viewport 302 210 564 400 scale 5 centre 60.4 42\n");
    // Each profile with its own kilometre, in the order of the reach.
    EXPECT_EQ(kilometres(out("set.dxf"), {"0+100", "1+500", "2+900"}), "0+100 1+500 2+900\n");
    if (TIEFMARK_MAKES_PICTURES) {
        const auto info = testing_support::RunProgram({"pdfinfo", out("set.pdf")}, folder_.path());
        EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("1683.78 x 1190.55 pts"), std::string::npos) << info.out;
        const auto text = testing_support::RunProgram({"pdftotext", out("set.pdf"), "-"}, folder_.path());
        for (const char* wanted : {"Stationierung", "0+100", "QP-7", "Blatt 1 von 1", "LM 1:200 / HM 1:100"})
            EXPECT_NE(text.out.find(wanted), std::string::npos) << wanted << "\n" << text.out;
    }

    // --keep-order keeps the order given; so does a kilometre that is no
    // stationing.
    ASSERT_EQ(run({"sheets", out("reihe.lst"), kRiver + "/Muehlbach_km_1+500.txt", "-o", out("kept.dxf"),
                   "--keep-order", "--paper", "A2", "--length-scale", "200", "--height-scale", "100"})
                  .status,
              0);
    EXPECT_EQ(kilometres(out("kept.dxf"), {"0+100", "1+500", "2+900"}), "2+900 0+100 1+500\n");
    const std::string odd = copyProfile("Muehlbach_km_0+300.txt", "quer.txt", "Wehr");
    const auto kept = run({"sheets", kRiver + "/Muehlbach_km_2+900.txt", odd, kRiver + "/Muehlbach_km_0+100.txt", "-o",
                           out("odd.dxf"), "--paper", "A2", "--length-scale", "200", "--height-scale", "100"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("the profiles keep the order given"), std::string::npos) << kept.out;
    EXPECT_EQ(kilometres(out("odd.dxf"), {"0+100", "Wehr", "2+900"}), "2+900 Wehr 0+100\n");
}

// A profile that cannot be read is named with its file and line and
// skipped; the others are drawn; the exit status says so.
TEST_F(SheetsCommandTest, SkipsWhatCannotBeDrawnAndSaysSo) {
    const std::string good = copyProfile("Muehlbach_km_0+300.txt", "gut.txt", "0+300");
    std::ofstream(folder_.path() / "leer.txt") << "";
    const auto result = run({"sheets", good, out("leer.txt"), out("fehlt.txt"), "-o", out("set.dxf")});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("1 of 3 profiles drawn, 2 skipped:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("leer.txt"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("fehlt.txt: not found"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(out("set.dxf")));

    // Nothing drawn: nothing written. A folder whose profiles lie in a
    // folder of its own is named with that folder, and is no profile in the
    // count.
    fs::create_directories(folder_.path() / "strecke" / "profile");
    std::ofstream(folder_.path() / "strecke" / "blatt.ini") << "Projekt = Probe\n";
    const std::string folderProblem = "tiefmark: " + out("strecke") +
                                      ": the folder holds no profile file (.txt, .dat); its folders (profile) are not "
                                      "searched: name the one that holds them\n";
    const auto none = run({"sheets", out("leer.txt"), out("strecke"), "-o", out("nichts.dxf")});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no profile drawn: " + out("nichts.dxf") + " is not written"), std::string::npos)
        << none.err;
    EXPECT_NE(none.err.find("tiefmark: 0 of 1 profiles drawn, 1 skipped:\n  " + out("leer.txt")), std::string::npos)
        << none.err;
    EXPECT_TRUE(none.err.ends_with(folderProblem)) << none.err;
    EXPECT_FALSE(fs::exists(out("nichts.dxf")));
    // Only the folder: no count of profiles; with a profile drawn, the count
    // is of that profile alone, and the run still fails.
    const auto folderOnly = run({"sheets", out("strecke"), "-o", out("nichts.dxf")});
    EXPECT_EQ(folderOnly.status, 1);
    EXPECT_EQ(folderOnly.err, "tiefmark: no profile drawn: " + out("nichts.dxf") + " is not written\n" + folderProblem);
    EXPECT_FALSE(fs::exists(out("nichts.dxf")));
    const auto withFolder = run({"sheets", good, out("strecke"), "-o", out("mit.dxf")});
    EXPECT_EQ(withFolder.status, 1);
    EXPECT_EQ(withFolder.err, "tiefmark: 1 of 1 profiles drawn\n" + folderProblem);
    EXPECT_TRUE(fs::exists(out("mit.dxf")));
}

// A profile wider than the drawing area gets a sheet of its own on roll
// paper of the paper's height, one higher than it paper as high as needed;
// the run says so.
TEST_F(SheetsCommandTest, AWideProfileGoesOnRollPaper) {
    const auto result = run({"sheets", kLauter, kRiver + "/Muehlbach_km_0+000.txt", "-o", out("set.dxf")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("on roll paper"), std::string::npos) << result.out;
    const std::string listed = layouts(out("set.dxf"));
    // The river's profile fits A3 at 1:100; Lauter's 86 m do not.
    EXPECT_NE(listed.find("Blatt 1 420 297"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Blatt 2 1151.5"), std::string::npos) << listed;
    EXPECT_NE(listed.find(" 297 entities"), std::string::npos) << listed;

    // A profile higher than the drawing area of A4 gets a sheet of its own as
    // high as it needs, clear of the title block.
    const auto high = run({"sheets", kRiver + "/Muehlbach_km_0+000.txt", "-o", out("hoch.dxf"), "--paper", "A4",
                           "--length-scale", "200", "--height-scale", "20"});
    ASSERT_EQ(high.status, 0) << high.out << high.err;
    EXPECT_NE(high.out.find("Blatt 1: a profile too high for A4, on a sheet of its own of 454 x 310 mm"),
              std::string::npos)
        << high.out;
    EXPECT_EQ(layouts(out("hoch.dxf")).rfind("Blatt 1 454.1684 309.7661 ", 0), 0u) << layouts(out("hoch.dxf"));
}

// A PDF page is at most 5080 mm long: a longer roll sheet stays in the drawing
// but not in the PDF, and a set of such sheets alone writes no PDF at all
// (the run must not say "plotted" while an older file of the name stays).
TEST_F(SheetsCommandTest, SheetsLongerThanAPdfPageAreLeftOutOfThePdfAndSaidLast) {
    const std::string pdf = out("lang.pdf");
    const auto result = runIntoOneStream(
        {"sheets", kExamples + "/profiles/Altmuehl_km_48+200_gross.txt", "-o", out("lang.dxf"), "--pdf", pdf});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find("sheet set written"), std::string::npos) << result.out;
    EXPECT_LT(result.out.find("sheet set written"), result.out.find("longer than a PDF page")) << result.out;
    EXPECT_NE(result.out.find("no sheet fits on a PDF page: " + pdf + " is not written"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("plotted to"), std::string::npos) << result.out;
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists(out("lang.dxf")));
}

// Workers draw in parallel what one would draw alone: the same drawing.
TEST_F(SheetsCommandTest, ParallelAndSequentialRunsGiveTheSameDrawing) {
    const std::vector<std::string> common = {"sheets",         kRiver, "--paper",        "A2",
                                             "--length-scale", "200",  "--height-scale", "100"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(arguments);
    };
    ASSERT_EQ(with({"-o", out("one.dxf"), "--jobs", "1"}).status, 0);
    ASSERT_EQ(with({"-o", out("many.dxf"), "--jobs", "7"}).status, 0);
    EXPECT_EQ(testing_support::Slurp(out("one.dxf")), testing_support::Slurp(out("many.dxf")));
}

// A drawing of the user's whose stored records name a renamed layer: every
// profile of the set is drawn onto it, as `tiefmark draw --drawing` draws
// into that drawing, and nothing of the drawing is lost.
TEST_F(SheetsCommandTest, DrawsEachProfileAsDrawWouldIntoTheDrawingGiven) {
    const std::string profile = kRiver + "/Muehlbach_km_0+300.txt";
    ASSERT_EQ(run({"draw", profile, "-o", out("base.dxf")}).status, 0);
    const auto renamed =
        testing_support::RunProgram({TIEFMARK_SYSTEM_PYTHON3, "-c",
                                     "import ezdxf,sys\n"
                                     "d=ezdxf.readfile(sys.argv[1])\n"
                                     "d.layers.get('CHVT_Beschriftungsband').rename('Band_umbenannt')\n"
                                     "d.saveas(sys.argv[2])\n",
                                     out("base.dxf"), out("renamed.dxf")},
                                    folder_.path());
    ASSERT_EQ(renamed.status, 0) << renamed.err;
    ASSERT_EQ(run({"draw", profile, "--drawing", out("renamed.dxf"), "-o", out("single.dxf"), "--at", "0,-200"}).status,
              0);
    const auto result = run({"sheets", profile, "--drawing", out("renamed.dxf"), "-o", out("set.dxf")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // Entities of model space by layer and kind, and the layers but the sheets' own.
    const auto census = [&](const std::string& drawing) {
        return testing_support::RunProgram({TIEFMARK_SYSTEM_PYTHON3, "-c",
                                            "import ezdxf,sys,collections\n"
                                            "d=ezdxf.readfile(sys.argv[1])\n"
                                            "c=collections.Counter((e.dxf.layer,e.dxftype()) for e in d.modelspace())\n"
                                            "print(sorted(c.items()))\n"
                                            "sheet=('CHVT_Ansichtsfenster','CHVT_Blattrahmen','CHVT_Schriftfeld')\n"
                                            "print(sorted(l.dxf.name for l in d.layers if l.dxf.name not in sheet))\n",
                                            drawing},
                                           folder_.path())
            .out;
    };
    const std::string single = census(out("single.dxf"));
    EXPECT_NE(single.find("('Band_umbenannt', 'LINE')"), std::string::npos) << single;
    EXPECT_EQ(single.find("CHVT_Beschriftungsband"), std::string::npos) << single;
    EXPECT_EQ(census(out("set.dxf")), single);
}

// A frame of one's own (tests/tiefmark/make_frame.py): its block inserted on
// every sheet with the fields of the title block filled in as attributes,
// the paper its size, its texts plotted; the built-in title block is gone.
TEST_F(SheetsCommandTest, AFrameOfOnesOwnIsInsertedWithItsFieldsFilled) {
    ASSERT_EQ(makeFrame("rahmen.dxf", false), 0);
    std::ofstream(folder_.path() / "blatt.ini") << "Projekt = Probe Deich\nH\xC3\xB6hensystem = H\xC3\xB6hen in m "
                                                   "\xC3\xBC. NHN\nRahmen = rahmen.dxf\n";
    std::vector<std::string> arguments = {"sheets",
                                          kRiver + "/Muehlbach_km_0+000.txt",
                                          kRiver + "/Muehlbach_km_0+100.txt",
                                          "--config",
                                          out("blatt.ini"),
                                          "-o",
                                          out("set.dxf"),
                                          "--length-scale",
                                          "200",
                                          "--height-scale",
                                          "100"};
    if (TIEFMARK_MAKES_PICTURES) arguments.insert(arguments.end(), {"--pdf", out("set.pdf")});
    const auto result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("the attributes GEPRUEFT are no fields of the title block"), std::string::npos)
        << result.out;
    EXPECT_NE(audit(out("set.dxf")).find("No errors found."), std::string::npos);
    EXPECT_NE(layouts(out("set.dxf")).find("Blatt 1 420 297 entities 3 "), std::string::npos)
        << "the frame's size, one reference and two viewports: " << layouts(out("set.dxf"));
    EXPECT_EQ(frames(out("set.dxf")),
              "Blatt 1 CHVT_Rahmen 0,0 PROJEKT=Probe Deich;TITEL=;Blatt=Blatt 1 von 2;MA\xC3\x9FSTAB=LM 1:200 / HM "
              "1:100;H\xC3\x96HENSYSTEM=H\xC3\xB6hen in m \xC3\xBC. NHN;STATIONIERUNG=km 0+000;GEPRUEFT=-\n"
              "Blatt 2 CHVT_Rahmen 0,0 PROJEKT=Probe Deich;TITEL=;Blatt=Blatt 2 von 2;MA\xC3\x9FSTAB=LM 1:200 / HM "
              "1:100;H\xC3\x96HENSYSTEM=H\xC3\xB6hen in m \xC3\xBC. NHN;STATIONIERUNG=km 0+100;GEPRUEFT=-\n");
    if (TIEFMARK_MAKES_PICTURES) {
        const auto text = testing_support::RunProgram({"pdftotext", out("set.pdf"), "-"}, folder_.path());
        for (const char* wanted : {"Probe Deich", "Blatt 2 von 2", "LM 1:200 / HM 1:100", "Ingenieurb\xC3\xBCro Probe"})
            EXPECT_NE(text.out.find(wanted), std::string::npos) << wanted << "\n" << text.out;
        EXPECT_EQ(text.out.find("Zeichnungsnummer"), std::string::npos) << "the built-in title block";
    }
}

// A frame drawn in model space itself (a drawing made to be inserted), on
// paper given: it stands on the sheet where it is drawn; a profile too wide
// for it gets roll paper with the built-in frame.
TEST_F(SheetsCommandTest, AFrameInModelSpaceStandsWhereItIsDrawnOnThePaperGiven) {
    ASSERT_EQ(makeFrame("modell.dxf", true), 0);
    const auto result = run({"sheets", kRiver + "/Muehlbach_km_0+300.txt", kLauter, "--frame", out("modell.dxf"),
                             "--paper", "A2", "--project", "Probe", "-o", out("set.dxf")});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Blatt 2: roll paper gets the built-in frame"), std::string::npos) << result.out;
    EXPECT_NE(layouts(out("set.dxf")).find("Blatt 1 594 420 "), std::string::npos) << layouts(out("set.dxf"));
    const std::string placed = frames(out("set.dxf"));
    EXPECT_EQ(placed.rfind("Blatt 1 CHVT_Rahmen 0,0 PROJEKT=Probe;", 0), 0u) << placed;
    EXPECT_EQ(placed.find("Blatt 2"), std::string::npos) << placed;
}

// A run that adds its sheets to the drawing it reads waits while another
// run draws into that drawing, as draw does, instead of writing over its
// work.
TEST_F(SheetsCommandTest, RunsOnOneDrawingTakeTurns) {
    ASSERT_EQ(run({"draw", kRiver + "/Muehlbach_km_0+300.txt", "-o", out("plan.dxf")}).status, 0);
    testing_support::HeldLock other(out("plan.dxf"));
    const pid_t sheets = testing_support::StartTiefmark(
        {"sheets", kRiver + "/Muehlbach_km_0+000.txt", "--drawing", out("plan.dxf"), "-o", out("plan.dxf")},
        folder_.path(), out("waiting.txt"));
    ASSERT_TRUE(testing_support::Eventually([&] {
        return testing_support::Slurp(out("waiting.txt")).find("another run is drawing into it") != std::string::npos;
    }));
    EXPECT_EQ(layouts(out("plan.dxf")).find("Blatt 1"), std::string::npos) << "nothing written while it waits";
    other.release();
    int status = 0;
    ASSERT_EQ(::waitpid(sheets, &status, 0), sheets);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing_support::Slurp(out("waiting.txt"));
    EXPECT_NE(layouts(out("plan.dxf")).find("Blatt 1 "), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_.path() / ".plan.dxf.lock"));
}

// What reading the drawing given repaired is said as draw says it.
TEST_F(SheetsCommandTest, SaysWhatReadingTheDrawingRepaired) {
    const std::string plan = folder_.write("geflickt.dxf", testing_support::kDrawingToRepair).string();
    const auto result =
        run({"sheets", kRiver + "/Muehlbach_km_0+300.txt", "--drawing", plan, "-o", out("set.dxf"), "--jobs", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("tiefmark: " + plan +
                              ": beim Lesen repariert: 1 Stelle (1 ersetzt); details with "
                              "--verbose\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("beim Lesen", result.err.find("beim Lesen") + 1), std::string::npos)
        << "said once, not by every worker: " << result.err;
}

// A set with a profile that could not be drawn ends 1, its last line naming
// why, also where both streams go to one file.
TEST_F(SheetsCommandTest, ProfileSkippedIsTheLastLineOfTheRun) {
    const std::string missing = out("fehlt.txt");
    const auto result = runIntoOneStream({"sheets", kRiver + "/Muehlbach_km_0+300.txt", missing, "-o", out("set.dxf")});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_TRUE(result.out.ends_with("tiefmark: 1 of 2 profiles drawn, 1 skipped:\n  " + missing + ": not found\n"))
        << result.out;
}

// Ended by a signal while it runs, a run leaves neither its work folder nor
// the profile files made from a model in the temporary folder, and ends as
// the signal ends a program.
TEST_F(SheetsCommandTest, ASignalLeavesNothingInTheTemporaryFolder) {
    const fs::path temporary = folder_.path() / "tmp";
    fs::create_directories(temporary);
    // The run waits reading its drawing from a pipe that no one writes to,
    // its folders made.
    const std::string pipe = out("plan.dxf");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto folders = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temporary))
            names.push_back(entry.path().filename().string().substr(0, entry.path().filename().string().find('-', 9)));
        std::sort(names.begin(), names.end());
        return names;
    };
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t run = testing_support::StartTiefmark(
            {"sheets", kExamples + "/import/Beispielmodell.g01", "--drawing", pipe, "-o", out("set.dxf")}, temporary,
            out("err.txt"));
        ASSERT_TRUE(testing_support::Eventually([&] { return folders().size() == 2; }));
        EXPECT_EQ(folders(), (std::vector<std::string>{"tiefmark-input", "tiefmark-sheets"}));
        ::kill(run, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_TRUE(fs::is_empty(temporary)) << signal;
    }
}

TEST_F(SheetsCommandTest, RefusesBadOptionsAndConfigurations) {
    std::ofstream(folder_.path() / "blatt.ini") << "Projekt = Probe\nFarbe = rot\n";
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--paper", "B5"}, "--paper B5"},
        {{"--paper", "100x80"}, "too small"},
        {{"--config", out("blatt.ini")}, "blatt.ini:2: unknown key \"Farbe\""},
        {{"--length-scale", "333"}, "1:333"},
        {{"--frame", out("fehlt.dxf")}, "fehlt.dxf"},
        {{"--frame", out("leer.dxf")}, "no attribute definition (ATTDEF) in the drawing"},
        {{"--frame", out("rahmen.dxf"), "--paper", "300x80"}, "leaves too little room"},
        {{"--pdf", out("fehlt/set.pdf")}, "set.pdf: its folder"},
    };
    ASSERT_EQ(testing_support::RunProgram(
                  {TIEFMARK_SYSTEM_PYTHON3, "-c", "import ezdxf,sys; ezdxf.new().saveas(sys.argv[1])", out("leer.dxf")},
                  folder_.path())
                  .status,
              0);
    ASSERT_EQ(makeFrame("rahmen.dxf", false), 0);
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"sheets", kRiver + "/Muehlbach_km_0+000.txt", "-o", out("x.dxf")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Before anything is drawn.
    const auto missing = run({"sheets", kRiver, "-o", out("fehlt/set.dxf")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("set.dxf: its folder " + out("fehlt") + " does not exist"), std::string::npos)
        << missing.err;
    EXPECT_EQ(missing.out, "");
}

}  // namespace
