// The cadhost program end to end: a headless script on a real drawing, and
// the exit status and messages of what can go wrong.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/editor/installation.h"
#include "cadhost/registry/registry.h"
#include "test_support.h"

namespace {

using cadtest::Contains;
using cadtest::TempFolder;

// What one run of the program left behind. The status stays -1 unless the process ended by a
// normal exit, so it cannot be mistaken for an exit code.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary, because callers compare whole files byte for byte, line ends included. A file
// that cannot be opened gives an empty string and no error.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes one shell word of any text. Nothing is special to the shell inside single quotes except
// the quote itself, which has to close the word, stand escaped and open it again: a'b becomes
// 'a'\''b'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Runs the program through the shell and waits for its end. The arguments go in unquoted, so
// callers quote each path themselves. Input comes from /dev/null, so a prompt meets the end of
// input instead of waiting for a terminal. Runs in the same folder share one registry, which lets
// a later run see what an earlier one stored, and each run overwrites the output files of the one
// before.
ProgramRun RunCadhost(const TempFolder& folder, const std::string& arguments) {
    std::filesystem::path out = folder.path() / "stdout.txt";
    std::filesystem::path err = folder.path() / "stderr.txt";
    std::string command = Quote(CADHOST_PROGRAM) + " " + arguments + " --registry " +
                          Quote((folder.path() / "registry").string()) + " < /dev/null > " + Quote(out.string()) +
                          " 2> " + Quote(err.string());
    int raw = std::system(command.c_str());
    ProgramRun run;
    // std::system returns a wait status, not the exit code, and WEXITSTATUS means something only
    // if WIFEXITED holds.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

// A drawing whose last entity is a reference to a block of a red line on
// layer "KANTE" and a line by layer.
std::filesystem::path WriteDrawingWithBlockReference(const TempFolder& folder) {
    auto db = cad::Database::createDefault();
    auto layer = std::make_unique<cad::LayerRecord>("KANTE");
    layer->setColorIndex(5);
    // The layer is added before the lines are made because they refer to it by the id that add
    // returns; the moved-from pointer is of no use afterwards.
    cad::ObjectId layerId = db->layers().add(std::move(layer));
    auto block = std::make_unique<cad::BlockRecord>("PROFIL");
    auto red = std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(1, 0, 0));
    red->setLayer(layerId);
    // Colour 1 differs from the layer's 5, so the test can tell a colour kept by the line from one
    // taken over from the layer. The second line sets no colour and has to come out by layer.
    red->setColorIndex(1);
    block->append(std::move(red));
    auto byLayer = std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(0, 2, 0));
    byLayer->setLayer(layerId);
    block->append(std::move(byLayer));
    cad::ObjectId blockId = db->blocks().add(std::move(block));
    // Stands before the reference, so that "last" has something to pass over. It stays untouched
    // as entity 0 of the saved drawing, and the exploded lines follow at 1 and 2.
    db->modelSpace().append(std::make_unique<cad::Line>(cad::Point3d(-5, -5, 0), cad::Point3d(-6, -6, 0)));
    db->modelSpace().append(std::make_unique<cad::BlockReference>(cad::Point3d(10, 20, 0), blockId));
    std::filesystem::path file = folder.path() / "input.dxf";
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // path, so a failed save is only recorded here.
    EXPECT_TRUE(db->saveDxf(file).ok());
    return file;
}

