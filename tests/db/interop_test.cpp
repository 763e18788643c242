// The drawing database with independent DXF tools: drawings made by ezdxf
// are read, added to and saved; ezdxf must find everything they held and
// everything added, and its audit must find nothing to repair. Saved as
// read, a drawing must hold every group of the file. LibreCAD renders a
// drawing the host wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"

namespace cad {
namespace {

// Input drawings, saved drawings and the check script go under the build directory. The tests use
// different file name prefixes in it, so one test does not overwrite another's files; keep that
// when adding a test.
const std::filesystem::path kWork = std::filesystem::path(TIEFMARK_BINARY_DIR) / "db_interop_test_files";

// Single quotes make the shell take the path as one word, spaces included. The path itself must
// hold no single quote.
std::string Quote(const std::filesystem::path& p) { return '\'' + p.string() + '\''; }

// Runs a command, gives its exit status and output.
int RunCommand(const std::string& command, std::string& output) {
    // Error output is folded into the same string, so a Python traceback shows up in the message
    // of the failed check.
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    // Reads to the end of the output before the pipe is closed. Each piece is appended with its
    // length, since the buffer is not null-terminated.
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    // This is the wait status, not the plain exit code: on Linux a script that exits with 1 gives
    // 256. Callers therefore only compare it with 0.
    return pclose(pipe);
}

// Fixture for all tests here. Its helpers run the Python scripts and report failures as gtest
// expectations, so a helper that fails marks the test as failed but does not stop it.
class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string out;
        // Importing ezdxf is the real probe: a Python without the module skips too. Skipping in
        // SetUp keeps the test body from running, which also holds for the LibreCAD test.
        if (std::string(DB_PYTHON3).empty() || RunCommand(std::string(DB_PYTHON3) + " -c 'import ezdxf'", out) != 0)
            GTEST_SKIP() << "python3 with ezdxf is not installed";
        // An existing directory is no error. It must exist before the tests write, because opening
        // a file for writing does not create its directory.
        std::filesystem::create_directories(kWork);
    }

    // The arguments go to the shell as they are, so callers quote paths themselves.
    std::string python(const std::string& script, const std::string& args) {
        std::string out;
        const int status = RunCommand(
            std::string(DB_PYTHON3) + " " + Quote(std::filesystem::path(DB_SCRIPTS) / script) + " " + args, out);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a string. The output is returned even after a
        // failure.
        EXPECT_EQ(status, 0) << script << " " << args << "\n" << out;
        return out;
    }

    // Saved as it was read, the drawing holds every group of the file.
    void expectSameGroups(const std::filesystem::path& in) {
        // Reads its own copy from the file, so what a test adds to another Database of the same
        // drawing has no part in the comparison.
        auto read = Database::readDxf(in);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        const std::filesystem::path out = kWork / ("as_read_" + in.filename().string());
        ASSERT_TRUE(read.value()->saveDxf(out).ok());
        const std::string compared = python("compare_groups.py", Quote(in) + " " + Quote(out));
        // The leading space matters: without it "10 differences" would also match.
        EXPECT_NE(compared.find(" 0 differences"), std::string::npos) << compared;
    }

    // The verdict comes from the text of the audit alone; the exit status is not looked at.
    void expectAuditClean(const std::filesystem::path& file) {
        std::string out;
        RunCommand(std::string(DB_PYTHON3) + " -m ezdxf audit " + Quote(file), out);
        EXPECT_NE(out.find("No errors found."), std::string::npos) << file << "\n" << out;
    }
};

