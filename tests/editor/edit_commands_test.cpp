// The editing, layer and property commands answered from a script, and
// undo and redo over each of them: after UNDO the drawing is written group
// for group as before the command, after REDO as after it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "cadhost/db/raw_geometry.h"
#include "support/dxf_groups.h"
#include "test_support.h"

namespace {

using cadtest::Contains;
using cadtest::TempFolder;
using testing_support::SameDxfGroups;

// Model space: a line (0,0)-(10,0), a text at (2,5), a circle kept as
// groups at (30,0) r 2, a closed square polyline (50,0)-(60,10), a reference
// a line (0,20)-(10,20) on the locked layer "Gesperrt", last a reference to
// a block of one line at (80,0).
struct EditFixture {
    // Declared first and so destroyed last: the session, which keeps its registry in this folder,
    // is gone before the folder is.
    TempFolder folder;
    // Points into the input that the session owns. It is taken before the move below and is valid
    // only as long as the session lives.
    cad::LineQueueInput* script = nullptr;
    std::unique_ptr<cad::Session> session;
    cad::ObjectId line, text, circle, square, reference, lockedLine;

    // Builds the drawing through the session's own database. The order of the appends counts: the
    // reference comes last, since L in the scripts means the last entity.
    EditFixture() {
        auto input = std::make_unique<cad::LineQueueInput>("test.scr");
        script = input.get();
        cad::SessionOptions options;
        options.registryFolder = folder.path() / "registry";
        options.input = std::move(input);
        session = std::make_unique<cad::Session>(std::move(options));

        cad::Database& d = db();
        auto& model = d.modelSpace();
        line = model.append(std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(10, 0, 0)));
        auto t = std::make_unique<cad::Text>();
        t->setTextString("Pegel");
        t->setPosition({2, 5, 0});
        t->setHeight(2);
        text = model.append(std::move(t));
        // The check after MOVE reads tags()[3], the x of the centre, so tags must not be put in
        // before it.
        circle = model.append(std::make_unique<cad::RawEntity>(
            "CIRCLE",
            std::vector<cad::RawTag>{
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"}, {10, "30"}, {20, "0"}, {30, "0"}, {40, "2"}}));
        auto pl = std::make_unique<cad::Polyline>();
        // Vertex 2 is (60,10). Scaled by 2 about (50,0) it lands on (70,20), which is what the
        // SCALE case expects.
        for (auto [x, y] : {std::pair{50.0, 0.0}, {60.0, 0.0}, {60.0, 10.0}, {50.0, 10.0}}) pl->addVertex({x, y});
        pl->setClosed(true);
        square = model.append(std::move(pl));
        auto locked = std::make_unique<cad::LayerRecord>("Gesperrt");
        locked->setLocked(true);
        const cad::ObjectId lockedLayer = d.layers().add(std::move(locked));
        auto onLocked = std::make_unique<cad::Line>(cad::Point3d(0, 20, 0), cad::Point3d(10, 20, 0));
        onLocked->setLayer(lockedLayer);
        lockedLine = model.append(std::move(onLocked));
        auto block = std::make_unique<cad::BlockRecord>("Schacht");
        block->append(std::make_unique<cad::Line>(cad::Point3d(0, 0, 0), cad::Point3d(2, 2, 0)));
        // The block goes into the drawing before the reference is made, because the reference
        // needs the id that add returns.
        const cad::ObjectId blockId = d.blocks().add(std::move(block));
        reference = model.append(std::make_unique<cad::BlockReference>(cad::Point3d(80, 0, 0), blockId));
        // The fixture is the drawing as saved: nothing to undo, unmodified.
        d.undoJournal().clear();
        EXPECT_TRUE(session->saveDrawing(folder.path() / "plan.dxf"));
    }
    cad::Database& db() { return session->drawing(); }
    // Queues one line and lets the session work on it. The session lives on between calls, so undo
    // steps, variables and the previous selection carry over to the next line.
    void run(const std::string& line) {
        script->append(line);
        session->run();
    }
    // Everything printed since the session began, not just by the last command; a text found here
    // may stem from an earlier run call.
    std::string output() const { return session->commandLine().text(); }
    template <class T = cad::Entity>
    T* get(cad::ObjectId id) {
        // Gives null for an erased entity, which is how the checks below tell that a command
        // removed something.
        return db().get<T>(id);
    }
    // Counts model space only, not the line inside the block: 6 in a fresh fixture, the number the
    // expected counts start from.
    std::size_t entityCount() { return db().modelSpace().entityIds().size(); }
};

// Allows for rounding: a quarter turn goes through sine and cosine and need not hit whole numbers
// exactly.
bool Near(const cad::Point3d& a, const cad::Point3d& b) { return a.distanceTo(b) < 1e-9; }

struct CommandCase {
    const char* script;
    std::function<void(EditFixture&)> check;  // the drawing after the command
};

TEST(EditCommands, EachCommandDoesItsWorkAndUndoRedoRestoreTheDrawingExactly) {
    // In the scripts "" stands for Enter, which ends a selection or a repeated prompt. The checks
    // look at single effects; that nothing else was left behind by undo is covered by the
    // comparison of the whole drawing in the loop.
    const CommandCase cases[] = {
        {"ERASE F -1,-1 11,8 \"\"",  // window: what lies wholly inside (line, text)
         [](EditFixture& f) {
             EXPECT_EQ(f.get(f.line), nullptr);
             EXPECT_EQ(f.get(f.text), nullptr);
             EXPECT_NE(f.get(f.circle), nullptr);
         }},
        {"ERASE K 29,-1 55,1 \"\"",  // crossing: circle and square touch it
         [](EditFixture& f) {
             // Neither lies wholly inside x 29 to 55: the circle reaches from 28 to 32 and the
             // square from 50 to 60. A plain window would have erased neither.
             EXPECT_EQ(f.get(f.circle), nullptr);
             EXPECT_EQ(f.get(f.square), nullptr);
             EXPECT_NE(f.get(f.line), nullptr);
         }},
        {"ERASE 5,0.2 32,0 \"\"",  // picks: the line near the point, the circle on its edge
         [](EditFixture& f) {
             EXPECT_EQ(f.get(f.line), nullptr);
             EXPECT_EQ(f.get(f.circle), nullptr);
             // Six entities less the two picked. The first pick misses the line by 0.2 and still
             // takes it; the second lies on the rim, at 30 + 2.
             EXPECT_EQ(f.entityCount(), 4u);
         }},
        {"ERASE 70,30 45,-3 \"\"",  // a point on nothing opens a window; to the left it crosses
         [](EditFixture& f) {
             // From x = 70 to 45 the window holds the whole square, 50 to 60, and ends short of
             // the reference at 80.
             EXPECT_EQ(f.get(f.square), nullptr);
             EXPECT_NE(f.get(f.reference), nullptr) << "(80,0) lies outside";
         }},
        {"ERASE A E L 5,0 \"\"",  // all, then the last and the line taken out again
         [](EditFixture& f) {
             EXPECT_NE(f.get(f.line), nullptr);
             EXPECT_NE(f.get(f.reference), nullptr);
             EXPECT_EQ(f.get(f.square), nullptr);
             // A selects everything, E turns to removing, L takes out the reference and 5,0 the
             // line. Text, circle and square are erased, and 6 - 3 stay.
             EXPECT_EQ(f.entityCount(), 3u) << "the line on the locked layer stays";
         }},
        {"MOVE A \"\" 0,0 10,5",
         [](EditFixture& f) {
             // The displacement is (10,5), from the first point to the second: (10,0) goes to
             // (20,5).
             EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->endPoint(), {20, 5, 0}));
             EXPECT_TRUE(Near(f.get<cad::BlockReference>(f.reference)->position(), {90, 5, 0}));
             EXPECT_TRUE(Near(f.get<cad::Text>(f.text)->position(), {12, 10, 0}));
             EXPECT_NE(f.get<cad::RawEntity>(f.circle)->tags()[3].value, "30") << "kept groups move too";
         }},
        {"MOVE 5,0 \"\" 3,4 \"\"",  // Enter at the second point: the base point is the distance
         [](EditFixture& f) {
             EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->startPoint(), {3, 4, 0}));
         }},
        {"COPY 5,0 \"\" 0,0 0,100 0,200 \"\"",
         [](EditFixture& f) {
             // Two target points give two copies, 6 + 2; the base point 0,0 makes none, and the
             // original stays where it is.
             EXPECT_EQ(f.entityCount(), 8u);
             EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->startPoint(), {0, 0, 0}));
         }},
        {"ROTATE 5,0 \"\" 0,0 90",
         [](EditFixture& f) {
             EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->endPoint(), {0, 10, 0}));
         }},
        {"ROTATE 5,0 \"\" 10,0 10,5",  // the angle by a point: a quarter turn about the end
         [](EditFixture& f) {
             // The direction from the base (10,0) to (10,5) is 90 degrees. The start lies 10 to
             // the left of the base and so turns to 10 below it.
             EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->startPoint(), {10, -10, 0}));
         }},
        {"SCALE 55,0 \"\" 50,0 2",
         [](EditFixture& f) { EXPECT_EQ(f.get<cad::Polyline>(f.square)->vertices()[2].point, cad::Point2d(70, 20)); }},
        {"EXPLODE L", [](EditFixture& f) { EXPECT_EQ(f.get(f.reference), nullptr); }},
        {"LAYER N Wasser,Boden FA 5 Wasser LT DASHED Wasser LS 0.35 Boden S Wasser AUS Boden \"\"",
         [](EditFixture& f) {
             auto* water = f.db().layers().find("Wasser");
             ASSERT_NE(water, nullptr);
             EXPECT_EQ(water->colorIndex(), 5);
             EXPECT_EQ(water->linetypeId(), f.db().linetypes().lookup("DASHED"));
             // Typed in millimetres as 0.35, stored in hundredths as 35.
             EXPECT_EQ(f.db().layers().find("Boden")->lineweight(), 35);
             EXPECT_TRUE(f.db().layers().find("Boden")->isOff());
             EXPECT_EQ(std::get<std::string>(*f.session->variables().get("CLAYER")), "Wasser");
         }},
        {"LAYER F * T Gesperrt EN Gesperrt SP 0 \"\"",  // the current layer "0" stays thawed
         [](EditFixture& f) {
             // F * asks to freeze all layers. Layer 0 is refused as the current one, with the
             // message checked below, while Gesperrt is thawed and unlocked by the next two
             // options. SP then locks layer 0, so being current does not prevent that.
             EXPECT_FALSE(f.db().layers().find("0")->isFrozen());
             EXPECT_FALSE(f.db().layers().find("Gesperrt")->isFrozen());
             EXPECT_FALSE(f.db().layers().find("Gesperrt")->isLocked());
             EXPECT_TRUE(f.db().layers().find("0")->isLocked());
             EXPECT_TRUE(Contains(f.output(), "Der aktuelle Layer kann nicht gefroren werden."));
         }},
        {"CHPROP 2.5,5.5 \"\" FA 1 LA Gesperrt TH 3.5 I \"Neuer Text\" LS 0.5 \"\"",
         [](EditFixture& f) {
             // The pick at 2.5,5.5 hits the text, which starts at (2,5). LA moves it to the locked
             // layer, and the answers after it, height, content and lineweight, still have to take
             // effect.
             auto* text = f.get<cad::Text>(f.text);
             EXPECT_EQ(text->colorIndex(), 1);
             EXPECT_EQ(text->layerId(), f.db().layers().lookup("Gesperrt"));
             EXPECT_EQ(text->height(), 3.5);
             EXPECT_EQ(text->textString(), "Neuer Text");
             EXPECT_EQ(text->lineweight(), 50);
         }},
        {"SETVAR LTSCALE 2.5", [](EditFixture& f) { EXPECT_EQ(f.db().ltscale(), 2.5); }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.script);
        // A new fixture for each case, so that no case sees the changes or undo steps of another.
        EditFixture f;
        const std::string before = f.db().writeDxfText();
        f.run(c.script);
        c.check(f);
        const std::string after = f.db().writeDxfText();
        // Without a change the undo comparison below would hold for a command that does nothing.
        // EXPECT_TRUE on the comparison prints the session's output on failure, not two whole
        // drawings.
        EXPECT_TRUE(before != after) << f.output();
        EXPECT_EQ(f.session->variables().getShort("DBMOD"), 1);
        f.run("U");
        EXPECT_TRUE(SameDxfGroups(before, f.db().writeDxfText()));
        // Undo has to bring back the saved state as well as the content: DBMOD goes from 1 to 0
        // once the only change is taken back.
        EXPECT_EQ(f.session->variables().getShort("DBMOD"), 0);
        f.run("REDO");
        EXPECT_TRUE(SameDxfGroups(after, f.db().writeDxfText()));
    }
}