TEST(CadhostProgram, HeadlessScriptOpensLoadsRunsExplodesAndSaves) {
    TempFolder folder;
    std::filesystem::path input = WriteDrawingWithBlockReference(folder);
    // The order of the script matters: TESTHELLO exists only once APPLOAD has loaded the module,
    // and _L is the answer to the selection prompt of EXPLODE.
    std::filesystem::path script =
        folder.write("run.scr", std::string("; load the module, greet, explode the block reference\n"
                                            "APPLOAD \"") +
                                    TEST_MODULE + "\"\nTESTHELLO Welt\n_.EXPLODE _L\n");
    std::filesystem::path output = folder.path() / "output.dxf";
    // Taken before the run, so that the comparison below shows whether the program wrote to its
    // input.
    std::string before = ReadAll(input);

    ProgramRun run = RunCadhost(folder, Quote(input.string()) + " --headless --script " + Quote(script.string()) +
                                            " --save " + Quote(output.string()));
    // Stops the test here on failure, since everything below reads what a successful run has
    // printed and saved.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "** Testmodul geladen")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Hallo Welt, CMDECHO=1"));
    EXPECT_TRUE(Contains(run.out, "Objekte wählen: _L"));
    EXPECT_TRUE(Contains(run.out, "** Testmodul entladen **")) << "modules are unloaded at the end";
    EXPECT_EQ(ReadAll(input), before) << "the opened drawing is not written";

    auto saved = cad::Database::readDxf(output);
    ASSERT_TRUE(saved.ok()) << saved.error().describe();
    cad::Database& db = *saved.value();
    std::vector<cad::Entity*> entities = db.modelSpace().entities();
    // One untouched line and the two lines of the block; the reference itself is gone.
    ASSERT_EQ(entities.size(), 3u);
    cad::ObjectId layer = db.layers().lookup("KANTE");
    auto* first = dynamic_cast<cad::Line*>(entities[1]);
    auto* second = dynamic_cast<cad::Line*>(entities[2]);
    ASSERT_TRUE(first && second) << "the block reference was replaced by its lines";
    EXPECT_EQ(first->layerId(), layer);
    EXPECT_EQ(first->colorIndex(), 1);
    EXPECT_EQ(second->layerId(), layer);
    EXPECT_EQ(second->colorIndex(), cad::kColorByLayer);
    // The block was inserted at (10,20): the red line's start x is 0 + 10, and the other line's
    // end y is 2 + 20.
    EXPECT_DOUBLE_EQ(first->startPoint().x, 10.0);
    EXPECT_DOUBLE_EQ(second->endPoint().y, 22.0);

    // The first start wrote the installation key where registrars look.
    cad::Registry registry(folder.path() / "registry");
    EXPECT_TRUE(registry.openKey(cad::Hive::LocalMachine, cad::InstallationKeyPath())) << registry.message();
}