// What a session adds to a user's drawing, as the profile command does.
void AddProfileLikeContent(Database& db) {
    // Each record is filled first and then moved into its table, which gives back the id that
    // later entities refer to. The pointer is empty after the move, so changes have to come before
    // it.
    auto layer = std::make_unique<LayerRecord>("CHVT_Profil");
    layer->setColorIndex(1);
    // The linetype has to be loaded into this drawing before the lookup in the next line can give
    // its id to the layer.
    ASSERT_TRUE(db.loadLinetype(DefaultLinetypeFile(), "DASHED2"));
    layer->setLinetype(db.linetypes().lookup("DASHED2"));
    const ObjectId layerId = db.layers().add(std::move(layer));
    // A failed ASSERT leaves only this function; the calling test goes on with a drawing that has
    // only part of the content.
    ASSERT_FALSE(layerId.isNull());
    db.setLtscale(0.015);
    auto style = std::make_unique<TextStyleRecord>("CHVT_Beschriftung");
    style->setFontFile("arial.ttf");
    style->setWidthFactor(0.9);
    const ObjectId styleId = db.textStyles().add(std::move(style));

    auto block = std::make_unique<BlockRecord>("CHVT_Block");
    auto pline = std::make_unique<Polyline>();
    pline->addVertex(Point2d(0, 0));
    pline->addVertex(Point2d(10, 2));
    pline->addVertex(Point2d(20, 1));
    pline->setLayer(layerId);
    block->append(std::move(pline));
    auto text = std::make_unique<Text>();
    text->setTextString("VE 243");
    text->setTextStyle(styleId);
    text->setHeight(0.25);
    text->setHorizontalMode(Text::Right);
    // Position and alignment point are set alike. For text that is not left-aligned, DXF takes the
    // alignment point as the anchor.
    text->setPosition(Point3d(5, 5, 0));
    text->setAlignmentPoint(Point3d(5, 5, 0));
    text->setLayer(layerId);
    block->append(std::move(text));
    // The corners of a DXF solid run crosswise, not around the edge: (0,0), (1,0), (0,1), (1,1)
    // fills a square, while going around would give a bow tie.
    block->append(std::make_unique<Solid>(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(1, 1, 0)));
    const ObjectId blockId = db.blocks().add(std::move(block));
    // This reference only serves to be exploded: its parts go into model space as entities of
    // their own, the reference itself does not. They supply the LWPOLYLINE, TEXT and SOLID that
    // kCheckAdded looks for.
    BlockReference ref(Point3d(100, 50, 0), blockId);
    for (auto& part : ref.explode()) db.modelSpace().append(std::move(part));
    // The same block once more, this time left whole, so that the saved drawing also holds an
    // INSERT.
    db.modelSpace().append(std::make_unique<BlockReference>(Point3d(0, 100, 0), blockId));
    db.modelSpace().append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(30, 0, 0)));

    Dictionary& root = db.namedObjectsDictionary();
    // A drawing may already hold this dictionary; it is created only when missing, so that
    // existing entries in it stay.
    if (root.getAt("CHVT_Applications").isNull()) root.setAt("CHVT_Applications", std::make_unique<Dictionary>());
    // The order of the values counts, as kCheckAdded compares them by position. Group 330 holds
    // the layer's id, which the script follows as a handle back to the layer's name.
    root.getAt<Dictionary>("CHVT_Applications")
        ->setAt("CHVT_Profiles_General",
                std::make_unique<Xrecord>(TypedValues{{1, "Version_1.0"}, {90, 7}, {330, layerId}, {40, 0.35}}));
}

// Counterpart of AddProfileLikeContent: names, colour, scale and record values must be changed in
// both together. A failed assert ends Python with a non-zero status, which the calling test
// checks. The right alignment set there is read here as halign 2.
const char* kCheckAdded = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
layer = doc.layers.get("CHVT_Profil")
assert layer.dxf.color == 1 and layer.dxf.linetype == "DASHED2", layer.dxf.all_existing_dxf_attribs()
assert abs(doc.header["$LTSCALE"] - 0.015) < 1e-12
assert doc.styles.get("CHVT_Beschriftung").dxf.font == "arial.ttf"
assert "CHVT_Block" in doc.blocks
kinds = [e.dxftype() for e in doc.modelspace()]
for kind in ("LWPOLYLINE", "TEXT", "SOLID", "INSERT", "LINE"):
    assert kind in kinds, (kind, kinds)
texts = [e for e in doc.modelspace().query("TEXT") if e.dxf.text == "VE 243"]
assert texts and texts[0].dxf.layer == "CHVT_Profil" and texts[0].dxf.halign == 2
xr = doc.rootdict["CHVT_Applications"]["CHVT_Profiles_General"]
items = [(t.code, t.value) for t in xr.tags]
assert items[:2] == [(1, "Version_1.0"), (90, 7)] and items[3] == (40, 0.35), items
assert doc.entitydb[items[2][1]].dxf.name == "CHVT_Profil"
print("ok")
)";

