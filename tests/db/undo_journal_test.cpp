// The undo journal: every kind of change taken back exactly (the DXF text
// group for group) and done again, and the rules of its steps and marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "support/dxf_groups.h"

namespace {

using namespace cad;
using testing_support::SameDxfGroups;

// A drawing with one of each kind: a layer, a line, a polyline with an arc,
// a text, a block with a reference to it, a circle kept as groups, an
// extension record in a dictionary of its own.
struct Fixture {
    // The database owns the objects that the raw pointers below lead to, so a pointer holds only
    // as long as the fixture lives and its object is not freed.
    std::unique_ptr<Database> db = Database::createDefault();
    LayerRecord* layer = nullptr;
    Line* line = nullptr;
    Polyline* polyline = nullptr;
    Text* text = nullptr;
    BlockRecord* block = nullptr;
    BlockReference* reference = nullptr;
    RawEntity* circle = nullptr;
    Dictionary* dictionary = nullptr;
    Xrecord* record = nullptr;

    Fixture() {
        // Ownership goes to the database with the unique_ptr; the pointer kept here is fetched
        // back through the id that the call returns.
        layer = db->get<LayerRecord>(db->layers().add(std::make_unique<LayerRecord>("Wasser")));
        BlockRecord& model = db->modelSpace();
        line = db->get<Line>(model.append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(10, 5, 0))));
        auto pl = std::make_unique<Polyline>();
        pl->addVertex({0, 0}, 0.5);
        pl->addVertex({4, 0});
        pl->addVertex({4, 3});
        polyline = db->get<Polyline>(model.append(std::move(pl)));
        auto t = std::make_unique<Text>();
        t->setTextString("Pegel");
        t->setPosition({1, 1, 0});
        text = db->get<Text>(model.append(std::move(t)));
        auto b = std::make_unique<BlockRecord>("Schacht");
        b->append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
        block = db->get<BlockRecord>(db->blocks().add(std::move(b)));
        // The reference needs the block's id, so the block has to be in the table before this
        // line.
        reference =
            db->get<BlockReference>(model.append(std::make_unique<BlockReference>(Point3d(5, 5, 0), block->id())));
        // As DXF groups this is a circle with its centre at (3, 4, 0) and radius 2. Moving it
        // means rewriting these values, since no Circle object stands behind them.
        circle = db->get<RawEntity>(model.append(std::make_unique<RawEntity>(
            "CIRCLE",
            std::vector<RawTag>{
                {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"}, {10, "3"}, {20, "4"}, {30, "0"}, {40, "2"}})));
        const ObjectId dictionaryId = db->namedObjectsDictionary().setAt("PEGEL", std::make_unique<Dictionary>());
        dictionary = db->get<Dictionary>(dictionaryId);
        record = db->get<Xrecord>(dictionary->setAt("Werte", std::make_unique<Xrecord>(TypedValues{{1, "alt"}})));
        // Recording starts once the drawing is complete, so building it leaves no steps. Tests
        // that count steps rely on this, such as the one that expects exactly one after its outer
        // step.
        db->undoJournal().setRecording(true);
    }
};

// One row of the table test: the text names the row in a failure, the function makes the change on
// a fixture of its own, so rows do not depend on each other.
struct ChangeCase {
    const char* what;
    std::function<void(Fixture&)> change;
};

// Works by comparing DXF texts: one taken before the step and one after it, then undo must give
// the first and redo the second, twice in a row.
TEST(UndoJournal, EveryKindOfChangeIsTakenBackGroupForGroupAndDoneAgain) {
    const Matrix3d turn = Matrix3d::rotation(0.7, {0, 0, 1}, Point3d(2, 1, 0));
    const ChangeCase cases[] = {
        {"line moved", [&](Fixture& f) { f.line->transformBy(turn); }},
        {"polyline scaled unevenly (its arc becomes pieces)",
         [](Fixture& f) { f.polyline->transformBy(Matrix3d::scaling(Vector3d(2, 1, 1))); }},
        {"polyline vertices changed in place",
         [](Fixture& f) {
             // The write goes through what data() hands out, after that call has returned, so the
             // state to go back to must be kept by then.
             f.polyline->data().vertices[1].point = {9, 9};
         }},
        {"text content, height and layer",
         [](Fixture& f) {
             // Three setters on one object within one step: a single undo must lead back to the
             // state before the first of them, not before the last.
             f.text->setTextString("Neu");
             f.text->setHeight(5);
             f.text->setLayer(f.layer->id());
         }},
        {"reference turned and its block's origin moved",
         [&](Fixture& f) {
             f.reference->transformBy(turn);
             f.block->setOrigin({1, 1, 0});
         }},
        {"circle kept as groups moved", [&](Fixture& f) { f.circle->transformBy(turn); }},
        {"entities erased",
         [](Fixture& f) {
             f.line->erase();
             f.circle->erase();
         }},
        {"entities appended, one changed after",
         [](Fixture& f) {
             // Colour 3 is set after the append but in the same step, so redo must bring the line
             // back with that colour and not as it was when appended.
             Line* added = f.db->get<Line>(f.db->modelSpace().append(std::make_unique<Line>()));
             added->setColorIndex(3);
             f.db->modelSpace().append(std::make_unique<Text>());
         }},
        {"layer made current, recoloured, switched off, its linetype loaded",
         [](Fixture& f) {
             f.db->setHeaderVariable("$CLAYER", {TypedValue(8, "Wasser")});
             f.layer->setColorIndex(5);
             f.layer->setOff(true);
             // The linetype must be loaded before the lookup below can find it. ASSERT_TRUE
             // returns from this lambda only; the loop body goes on with its own checks.
             ASSERT_TRUE(f.db->loadLinetype(DefaultLinetypeFile(), "DASHED"));
             f.layer->setLinetype(f.db->linetypes().lookup("DASHED"));
         }},
        {"block with entities added and inserted",
         [](Fixture& f) {
             // The block already holds its line when it is added, so a single add() brings more
             // than one object into the drawing for undo to take out.
             auto b = std::make_unique<BlockRecord>("Neu");
             b->append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(2, 0, 0)));
             const ObjectId id = f.db->blocks().add(std::move(b));
             f.db->modelSpace().append(std::make_unique<BlockReference>(Point3d(1, 1, 0), id));
         }},
        {"xrecord replaced, another stored, the dictionary entry removed",
         [](Fixture& f) {
             // The changes build on each other: the record gets new items, is then displaced by
             // another under the same key, and at last its whole dictionary goes. The removal has
             // to come last because the lines before it still write into that dictionary.
             f.record->setItems({{1, "neu"}, {40, 2.5}});
             f.dictionary->setAt("Werte", std::make_unique<Xrecord>(TypedValues{{70, 3}}));
             f.dictionary->setAt("Mehr", std::make_unique<Xrecord>());
             f.db->namedObjectsDictionary().remove("PEGEL");
         }},
        {"extended data of a new application, header values",
         [](Fixture& f) {
             f.line->setExtendedData({{1001, "CHVT_TEST"}, {1000, "x"}});
             f.db->setLtscale(2.5);
             f.db->setHeaderVariable("$NEUVAR", {TypedValue(70, 1)});
         }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const std::string before = f.db->writeDxfText();
        // Appended objects use up handles, and undo must give them back; otherwise the drawing
        // would differ from the one before the step in the handle it gives next.
        const std::uint64_t handseed = f.db->handseed();
        // The step gathers the whole change. Without it each call would be a step of its own and
        // one undo() would take back just the last.
        f.db->undoJournal().beginStep("TEST");
        c.change(f);
        f.db->undoJournal().endStep();
        const std::string after = f.db->writeDxfText();
        // Guards the test itself: if a case changed nothing, both texts would be equal and the
        // comparisons below would pass without proving anything.
        ASSERT_NE(before, after);
        ASSERT_TRUE(f.db->undoJournal().undo());
        EXPECT_TRUE(SameDxfGroups(before, f.db->writeDxfText()));
        EXPECT_EQ(f.db->handseed(), handseed);
        ASSERT_TRUE(f.db->undoJournal().redo());
        EXPECT_TRUE(SameDxfGroups(after, f.db->writeDxfText()));
        // Once more: images and taken objects swap back and forth.
        ASSERT_TRUE(f.db->undoJournal().undo());
        EXPECT_TRUE(SameDxfGroups(before, f.db->writeDxfText()));
        ASSERT_TRUE(f.db->undoJournal().redo());
        EXPECT_TRUE(SameDxfGroups(after, f.db->writeDxfText()));
    }
}

TEST(UndoJournal, ObjectsTakenOutAreGoneUntilDoneAgainAndNewObjectsTakeTheirHandles) {
    Fixture f;
    f.db->undoJournal().beginStep("ADD");
    const ObjectId added = f.db->modelSpace().append(std::make_unique<Line>());
    f.db->undoJournal().endStep();
    ASSERT_TRUE(f.db->undoJournal().undo());
    // The id outlives the object as a value; while the line is taken out it leads to nothing, and
    // after redo the same id finds it again.
    EXPECT_EQ(f.db->get(added), nullptr);
    ASSERT_TRUE(f.db->undoJournal().redo());
    EXPECT_NE(f.db->get<Line>(added), nullptr);
    // Leaves the line waiting to be done again, which the new change below then has to drop.
    ASSERT_TRUE(f.db->undoJournal().undo());

    // A new change drops what could have been done again; its new object
    // gets the handle the taken one had.
    f.db->undoJournal().beginStep("OTHER");
    // A Text instead of a Line, so that the last check, which asks for a Text, cannot be met by
    // the object taken out.
    const ObjectId other = f.db->modelSpace().append(std::make_unique<Text>());
    f.db->undoJournal().endStep();
    // Redoing ADD now would put the line back under a handle that the text has taken, so that step
    // cannot stay.
    EXPECT_FALSE(f.db->undoJournal().canRedo());
    EXPECT_EQ(other.handle(), added.handle());
    EXPECT_NE(f.db->get<Text>(other), nullptr);
}

TEST(UndoJournal, TablesFindRecordsByTheNamesUndoAndRedoGiveThem) {
    Fixture f;
    UndoJournal& journal = f.db->undoJournal();
    journal.beginStep("RENAME");
    // The rename goes through the record and not through the table, yet find() must follow it,
    // here and after undo and redo.
    f.layer->setName("Grundwasser");
    f.db->layers().add(std::make_unique<LayerRecord>("Boden"));
    journal.endStep();
    ASSERT_TRUE(journal.undo());
    // Comparing with f.layer shows more than a matching name: undo restores the same object, so
    // pointers held from before stay good.
    EXPECT_EQ(f.db->layers().find("Wasser"), f.layer);
    EXPECT_EQ(f.db->layers().find("Grundwasser"), nullptr);
    EXPECT_EQ(f.db->layers().find("Boden"), nullptr);
    ASSERT_TRUE(journal.redo());
    EXPECT_EQ(f.db->layers().find("Grundwasser"), f.layer);
    EXPECT_EQ(f.db->layers().find("Wasser"), nullptr);
    EXPECT_NE(f.db->layers().find("Boden"), nullptr);
}

TEST(UndoJournal, StepsJoinWhenNestedAndAreDroppedWhenEmpty) {
    Fixture f;
    UndoJournal& journal = f.db->undoJournal();
    journal.beginStep("OUTER");
    f.line->setColorIndex(1);
    journal.beginStep("INNER");
    f.text->setHeight(9);
    journal.endStep();
    EXPECT_FALSE(journal.undo()) << "not while a step is open";
    journal.endStep();
    journal.beginStep("NOTHING");
    journal.endStep();
    // One step from three beginStep() calls: INNER joined OUTER, which keeps its name, and NOTHING
    // was dropped because no change fell into it.
    EXPECT_EQ(journal.undoCount(), 1u);
    EXPECT_EQ(journal.undoName(), "OUTER");
    ASSERT_TRUE(journal.undo());
    EXPECT_EQ(f.line->colorIndex(), kColorByLayer);
    // The fixture sets no height, so 2.5 is what a new Text has. The change made in INNER is taken
    // back together with OUTER.
    EXPECT_EQ(f.text->height(), 2.5);
    EXPECT_EQ(journal.redoName(), "OUTER");

    // A change outside any step is a step of its own.
    f.line->setColorIndex(2);
    EXPECT_EQ(journal.undoCount(), 1u);
    ASSERT_TRUE(journal.undo());
    EXPECT_EQ(f.line->colorIndex(), kColorByLayer);
    EXPECT_FALSE(journal.undo());
}

TEST(UndoJournal, MarksAreRecognisedAfterUndoAndRedoButNotAfterOtherChanges) {
    Fixture f;
    UndoJournal& journal = f.db->undoJournal();
    const UndoJournal::Mark saved = journal.mark();
    EXPECT_TRUE(journal.isAt(saved));
    journal.beginStep("A");
    f.line->setColorIndex(1);
    journal.endStep();
    const UndoJournal::Mark afterA = journal.mark();
    EXPECT_FALSE(journal.isAt(saved));
    // The change count rises with undo too, so it cannot tell that an earlier state is back; the
    // marks can.
    const std::uint64_t count = f.db->changeCount();
    ASSERT_TRUE(journal.undo());
    EXPECT_GT(f.db->changeCount(), count) << "undo counts as a change";
    EXPECT_TRUE(journal.isAt(saved));
    EXPECT_FALSE(journal.isAt(afterA));
    ASSERT_TRUE(journal.redo());
    EXPECT_TRUE(journal.isAt(afterA));
    ASSERT_TRUE(journal.undo());
    f.text->setHeight(4);  // the same state? no: another change
    EXPECT_FALSE(journal.isAt(saved));

    // Clearing the journal leaves no way back to a state before.
    journal.clear();
    // The journal is now as empty as it was when the mark was taken, but an equal number of steps
    // does not make an equal state.
    EXPECT_FALSE(journal.isAt(saved));
    EXPECT_FALSE(journal.canUndo());
}

TEST(UndoJournal, KeepsTheNewestStepsAndNothingWhileNotRecording) {
    Fixture f;
    UndoJournal& journal = f.db->undoJournal();
    journal.setStepLimit(3);
    for (int i = 1; i <= 5; ++i) {
        journal.beginStep("COLOUR");
        f.line->setColorIndex(i);
        journal.endStep();
    }
    // Steps 3, 4 and 5 remain. Undoing them sets the colour from 5 to 4, to 3 and to 2, the value
    // that the dropped second step had set.
    EXPECT_EQ(journal.undoCount(), 3u);
    while (journal.undo()) {}
    EXPECT_EQ(f.line->colorIndex(), 2) << "the two oldest steps are gone";

    journal.setRecording(false);
    f.line->setColorIndex(7);
    EXPECT_FALSE(journal.canUndo());
    // Freeing erased entities for good leaves no step that holds them.
    journal.setRecording(true);
    f.line->erase();
    // The erase was a step of its own and undoing it would need the line, which is freed here;
    // f.line must not be used from now on.
    f.db->modelSpace().removeErased();
    EXPECT_FALSE(journal.canUndo());
}

TEST(UndoJournal, ObserversHearOfChangesAddsAndWhatUndoBringsBack) {
    Fixture f;
    // Notes handles and not the objects, because an added object is taken out again before the
    // handles are counted.
    struct Recorder : Database::Observer {
        std::vector<std::uint64_t> handles;
        void objectChanged(const DbObject& object) override { handles.push_back(object.handle()); }
    } recorder;
    f.db->addObserver(&recorder);
    f.db->undoJournal().beginStep("X");
    f.line->setColorIndex(1);
    const ObjectId added = f.db->modelSpace().append(std::make_unique<Line>());
    f.db->undoJournal().endStep();
    f.db->undoJournal().undo();
    // Needed for more than the check below: the recorder is declared after the fixture and so
    // destroyed before it, and the database would be left with a pointer to it.
    f.db->removeObserver(&recorder);
    f.text->setHeight(3);
    const auto heard = [&](std::uint64_t handle) {
        return std::count(recorder.handles.begin(), recorder.handles.end(), handle);
    };
    // At least two and not exactly two: an object may be reported more than once for one change.
    EXPECT_GE(heard(f.line->handle()), 2) << "changed, then restored";
    EXPECT_GE(heard(added.handle()), 2) << "added, then taken out";
    EXPECT_EQ(heard(f.text->handle()), 0) << "after removal nothing is heard";
}

}  // namespace