// Each row is one way to fail, with the exit status and a part of the message: 1 when a drawing or
// a script step fails, 2 when the options do not go together. All rows share one output path,
// which must not exist after any of them.
TEST(CadhostProgram, FailuresEndNonZeroWithAMessageAndTouchNothing) {
    TempFolder folder;
    std::filesystem::path bad = folder.write("bad.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n");
    std::filesystem::path script = folder.write("ok.scr", "SETVAR FILEDIA 0\n");
    std::filesystem::path output = folder.path() / "never.dxf";
    // A failing step, then a save that must never run.
    auto scriptWith = [&](const char* name, const std::string& steps) {
        const std::string thenSave = "\nSAVEAS \"" + output.string() + "\"\n";
        // The scripts are written while the table is built, before the first run. Two rows write
        // load.scr, which works only because both give it the same text; rows with different steps
        // need different names.
        return "--headless --script " + Quote(folder.write(name, steps + thenSave).string());
    };
    const std::string loadTestModule = std::string("APPLOAD \"") + TEST_MODULE + "\"\n";
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {Quote(bad.string()) + " --headless --script " + Quote(script.string()), 1,
         "cadhost: Zeichnung nicht geöffnet: " + bad.string() + ":"},
        {"--headless --script " + Quote((folder.path() / "none.scr").string()), 1,
         "none.scr: Datei oder Ordner nicht vorhanden"},
        {scriptWith("load.scr", "APPLOAD missing/None.arx") + " --save " + Quote(output.string()), 1,
         "load.scr:1: Anwendung nicht geladen: missing/None.arx: "},
        {scriptWith("load.scr", "APPLOAD missing/None.arx") + " --save " + Quote(output.string()), 1,
         "; das Skript endet hier; die Zeichnung wurde nicht gespeichert"},
        {scriptWith("save.scr", "SAVEAS \"" + (folder.path() / "nonexist" / "x.dxf").string() + "\""), 1,
         "save.scr:1: Pfad nicht gefunden: \"" + (folder.path() / "nonexist").string() + "\"; das Skript endet hier"},
        {scriptWith("unknown.scr", "FROBNICATE"), 1, "unknown.scr:1: Unbekannter Befehl \"FROBNICATE\"."},
        {scriptWith("point.scr", loadTestModule + "TESTPLACE eins,zwei"), 1,
         "point.scr:2: Punkt erforderlich (x,y oder x,y,z): \"eins,zwei\" in "},
        {"--script " + Quote(script.string()), 2, "--script und --save gehen nur mit --headless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = RunCadhost(folder, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

#if CADHOST_PLOTS
// What poppler reads of a plot (tests/gfx/read_plot.py): pages and strokes in
// millimetres.
nlohmann::json ReadPlot(const TempFolder& folder, const std::filesystem::path& pdf) {
    // Each call overwrites plot.json; that does no harm, because the parsed value is returned and
    // the file is not read again.
    const std::filesystem::path json = folder.path() / "plot.json";
    const std::string command = Quote(TIEFMARK_SYSTEM_PYTHON3) + " " TIEFMARK_SOURCE_DIR "/tests/gfx/read_plot.py " +
                                Quote(pdf.string()) + " > " + Quote(json.string());
    // If the reader fails the test goes on to the parse, which throws on empty text; the
    // expectation names the PDF before that happens.
    EXPECT_EQ(std::system(command.c_str()), 0) << pdf;
    return nlohmann::json::parse(ReadAll(json));
}

// Returns the first stroke of that colour, or null if there is none, which the tests also use to
// show that something was not plotted. The pointer leads into the page, so the page has to outlive
// it.
const nlohmann::json* StrokeOfColour(const nlohmann::json& page, const char* colour) {
    for (const nlohmann::json& stroke : page["strokes"])
        if (stroke["colour"] == colour) return &stroke;
    return nullptr;
}

// Measures from the first point to the second only, which is the whole length for the straight
// lines plotted here but not for a stroke of more points.
double StrokeLength(const nlohmann::json& stroke) {
    const nlohmann::json& p = stroke["points"];
    return std::hypot(p[1][0].get<double>() - p[0][0].get<double>(), p[1][1].get<double>() - p[0][1].get<double>());
}

// PLOT from a script: a window of model space to scale, clipped to the
// window, and a layout fitted onto smaller paper in black.
TEST(CadhostProgram, PlotsAWindowToScaleAndALayoutFittedFromAScript) {
    TempFolder folder;
    auto db = cad::Database::createDefault();
    auto layer = std::make_unique<cad::LayerRecord>("Profil");
    layer->setColorIndex(1);
    // Lineweights count in hundredths of a millimetre: 50 has to come back as a stroke 0.5 wide.
    layer->setLineweight(50);
    const cad::ObjectId profile = db->layers().add(std::move(layer));
    // Has no colour of its own, so finding it in red also shows that the plot resolves the layer's
    // colour.
    auto line = std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{10, 0, 0});
    line->setLayer(profile);
    db->modelSpace().append(std::move(line));
    auto outside = std::make_unique<cad::Line>(cad::Point3d{0, 30, 0}, cad::Point3d{10, 30, 0});
    // At y = 30 it lies beyond the window's upper edge at 5. Its own green makes it easy to look
    // for in the plot.
    outside->setColorIndex(3);
    db->modelSpace().append(std::move(outside));
    auto sheet = cad::AddLayout(*db, "Blatt 1", 420, 297);
    ASSERT_TRUE(sheet) << sheet.error().describe();
    auto border = std::make_unique<cad::Line>(cad::Point3d{20, 10, 0}, cad::Point3d{410, 10, 0});
    // Would plot as #0000ff in colour; the layout is plotted in black, so that colour must be
    // missing and #000000 present.
    border->setColorIndex(5);
    db->get<cad::BlockRecord>(sheet.value().blockId)->append(std::move(border));
    const std::filesystem::path input = folder.path() / "plan.dxf";
    ASSERT_TRUE(db->saveDxf(input).ok());
    const std::filesystem::path window = folder.path() / "fenster.pdf", layout = folder.path() / "blatt.pdf";
    // The window is 20 by 10 units, which at 1:100 makes 200 by 100 mm and fits on A4 across.
    const std::filesystem::path script =
        folder.write("plot.scr", "PLOT Fenster -5,-5 15,5 A4 Quer 1:100 Nein \"" + window.string() + "\"" +
                                     "\nPLOT Layout \"Blatt 1\" A4 Quer Einpassen Ja \"" + layout.string() + "\"\n");

    ProgramRun run = RunCadhost(folder, Quote(input.string()) + " --headless --script " + Quote(script.string()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "1 Seite 297 x 210 mm, Ma\xC3\x9Fstab 1:100.")) << run.out;

    // 10 m at 1:100 (a drawing unit is a metre): 100 mm, 0.50 mm wide.
    const nlohmann::json page = ReadPlot(folder, window)["pages"][0];
    EXPECT_NEAR(page["width"].get<double>(), 297, 0.1);
    EXPECT_NEAR(page["height"].get<double>(), 210, 0.1);
    const nlohmann::json* red = StrokeOfColour(page, "#ff0000");
    ASSERT_TRUE(red) << page.dump();
    EXPECT_NEAR(StrokeLength(*red), 100.0, 0.05);
    EXPECT_NEAR((*red)["width"].get<double>(), 0.5, 0.005);
    EXPECT_FALSE(StrokeOfColour(page, "#00ff00")) << "outside the window";

    // The A3 sheet on A4: 297/420 of its size, in black.
    const nlohmann::json fitted = ReadPlot(folder, layout)["pages"][0];
    EXPECT_NEAR(fitted["width"].get<double>(), 297, 0.1);
    const nlohmann::json* black = StrokeOfColour(fitted, "#000000");
    ASSERT_TRUE(black) << fitted.dump();
    // The border runs from x = 20 to 410, which is 390 mm on the sheet and about 275.79 mm on the
    // smaller paper. Fitting by height, 210/297, would give about 275.76, which the tolerance also
    // admits.
    EXPECT_NEAR(StrokeLength(*black), 390.0 * 297 / 420, 0.05);
    EXPECT_FALSE(StrokeOfColour(fitted, "#0000ff")) << "monochrome";
}
#endif

TEST(CadhostProgram, AuditPrintsWhatReadingRepairedAndSaysSoByItsExitStatus) {
    TempFolder folder;
    // Two layer records share the name Fluss. The second one, with handle 12, is the one renamed,
    // and the expected report names it by that handle.
    const auto repaired =
        folder.write("repariert.dxf",
                     "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n10\n2\n0\n0\n"
                     "LAYER\n5\n11\n2\nFluss\n0\nLAYER\n5\n12\n2\nFluss\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n");
    const auto clean = folder.path() / "sauber.dxf";
    ASSERT_TRUE(cad::Database::createDefault()->saveDxf(clean).ok());
    // The value nan stands on the eighth line of the text, hence the :8: in the expected message.
    const auto broken = folder.write("kaputt.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnan\n");
    struct Case {
        std::filesystem::path file;
        int status;
        std::string out;
        std::string err;
    };
    // The exit status tells the three outcomes apart: 0 for nothing repaired, 1 for a drawing that
    // was read with repairs, 2 for one that could not be read.
    const Case cases[] = {
        {repaired, 1,
         repaired.string() + ": beim Lesen repariert: 1 Stelle (1 umbenannt)\n"
                             "  12 LAYER: Name \"Fluss\" doppelt, umbenannt in \"Fluss$1\"\n",
         ""},
        {clean, 0, clean.string() + ": beim Lesen nichts repariert\n", ""},
        {broken, 2, "",
         "cadhost: Zeichnung nicht geöffnet: " + broken.string() +
             ":8: Gruppe 10: reelle Zahl erwartet, gefunden \"nan\"\n"},
        {folder.path() / "fehlt.dxf", 2, "", "kann nicht zum Lesen geöffnet werden: Datei oder Ordner nicht vorhanden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        ProgramRun run = RunCadhost(folder, "--audit " + Quote(c.file.string()));
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // Standard output is compared whole, so one extra line fails the row. The error text is
        // only searched for, since the row for the missing file gives just the end of its message.
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
    }
}

// The program's help and its usage errors are German, as everything the host
// says.
TEST(CadhostProgram, HelpAndUsageErrorsAreGerman) {
    TempFolder folder;
    ProgramRun run = RunCadhost(folder, "--help");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* heading : {"Aufruf: ", "\nArgumente:\n", "\nOptionen:\n", "--audit TEXT"})
        EXPECT_TRUE(Contains(run.out, heading)) << heading << "\n" << run.out;
    // "Optionen" does not contain "Options", so this finds only an English heading left in the
    // help.
    EXPECT_FALSE(Contains(run.out, "Options")) << run.out;
    run = RunCadhost(folder, "--frob");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "cadhost: unerwartetes Argument: --frob\nMehr mit \"cadhost --help\".\n");
}

