#pragma once

// The undo journal of a drawing: what each step (a command, as the editor
// groups them) changed, so that it can be taken back exactly and done again.
//
// A step keeps, for every object at its first change within the step, an
// image of the object as it was (DbObject::stateImage), the objects added
// (appended to a block, added to a table, to the OBJECTS section or a
// dictionary), the header variables as they were at their first change, and
// the handle counter. Undo brings every image back in reverse order, takes
// the added objects out of the drawing (the step keeps them for redo) and
// sets the handle counter back: the drawing is then written group for group
// as it was. The cost of a step is that of what it changed, never that of
// the whole drawing.
//
//     db.undoJournal().setRecording(true);
//     db.undoJournal().beginStep("MOVE");
//     line->transformBy(m);                  // the line's image is kept
//     db.undoJournal().endStep();
//     db.undoJournal().undo();               // the line is where it was
//
// Undo and redo are changes of the drawing like any other: the change
// counter moves on, so that everything that follows it (a view, an index)
// sees the drawing anew. Whether the drawing is back in a state seen before
// (the one last saved) tells a Mark.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class Database;
class DbObject;

class UndoJournal {
public:
    explicit UndoJournal(Database& database);
    ~UndoJournal();
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    // Off until switched on: a drawing a session works on records, a
    // preview's drawing or one made by a program does not. Switching off
    // forgets every step.
    void setRecording(bool on);
    bool isRecording() const { return recording_; }

    // Opens a step: the changes until the matching endStep belong to it.
    // Steps opened inside an open one join it (a command that runs another).
    // Changes while no step is open go into a step of their own, which the
    // next beginStep, undo or redo closes. A step without changes is dropped.
    void beginStep(std::string_view name);
    void endStep();
    bool isStepOpen() const { return depth_ > 0; }

    bool canUndo() const;
    bool canRedo() const { return !undone_.empty(); }
    std::size_t undoCount() const;
    std::size_t redoCount() const { return undone_.size(); }
    // The name of the step undo (redo) would take back (do again).
    std::string undoName() const;
    std::string redoName() const;

    // Takes back the last step (an open one is closed first); false when
    // there is none. Not while a step is open by beginStep.
    bool undo();
    // Does the last step taken back again; false when there is none. A new
    // change after undo drops the steps that could have been done again.
    bool redo();
    // Forgets every step (the drawing stays as it is).
    void clear();

    // How many steps are kept; the oldest go first (default 200).
    void setStepLimit(std::size_t steps);

    // A state of the drawing, recognised again when undo or redo lead back
    // to it: what "unchanged since saved" means once steps can be undone.
    struct Mark {
        std::uint64_t position = 0;
        std::uint64_t changeCount = 0;
    };
    // Closes a step of changes made outside any step first, so that the mark
    // lies between steps.
    Mark mark();
    // True when the drawing is in the marked state: nothing changed since,
    // or undo and redo led back to it.
    bool isAt(const Mark& mark) const;

    // ---- For the database ------------------------------------------------
    // An object of the drawing is about to change.
    void objectWillChange(DbObject& object);
    // The header variables are about to change.
    void headerWillChange();
    // An object was added to the drawing; how it can be taken out again.
    enum class Container { BlockEntities, TableRecords, Objects };
    void objectAdded(DbObject& object, Container container, DbObject* owner);
    bool isReplaying() const { return replaying_; }

private:
    struct Step;
    struct Event;
    Step& openStep();
    void closeStep();
    std::uint64_t position() const;
    void trim();
    void dropUndone();
    void apply(Step& step, bool undo);

    Database& db_;
    bool recording_ = false;
    bool replaying_ = false;
    int depth_ = 0;  // begin/end pairs open
    std::unique_ptr<Step> open_;
    std::vector<std::unique_ptr<Step>> done_;
    std::vector<std::unique_ptr<Step>> undone_;
    std::uint64_t nextSerial_ = 1;
    // The position with nothing to undo: a serial of its own, so that a
    // cleared or trimmed journal never looks like the state it started in.
    std::uint64_t basePosition_ = 0;
    // The change counter when the current position was last reached.
    std::uint64_t reachedCount_ = 0;
    std::size_t limit_ = 200;
};

}  // namespace cad