TEST_F(Interop, UserDrawingsKeepEverythingAndShowWhatWasAdded) {
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python runs it.
    std::ofstream(kWork / "check_added.py") << kCheckAdded;
    for (const char* version : {"R12", "R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const std::filesystem::path in = kWork / (std::string("user_") + version + ".dxf");
        const std::filesystem::path out = kWork / (std::string("saved_") + version + ".dxf");
        python("make_drawing.py", Quote(in) + " " + version);

        auto read = Database::readDxf(in);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        // A reference into the object that read owns. It stays valid to the end of the loop body,
        // where the drawing is written once more for the last comparison.
        Database& db = *read.value();
        AddProfileLikeContent(db);
        const Result<void> saved = db.saveDxf(out);
        ASSERT_TRUE(saved.ok()) << saved.error().describe();

        expectAuditClean(out);
        // The saved drawing holds more than the input by now, so this comparison has to pass in
        // spite of the additions; those are checked by the script below.
        const std::string compared = python("compare_drawings.py", Quote(in) + " " + Quote(out));
        EXPECT_NE(compared.find(" 0 differences"), std::string::npos) << compared;
        if (std::string(version) != "R12") expectSameGroups(in);
        std::string checked;
        EXPECT_EQ(
            RunCommand(std::string(DB_PYTHON3) + " " + Quote(kWork / "check_added.py") + " " + Quote(out), checked), 0)
            << checked;

        // Read back by the host itself, saving again changes nothing.
        auto again = Database::readDxf(out);
        ASSERT_TRUE(again.ok()) << again.error().describe();
        // Compares the text of the drawing in memory with that of the drawing read back, so a
        // value that changes on its way through the file shows up here.
        EXPECT_EQ(again.value()->writeDxfText(), db.writeDxfText());
    }
}

TEST_F(Interop, StylesAndLayoutsOfEveryVersionKeepEveryGroup) {
    // Dimension, multi-leader and table styles, visual styles, materials and
    // page layouts: kept without being modelled, group for group.
    for (const char* version : {"R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
        SCOPED_TRACE(version);
        const std::filesystem::path in = kWork / (std::string("styles_") + version + ".dxf");
        python("make_styles_drawing.py", Quote(in) + " " + version);
        // Done before anything is added, since this check is for a drawing saved just as it was
        // read.
        expectSameGroups(in);

        auto read = Database::readDxf(in);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        AddProfileLikeContent(*read.value());
        const std::filesystem::path out = kWork / (std::string("styles_saved_") + version + ".dxf");
        ASSERT_TRUE(read.value()->saveDxf(out).ok());
        expectAuditClean(out);
        const std::string compared = python("compare_drawings.py", Quote(in) + " " + Quote(out));
        EXPECT_NE(compared.find(" 0 differences"), std::string::npos) << compared;
    }
}

// Drawings with references to what does not exist, as ezdxf's auditor finds
// them: reading reports each repair with the object's handle, and the
// drawing saved needs none, neither in the host nor in ezdxf's audit.
TEST_F(Interop, DamagedDrawingsAreRepairedAndSayHow) {
    for (const char* version : {"R12", "R2000", "R2010", "R2018"}) {
        SCOPED_TRACE(version);
        const std::filesystem::path in = kWork / (std::string("damaged_") + version + ".dxf");
        std::string printed = python("make_damaged_drawing.py", Quote(in) + " " + version);
        std::map<std::string, std::string> handle;
        std::istringstream words(printed);
        for (std::string word; words >> word;) {
            // {"line": "8B", ...}: the names and handles between the quotes.
            std::erase_if(word, [](char c) { return c == '{' || c == '}' || c == ',' || c == '"'; });
            // For {"line": "8B", the first word is stripped to line: and ends in a colon, so it is
            // the name line; the next word "8B", is stripped to 8B and stored under it. Names and
            // values must therefore contain no spaces.
            if (word.ends_with(':')) {
                const std::string name = word.substr(0, word.size() - 1);
                words >> word;
                std::erase_if(word, [](char c) { return c == '}' || c == ',' || c == '"'; });
                handle[name] = word;
            }
        }
        // Looking up a missing name gives an empty string. Without a handle for the line the
        // output was not understood, and the expectations below would be meaningless.
        ASSERT_FALSE(handle["line"].empty()) << printed;

        auto read = Database::readDxf(in);
        ASSERT_TRUE(read.ok()) << read.error().describe();
        std::vector<std::string> report;
        for (const Repair& r : read.value()->repairs()) report.push_back(r.describe());
        // These are the reader's messages word for word, in German. The last two have no handle in
        // front, as they tell of a layer and a block created during reading, which the script's
        // output does not name.
        std::vector<std::string> expected = {
            handle["line"] + " LINE: Linientyp \"STRICH\" fehlt, durch VonLayer ersetzt",
            handle["text"] + " TEXT: Textstil \"Schrift\" fehlt, durch \"Standard\" ersetzt",
            handle["circle"] + " CIRCLE: Linientyp \"PUNKT\" fehlt, durch VonLayer ersetzt",
            "LAYER: Layer \"Ufer\" fehlte, angelegt",
            "BLOCK_RECORD: Block \"Marke\" fehlte, leer angelegt",
        };
        // Damage the script names no handle for is not expected. Five repairs are expected at
        // least, eight with the MTEXT group, nine with the material as well.
        if (!handle["mtext"].empty())
            expected.insert(
                expected.end(),
                {handle["mtext"] + " MTEXT: Textstil \"Schrift\" fehlt, durch \"Standard\" ersetzt",
                 handle["dimension"] + " DIMENSION: Bemaßungsstil \"Querprofil\" fehlt, durch \"Standard\" ersetzt",
                 handle["layer"] + " LAYER: Plotstil FFFF1 fehlt, Verweis entfernt"});
        if (!handle["material"].empty())
            expected.push_back(handle["material"] + " CIRCLE: Material FFFF0 fehlt, Verweis entfernt");
        for (const std::string& line : expected)
            EXPECT_TRUE(std::any_of(report.begin(), report.end(), [&](const std::string& r) {
                // Only the end is compared, which leaves open what a message has in front of the
                // expected text.
                return r.ends_with(line);
            })) << line;
        // Together with the search above this also catches repairs nobody expected, such as a
        // sound reference being replaced.
        EXPECT_EQ(report.size(), expected.size());

        const std::filesystem::path out = kWork / (std::string("damaged_saved_") + version + ".dxf");
        ASSERT_TRUE(read.value()->saveDxf(out).ok());
        expectAuditClean(out);
        auto again = Database::readDxf(out);
        ASSERT_TRUE(again.ok()) << again.error().describe();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(again.value()->repairs().empty()) << again.value()->repairs().front().describe();
    }
}

TEST_F(Interop, ExampleDrawingsKeepEverything) {
    const std::filesystem::path examples = std::filesystem::path(TIEFMARK_SOURCE_DIR) / "examples" / "drawings";
    if (!std::filesystem::exists(examples)) GTEST_SKIP() << "no example drawings";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        // The comparison is case-sensitive: a file ending in .DXF is passed over.
        if (entry.path().extension() != ".dxf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        expectSameGroups(entry.path());
        auto read = Database::readDxf(entry.path());
        // Ends the whole test, so drawings after an unreadable one are not looked at in that run.
        ASSERT_TRUE(read.ok()) << read.error().describe();
        AddProfileLikeContent(*read.value());
        const std::filesystem::path out = kWork / ("example_" + entry.path().filename().string());
        ASSERT_TRUE(read.value()->saveDxf(out).ok());
        expectAuditClean(out);
        const std::string compared = python("compare_drawings.py", Quote(entry.path()) + " " + Quote(out));
        EXPECT_NE(compared.find(" 0 differences"), std::string::npos) << compared;
    }
    // A directory that exists but holds no .dxf file fails here instead of passing without having
    // checked anything.
    EXPECT_GT(seen, 0);
}

TEST_F(Interop, DefaultDrawingPassesTheAudit) {
    auto db = Database::createDefault();
    const std::filesystem::path empty = kWork / "default.dxf";
    ASSERT_TRUE(db->saveDxf(empty).ok());
    expectAuditClean(empty);
    // The same database goes on after its first save, so this also covers adding to a drawing that
    // was already saved.
    AddProfileLikeContent(*db);
    const std::filesystem::path filled = kWork / "default_filled.dxf";
    ASSERT_TRUE(db->saveDxf(filled).ok());
    expectAuditClean(filled);
}

TEST_F(Interop, LibreCadRendersAWrittenDrawing) {
    if (std::string(DB_LIBRECAD).empty()) GTEST_SKIP() << "LibreCAD is not installed";
    auto db = Database::createDefault();
    AddProfileLikeContent(*db);
    const std::filesystem::path dxf = kWork / "render.dxf";
    const std::filesystem::path pdf = kWork / "render.pdf";
    // A PDF left from an earlier run would satisfy the existence check below even if LibreCAD
    // wrote nothing.
    std::filesystem::remove(pdf);
    ASSERT_TRUE(db->saveDxf(dxf).ok());
    // Receives LibreCAD's output for the failure messages. The exit status is ignored, and the PDF
    // is the proof of success. The offscreen platform lets Qt run without a display.
    std::string out;
    // dxf2pdf writes NAME.pdf beside NAME.dxf; -a fits the drawing to the page.
    RunCommand("QT_QPA_PLATFORM=offscreen " + std::string(DB_LIBRECAD) + " dxf2pdf -a " + Quote(dxf), out);
    ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // file begins.
    EXPECT_EQ(content.str().rfind("%PDF", 0), 0u);
    // An empty page is a few hundred bytes of PDF; drawn lines add more.
    auto emptyDb = Database::createDefault();
    const std::filesystem::path emptyDxf = kWork / "render_empty.dxf";
    const std::filesystem::path emptyPdf = kWork / "render_empty.pdf";
    std::filesystem::remove(emptyPdf);
    ASSERT_TRUE(emptyDb->saveDxf(emptyDxf).ok());
    RunCommand("QT_QPA_PLATFORM=offscreen " + std::string(DB_LIBRECAD) + " dxf2pdf -a " + Quote(emptyDxf), out);
    ASSERT_TRUE(std::filesystem::exists(emptyPdf)) << out;
    // The empty drawing goes through the same command and gives the measure, so no fixed size has
    // to be assumed.
    EXPECT_GT(std::filesystem::file_size(pdf), std::filesystem::file_size(emptyPdf));
}

// Sheets: paper space layouts at their paper sizes with a viewport onto
// model space each; ezdxf reads them back with their scales and centres, and
// the host reads what it wrote.
TEST_F(Interop, LayoutsAndViewportsReadBackAsWritten) {
    auto db = Database::createDefault();
    db->modelSpace().append(std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{50, 10, 0}));
    // Paper sizes and the scale in paper units per model unit. The third sheet is much higher than
    // wide, so swapped sides would show.
    struct Sheet {
        const char* name;
        double width, height, scale;
    } sheets[] = {{"Blatt 1", 420, 297, 10.0}, {"Blatt 2", 594, 420, 5.0}, {"Blatt 3", 297, 1500, 2.0}};
    for (const Sheet& sheet : sheets) {
        auto layout = AddLayout(*db, sheet.name, sheet.width, sheet.height);
        ASSERT_TRUE(layout) << layout.error().describe();
        auto* block = db->get<BlockRecord>(layout.value().blockId);
        // Appended before the viewport; the check at the end relies on this order when it takes
        // entity 1 as the viewport.
        block->append(std::make_unique<Line>(Point3d{20, 5, 0}, Point3d{sheet.width - 5, 5, 0}));
        ViewportData view;
        // Centred with a margin of 20 on each side: a sheet of 420 by 297 gets a viewport of 380
        // by 257 around (210, 148.5).
        view.centre = {sheet.width / 2, sheet.height / 2, 0};
        view.width = sheet.width - 40;
        view.height = sheet.height - 40;
        view.viewCentre = {25, 5};
        // The scale is not stored directly but follows from the two heights: for the first sheet
        // 257 / 10 = 25.7 model units are shown on 257 of paper, which gives scale 10 again.
        view.viewHeight = view.height / sheet.scale;
        block->append(MakeViewport(view));
    }
    // Differs from "Blatt 2" only in case, so names must be compared without regard to it.
    EXPECT_FALSE(AddLayout(*db, "blatt 2", 420, 297)) << "a taken name";
    EXPECT_FALSE(AddLayout(*db, "Blatt 4", 0, 297)) << "no paper";

    const auto file = kWork / "layouts.dxf";
    ASSERT_TRUE(db->saveDxf(file));
    expectAuditClean(file);
    // Compared as a whole, so the order of the sheets counts too, and a sheet left behind by one
    // of the refused calls would show. The two entities are the line and the viewport.
    const std::string listed = python("list_layouts.py", Quote(file));
    EXPECT_EQ(listed,
              "Blatt 1 420 297 entities 2 viewport 210 148.5 380 257 scale 10 centre 25 5\n"
              "Blatt 2 594 420 entities 2 viewport 297 210 554 380 scale 5 centre 25 5\n"
              "Blatt 3 297 1500 entities 2 viewport 148.5 750 257 1460 scale 2 centre 25 5\n");

    auto read = Database::readDxf(file);
    ASSERT_TRUE(read) << read.error().describe();
    const std::vector<LayoutInfo> layouts = Layouts(*read.value());
    // The model layout comes first and the three sheets follow in the order they were added, hence
    // the offset of one in the loop.
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_TRUE(layouts[0].isModel());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layouts[i + 1].name, sheets[i].name);
        EXPECT_DOUBLE_EQ(layouts[i + 1].paperWidth, sheets[i].width);
        EXPECT_DOUBLE_EQ(layouts[i + 1].paperHeight, sheets[i].height);
        const auto* block = read.value()->get<BlockRecord>(layouts[i + 1].blockId);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->entities().size(), 2u) << "the sheet's entities are kept";
        // The result may be empty when the entity is not a viewport, so it is checked before its
        // scale is read.
        const auto viewport = ReadViewport(*block->entities()[1]);
        ASSERT_TRUE(viewport);
        EXPECT_DOUBLE_EQ(viewport->scale(), sheets[i].scale);
    }
}

}  // namespace
}  // namespace cad