// A dimension whose block is missing cannot bring its picture along: a
// selection holding one is left whole, and the command says why.
TEST(EditCommands, ASelectionWithAKindThatCannotBeTransformedIsLeftWholeAndSaidSo) {
    const struct {
        const char* script;
        const char* what;
    } cases[] = {
        {"MOVE 0,0 10,5", "verschoben"},
        {"COPY 0,0 10,5", "kopiert"},
        {"ROTATE 0,0 90", "gedreht"},
        {"SCALE 0,0 2", "skaliert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EditFixture f;
        // Names a block *D1 that the fixture does not contain; this is what makes the entity
        // impossible to transform.
        const cad::ObjectId dimension = f.db().modelSpace().append(std::make_unique<cad::RawEntity>(
            "DIMENSION", std::vector<cad::RawTag>{{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbDimension"}, {2, "*D1"}}));
        const std::string before = f.db().writeDxfText();
        // Entities that could be transformed stand before and after the dimension, so a command
        // that changed them one by one until it met the dimension would be noticed. With the pick
        // set filled there is no selection prompt, and the scripts begin at the base point.
        f.session->pickSet() = {f.line, f.circle, dimension, f.reference};
        f.run(c.script);
        EXPECT_TRUE(Contains(f.output(), std::string("\n1 Objekt(e) können nicht ") + c.what +
                                             " werden (1 DIMENSION); die Zeichnung bleibt unverändert."))
            << f.output();
        // The plain text is compared here, since a refused command must leave even the written
        // form as it was.
        EXPECT_EQ(f.db().writeDxfText(), before);
        EXPECT_TRUE(f.session->failure().has_value()) << "the command failed";
    }
}

// A dimension moves with the block that shows it; its copy shows a copy of
// that block, so that the original's picture stays where it is.
TEST(EditCommands, ADimensionMovesWithItsPictureAndACopyGetsOneOfItsOwn) {
    EditFixture f;
    auto shown = std::make_unique<cad::BlockRecord>("*D7");
    shown->setFlags(1);
    shown->append(std::make_unique<cad::Line>(cad::Point3d(0, 30, 0), cad::Point3d(10, 30, 0)));
    // Keeps the id of the line inside the block, so that the test can follow the picture itself
    // and not only the dimension that refers to it.
    const cad::ObjectId part = f.db().get<cad::BlockRecord>(f.db().blocks().add(std::move(shown)))->entityIds().at(0);
    ASSERT_NE(f.get<cad::Line>(part), nullptr);
    const cad::ObjectId dimension = f.db().modelSpace().append(
        std::make_unique<cad::RawEntity>("DIMENSION", std::vector<cad::RawTag>{{100, "AcDbEntity"},
                                                                               {8, "0"},
                                                                               {100, "AcDbDimension"},
                                                                               {2, "*D7"},
                                                                               {10, "10"},
                                                                               {20, "30"},
                                                                               {30, "0"},
                                                                               {70, "33"},
                                                                               {100, "AcDbAlignedDimension"},
                                                                               {13, "0"},
                                                                               {23, "30"},
                                                                               {33, "0"},
                                                                               {14, "10"},
                                                                               {24, "30"},
                                                                               {34, "0"}}));
    const std::string before = f.db().writeDxfText();
    f.session->pickSet() = {dimension};
    f.run("MOVE 0,0 5,1");
    EXPECT_TRUE(Near(f.get<cad::Line>(part)->startPoint(), {5, 31, 0})) << f.output();
    // Tag 4 is group 10, the x of the definition point: 10 + 5.
    EXPECT_EQ(cad::GroupReal(f.get<cad::RawEntity>(dimension)->tags()[4]), 15.0) << "its definition point moved";

    // Filled again because a command empties the pick set when it takes it.
    f.session->pickSet() = {dimension};
    f.run("COPY 0,0 0,100 \"\"");
    // The six of the fixture, the dimension and its copy. The copied block does not count, as it
    // lies outside model space.
    ASSERT_EQ(f.entityCount(), 8u) << f.output();
    const auto* copy = dynamic_cast<cad::RawEntity*>(f.db().modelSpace().entities().back());
    ASSERT_NE(copy, nullptr);
    // *D7 is taken by the original's block, so the copy's block gets the next number.
    EXPECT_EQ(cad::ReadDimensionBlockName(*copy), "*D8");
    const auto* own = f.db().get<cad::BlockRecord>(f.db().blocks().lookup("*D8"));
    ASSERT_NE(own, nullptr);
    // The line started at y = 30, MOVE added 1 and COPY 100. The cast to a reference throws if the
    // copied block holds something other than a line.
    EXPECT_TRUE(Near(dynamic_cast<const cad::Line&>(*own->entities().at(0)).startPoint(), {5, 131, 0}));
    EXPECT_TRUE(Near(f.get<cad::Line>(part)->startPoint(), {5, 31, 0})) << "the original's picture stays";

    // One step for COPY and one for MOVE. The drawing must match the text taken before both, so
    // the block made for the copy has to go too.
    f.run("U");
    f.run("U");
    EXPECT_TRUE(SameDxfGroups(before, f.db().writeDxfText()));
}

TEST(EditCommands, ThePickSetIsTakenWithoutAskingAndVSelectsThePreviousSelection) {
    EditFixture f;
    f.session->pickSet() = {f.line, f.text};
    f.run("MOVE 0,0 0,10");
    // The pick set serves one command only; the next one would ask for its selection again.
    EXPECT_TRUE(f.session->pickSet().empty());
    EXPECT_FALSE(Contains(f.output(), "Objekte wählen")) << f.output();
    EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->startPoint(), {0, 10, 0}));
    // V takes the selection of the MOVE before it, though that came from the pick set and was
    // never typed. Line and text are found at their new places, since the selection holds
    // entities, not positions.
    f.run("ERASE V \"\"");
    EXPECT_EQ(f.get(f.line), nullptr);
    EXPECT_EQ(f.get(f.text), nullptr);
    EXPECT_EQ(f.entityCount(), 4u);
}

TEST(EditCommands, WrongAnswersAreAnsweredAndAskedAgain) {
    EditFixture f;
    // The line is found and counted first and only then dropped for its layer, so the output shows
    // both messages in that order.
    f.run("ERASE 5,20 \"\"");  // a line on the locked layer
    EXPECT_NE(f.get(f.lockedLine), nullptr);
    EXPECT_TRUE(Contains(f.output(), "1 gefunden\nObjekte wählen: \n1 Objekt(e) auf einem gesperrten Layer."));
    f.run("ERASE WAS \"\"");
    EXPECT_TRUE(Contains(f.output(), "*Ungültige Auswahl* Erwartet wird ein Punkt oder Fenster"));
    // Three answers to the same prompt: -2 and 0 are refused as factors and zwei as no number.
    // After the last one the line holds no further answer, so SCALE never gets a valid factor.
    f.run("SCALE 5,0 \"\" 0,0 -2 zwei 0");
    EXPECT_TRUE(Contains(f.output(), "Der Skalierfaktor muss größer als 0 sein."));
    EXPECT_TRUE(Contains(f.output(), "Zahl oder Punkt erforderlich: \"zwei\""));
    EXPECT_TRUE(Near(f.get<cad::Line>(f.line)->endPoint(), {10, 0, 0})) << "nothing scaled";
    f.run("LAYER FA 300 N \"a<b\" S Fehlt \"\"");
    EXPECT_TRUE(Contains(f.output(), "Farbe \"300\" ungültig"));
    EXPECT_TRUE(Contains(f.output(), "Layername \"a<b\" ungültig."));
    EXPECT_TRUE(Contains(f.output(), "Layer \"Fehlt\" nicht gefunden."));
    // Covers all four commands above: neither a selection left empty nor a refused answer may put
    // a step into the journal, or U would take back nothing visible.
    EXPECT_EQ(f.db().undoJournal().undoCount(), 0u) << "nothing changed, no step";
    f.run("U");
    EXPECT_TRUE(Contains(f.output(), "Es gibt nichts zurückzunehmen."));
}

TEST(EditCommands, UndoTakesBackSeveralCommandsAndAllOfThem) {
    EditFixture f;
    const std::string before = f.db().writeDxfText();
    // Three commands make three undo steps. L erases the reference, so the MOVE after it works on
    // a drawing that already differs from the start.
    f.run("ERASE L \"\"");
    f.run("MOVE A \"\" 0,0 1,1");
    f.run("LAYER N Neu \"\"");
    f.run("UNDO 2");
    // The newest command is taken back first, and each is named on a line of its own. The ERASE
    // remains as the one step counted below.
    EXPECT_TRUE(Contains(f.output(), "Zurückgenommen: LAYER\nZurückgenommen: MOVE"));
    EXPECT_EQ(f.db().undoJournal().undoCount(), 1u);
    // With REDO in between, UNDO A has to reach back over a redone command as well as over the
    // ERASE.
    f.run("REDO");
    f.run("UNDO A");
    EXPECT_TRUE(SameDxfGroups(before, f.db().writeDxfText()));
    f.run("UNDO \"\"");
    EXPECT_TRUE(Contains(f.output(), "Es gibt nichts zurückzunehmen."));
}

}  // namespace
