/*
 * Records changes to a drawing as steps and replays them backwards or forwards. The recording
 * hooks (objectWillChange, headerWillChange, objectAdded) append events to the open step; closing
 * it moves it to the done list, and undo and redo pass steps between the done and undone lists
 * through apply(). An object or the header must be announced before it changes, because the hook
 * copies the state it finds. Step serials, together with the database's change counter, let a mark
 * tell whether the drawing is back at a remembered state.
 */
#include "cadhost/db/undo_journal.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "cadhost/db/database.h"
#include "dxf_io.h"

namespace cad {

using A = dxf::ObjectAccess;

struct UndoJournal::Event {
    enum class Kind { Image, Added, Header };
    Kind kind = Kind::Image;
    DbObject* object = nullptr;
    // Image: the other state of the object (before the step while it is
    // done, after it once taken back). Added: the object itself while it is
    // out of the drawing.
    std::unique_ptr<DbObject> held;
    // The container and owner matter to Added events alone. The container decides what type the
    // owner is cast to; for Objects the owner is not read.
    Container container = Container::Objects;
    DbObject* owner = nullptr;
    std::vector<Database::HeaderVariable> header;
};

struct UndoJournal::Step {
    // Names the state reached once this step is done, and is stamped into objects so that each is
    // recorded once a step.
    std::uint64_t serial = 0;
    std::string name;
    std::vector<Event> events;
    std::uint64_t handleBefore = 0;
    std::uint64_t handleAfter = 0;
    bool headerKept = false;
};

namespace {

// Takes the object out of its container, owned by the caller.
template <class T>
std::unique_ptr<DbObject> TakeOut(std::vector<std::unique_ptr<T>>& list, const DbObject* object) {
    // Added last, taken back first: it is almost always at the end.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<DbObject> taken(it->release());
            // A reverse iterator's base() points one past its element, hence the next(): for the
            // last element this gives end() - 1. The slot erased is already null after the
            // release().
            list.erase(std::next(it).base());
            return taken;
        }
    }
    return nullptr;
}

template <class T>
void PutBack(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<DbObject> object) {
    // The cast is unchecked, so the object must come from a list of the same T.
    list.push_back(std::unique_ptr<T>(static_cast<T*>(object.release())));
}

}  // namespace

UndoJournal::UndoJournal(Database& database) : db_(database) {}

UndoJournal::~UndoJournal() = default;

void UndoJournal::setRecording(bool on) {
    // Setting the same value keeps the history; a real switch, on or off, discards it.
    if (on == recording_) return;
    clear();
    recording_ = on;
}

UndoJournal::Step& UndoJournal::openStep() {
    if (!open_) {
        open_ = std::make_unique<Step>();
        open_->serial = nextSerial_++;
        open_->handleBefore = db_.handseed();
    }
    return *open_;
}

void UndoJournal::beginStep(std::string_view name) {
    // Nested calls only count: the outermost one names the step, and its matching endStep() closes
    // it.
    if (depth_++ > 0) return;
    closeStep();  // changes made outside any step are a step of their own
    openStep().name = std::string(name);
}

void UndoJournal::endStep() {
    if (depth_ == 0) return;
    if (--depth_ == 0) closeStep();
}

void UndoJournal::closeStep() {
    if (!open_) return;
    std::unique_ptr<Step> step = std::move(open_);
    // A step that recorded nothing vanishes here, and the undone steps stay available for redo.
    if (step->events.empty()) return;
    step->handleAfter = db_.handseed();
    done_.push_back(std::move(step));
    reachedCount_ = db_.changeCount();
    trim();
}

// An open step outside beginStep() counts too, since undo() closes it first and then takes it
// back.
bool UndoJournal::canUndo() const { return !done_.empty() || (open_ && !open_->events.empty() && depth_ == 0); }

std::size_t UndoJournal::undoCount() const {
    return done_.size() + (open_ && !open_->events.empty() && depth_ == 0 ? 1 : 0);
}

std::string UndoJournal::undoName() const {
    if (open_ && !open_->events.empty() && depth_ == 0) return open_->name;
    return done_.empty() ? std::string() : done_.back()->name;
}

std::string UndoJournal::redoName() const { return undone_.empty() ? std::string() : undone_.back()->name; }

void UndoJournal::setStepLimit(std::size_t steps) {
    limit_ = std::max<std::size_t>(steps, 1);
    trim();
}