TEST(CadhostProgram, BadRegistryFileIsReportedAndKept) {
    TempFolder folder;
    // This is the folder that RunCadhost passes as --registry, so the hive file has to lie in it
    // before the program starts.
    std::filesystem::create_directories(folder.path() / "registry");
    // The value name on the fourth line lacks its closing quote, which is why both reports must
    // point at :4:.
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"broken\r\n";
    std::filesystem::path hive = folder.write("registry/HKEY_CURRENT_USER.reg", text);
    std::filesystem::path script = folder.write("ok.scr", "SETVAR FILEDIA 0\n");
    ProgramRun run = RunCadhost(folder, "--headless --script " + Quote(script.string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, hive.string() + ":4: ")) << run.out;
    EXPECT_TRUE(Contains(run.err, hive.string() + ":4: ")) << "the reason, where the exit is told: " << run.err;
    // Compared byte for byte, carriage returns included: a file that could not be read must not be
    // replaced by a newly written one.
    EXPECT_EQ(ReadAll(hive), text);
}

#ifdef VELTRUP_PROGRAM
// The registrar registers the module next to it with this host, and the
// host's next start loads it from there.
TEST(CadhostProgram, LoadsTheModuleTheRegistrarRegistered) {
    TempFolder folder;
    std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(VELTRUP_PROGRAM, bin / "Veltrup");
    std::filesystem::copy_file(VELTRUP_CONFIGURATION, bin / "Kaltor.ini");
    // The registrar looks for the module beside itself, so the test module is copied into the same
    // folder under this name.
    std::filesystem::copy_file(TEST_MODULE, bin / "CHVTRinnwerk.arx");
    std::string registry = Quote((folder.path() / "registry").string());

    // Has to come before the registrar, which registers the module with an installation already
    // entered in the registry.
    ProgramRun installed = RunCadhost(folder, "--register-installation");
    ASSERT_EQ(installed.status, 0) << installed.err;
    // The registrar gets the registry folder through the environment, the host through --registry.
    // Both must name the same folder, or the host would not see the entry.
    std::string registrar =
        "CADHOST_REGISTRY=" + registry + " " + Quote((bin / "Veltrup").string()) + " D > /dev/null 2>&1";
    ASSERT_EQ(std::system(registrar.c_str()), 0);

    // Contains no APPLOAD, so TESTHELLO is known only if the start itself loaded the registered
    // module.
    std::filesystem::path script = folder.write("hello.scr", "TESTHELLO Welt\n");
    ProgramRun run = RunCadhost(folder, "--headless --script " + Quote(script.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "** Testmodul geladen")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Hallo Welt"));
}
#endif

}  // namespace