void UndoJournal::trim() {
    if (done_.size() <= limit_) return;
    // With a limit of 3 and 5 steps done, 2 are dropped and the base position becomes the serial
    // of done_[1].
    const std::size_t drop = done_.size() - limit_;
    // The oldest state that can still be reached is the one after the last
    // step dropped.
    basePosition_ = done_[drop - 1]->serial;
    done_.erase(done_.begin(), done_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void UndoJournal::dropUndone() { undone_.clear(); }

void UndoJournal::clear() {
    open_.reset();
    if (depth_ > 0) openStep();
    done_.clear();
    undone_.clear();
    // A fresh serial keeps marks taken before the clearing from matching by position.
    basePosition_ = nextSerial_++;
    reachedCount_ = db_.changeCount();
}

bool UndoJournal::undo() {
    if (depth_ > 0) return false;
    closeStep();
    if (done_.empty()) return false;
    std::unique_ptr<Step> step = std::move(done_.back());
    done_.pop_back();
    apply(*step, true);
    undone_.push_back(std::move(step));
    return true;
}

bool UndoJournal::redo() {
    if (depth_ > 0) return false;
    // If this closes a step with events, redo finds nothing: the first of those events already
    // emptied the undone list.
    closeStep();
    if (undone_.empty()) return false;
    std::unique_ptr<Step> step = std::move(undone_.back());
    undone_.pop_back();
    apply(*step, false);
    done_.push_back(std::move(step));
    return true;
}

void UndoJournal::apply(Step& step, bool undo) {
    // Makes the recording hooks return at once, so that replaying is not itself recorded.
    replaying_ = true;
    const auto run = [&](Event& event) {
        switch (event.kind) {
            case Event::Kind::Image: {
                // The present state is captured before the old one overwrites it, then kept in its
                // place. The same event thus serves undo and redo in turn.
                std::unique_ptr<DbObject> now = event.object->stateImage();
                event.object->restoreState(*event.held);
                event.held = std::move(now);
                db_.objectChanged(*event.object);
                break;
            }
            case Event::Kind::Header:
                std::swap(db_.header_, event.header);
                break;
            case Event::Kind::Added:
                if (undo) {
                    // Done while the object is still in its container. Afterwards the event owns
                    // it, so pointers to it in other events stay valid.
                    db_.objectChanged(*event.object);
                    db_.forgetTree(*event.object);
                    switch (event.container) {
                        case Container::BlockEntities:
                            event.held = TakeOut(A::entities(static_cast<BlockRecord&>(*event.owner)), event.object);
                            break;
                        case Container::TableRecords: {
                            auto& table = static_cast<SymbolTableBase&>(*event.owner);
                            event.held = TakeOut(A::records(table), event.object);
                            table.forgetIndex();
                            break;
                        }
                        case Container::Objects:
                            event.held = TakeOut(db_.objects_, event.object);
                            break;
                    }
                } else if (event.held) {
                    // Reached only if an undo really took the object out; ownership then returns
                    // to the container before the tree is registered again.
                    switch (event.container) {
                        case Container::BlockEntities:
                            PutBack(A::entities(static_cast<BlockRecord&>(*event.owner)), std::move(event.held));
                            break;
                        case Container::TableRecords: {
                            auto& table = static_cast<SymbolTableBase&>(*event.owner);
                            PutBack(A::records(table), std::move(event.held));
                            table.forgetIndex();
                            break;
                        }
                        case Container::Objects:
                            PutBack(db_.objects_, std::move(event.held));
                            break;
                    }
                    db_.registerTree(*event.object);
                    db_.objectChanged(*event.object);
                }
                break;
        }
    };
    if (undo) {
        // Backwards, so that an entity added to a new block leaves that block before the block
        // itself is taken out.
        for (auto it = step.events.rbegin(); it != step.events.rend(); ++it) run(*it);
    } else {
        for (Event& event : step.events) run(event);
    }
    db_.nextHandle_ = undo ? step.handleBefore : step.handleAfter;
    replaying_ = false;
    db_.noteChange();
    // Read after noteChange(), so that isAt() compares against the count that includes this
    // replay.
    reachedCount_ = db_.changeCount();
}

std::uint64_t UndoJournal::position() const {
    if (open_ && !open_->events.empty()) return open_->serial;
    return done_.empty() ? basePosition_ : done_.back()->serial;
}

UndoJournal::Mark UndoJournal::mark() {
    // Closes loose changes, so that whatever follows the mark gets a step and serial of its own.
    if (depth_ == 0) closeStep();
    // A state in the middle of a step is never reached again by undo or
    // redo, which go from step to step: only the counter can tell it.
    const bool midStep = open_ && !open_->events.empty();
    return {midStep ? 0 : position(), db_.changeCount()};
}

bool UndoJournal::isAt(const Mark& mark) const {
    if (db_.changeCount() == mark.changeCount) return true;
    // Position alone is not enough: the counter must also stand where the last closed or replayed
    // step left it. A mark position of 0, taken in mid-step, can match only by the counter above.
    return recording_ && mark.position != 0 && position() == mark.position && db_.changeCount() == reachedCount_;
}

void UndoJournal::objectWillChange(DbObject& object) {
    if (!recording_ || replaying_) return;
    Step& step = openStep();
    // The first image in a step already holds the state before it; a later one would hold a
    // half-changed state.
    if (object.journalStep_ == step.serial) return;
    std::unique_ptr<DbObject> image = object.stateImage();
    // An image of another dynamic type would lose part of the state. The check comes before the
    // redo list is dropped or the object stamped, so a throw leaves both as they were.
    if (!image || typeid(static_cast<const DbObject&>(*image)) != typeid(object)) {
        throw std::logic_error("the undo journal cannot keep an image of a " + std::string(object.dxfName()) +
                               " (its kind makes no state image of its own)");
    }
    if (step.events.empty()) dropUndone();
    object.journalStep_ = step.serial;
    Event event;
    event.object = &object;
    event.held = std::move(image);
    step.events.push_back(std::move(event));
}

void UndoJournal::headerWillChange() {
    if (!recording_ || replaying_) return;
    Step& step = openStep();
    // One copy of the whole header serves the step, however many variables change.
    if (step.headerKept) return;
    if (step.events.empty()) dropUndone();
    step.headerKept = true;
    Event event;
    event.kind = Event::Kind::Header;
    event.header = db_.header_;
    step.events.push_back(std::move(event));
}

void UndoJournal::objectAdded(DbObject& object, Container container, DbObject* owner) {
    if (!recording_ || replaying_) return;
    Step& step = openStep();
    if (step.events.empty()) dropUndone();
    // Stamped as recorded, so later changes in this step make no image: undo removes the object
    // whole, and redo puts it back with those changes.
    object.journalStep_ = step.serial;
    Event event;
    event.kind = Event::Kind::Added;
    event.object = &object;
    event.container = container;
    event.owner = owner;
    step.events.push_back(std::move(event));
}

}  // namespace cad
