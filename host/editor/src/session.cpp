/*
 * Holds one host session: the open drawing, the command line's input and the commands that run
 * against them. run() reads command names and passes them to execute(), which finds the command
 * and lets runCommand() wrap it in an undo step, failure handling and saved status flags. Running
 * commands ask for answers through getPoint(), getString() and the other prompts, and command()
 * starts a nested command whose answers come from its arguments. Failures from these paths meet in
 * recordFailure(), which can close all input. Replacing the drawing has a fixed order: announce
 * unload, drop the index, swap, reset the state tied to it, announce load.
 */
#include "cadhost/editor/session.h"

#include <algorithm>
#include <stdexcept>

#include "cadhost/base/strings.h"
#include "expression.h"
#include "host_commands.h"
#include "prompts.h"

namespace cad {

namespace {

// Set as the last step of the constructor and cleared by the destructor, so it never points to a
// session whose construction threw.
Session* g_current = nullptr;

std::unique_ptr<InputSource> NoInput() { return std::make_unique<TextInput>("", "keine Eingabe"); }

// A message as a line of its own on the command line.
std::string OnNewLine(std::string_view message) {
    std::string line(1, '\n');
    return line.append(message);
}

// The in-memory variant starts from the same folder; only the kind of registry differs.
Registry RegistryOf(const SessionOptions& options) {
    std::filesystem::path folder = options.registryFolder.empty() ? DefaultRegistryFolder() : options.registryFolder;
    return options.registryInMemory ? Registry::inMemoryCopy(std::move(folder)) : Registry(std::move(folder));
}

}  // namespace

Session::Session(SessionOptions options)
    : frontEnd_(options.frontEnd ? std::move(options.frontEnd) : std::make_unique<HeadlessFrontEnd>()),
      input_(options.input ? std::move(options.input) : NoInput()),
      drawing_(Database::createDefault()),
      variables_(*this),
      registry_(RegistryOf(options)),
      stopAtFirstFailure_(options.stopAtFirstFailure) {
    // Throwing here leaves g_current with the first session, because the destructor does not run
    // for an object whose constructor threw.
    if (g_current != nullptr) throw std::logic_error("a host session is already running in this process");
    working_ = drawing_.get();
    drawingReplaced();
    modules_ = std::make_unique<ModuleLoader>(*this);
    registerHostCommands();
    g_current = this;
}

// Modules are unloaded while current() still returns this session and its members still exist, so
// their unload code can use both.
Session::~Session() {
    modules_->unloadAll();
    g_current = nullptr;
}

Session* Session::current() { return g_current; }

void Session::registerHostCommands() { RegisterHostCommands(*this); }

// ---- Drawing ---------------------------------------------------------------

Database& Session::database() { return *working_; }
// Stays the open drawing even while a WorkingDatabaseScope makes database() return another one.
Database& Session::drawing() { return *drawing_; }

// The file is read completely before anything changes: on an error the current drawing stays open
// and modules hear nothing.
Result<void> Session::openDrawing(const std::filesystem::path& path) {
    auto read = Database::readDxf(path);
    if (!read) return read.error();
    modules_->broadcast(AppMessage::UnloadDrawing);
    // Must be asked before the swap, since afterwards drawing_ no longer holds the old pointer. A
    // working database other than the drawing stays selected.
    bool workingIsDrawing = working_ == drawing_.get();
    // The index refers to the old model space, so it goes before that drawing is destroyed.
    index_.reset();
    drawing_ = std::move(read).value();
    if (workingIsDrawing) working_ = drawing_.get();
    drawingPath_ = path;
    // Comes before the load message, so that modules already find empty selections and a recording
    // journal.
    drawingReplaced();
    modules_->broadcast(AppMessage::LoadDrawing);
    return {};
}

// Same order as openDrawing(), but nothing can be refused first; the cleared path marks the
// drawing as having no file.
void Session::newDrawing() {
    modules_->broadcast(AppMessage::UnloadDrawing);
    bool workingIsDrawing = working_ == drawing_.get();
    index_.reset();
    drawing_ = Database::createDefault();
    if (workingIsDrawing) working_ = drawing_.get();
    drawingPath_.clear();
    drawingReplaced();
    modules_->broadcast(AppMessage::LoadDrawing);
}

// Writes the open drawing, not the working database. Path and saved mark move only on success, so
// after a failed save the drawing keeps its old path and mark.
Result<void> Session::saveDrawing(const std::filesystem::path& path) {
    Result<void> saved = drawing_->saveDxf(path);
    if (saved) {
        drawingPath_ = path;
        savedMark_ = drawing_->undoJournal().mark();
    }
    return saved;
}

// Built on first use and rebuilt when it belongs to another block than the current model space.
// Callers should fetch it anew rather than keep the reference across a drawing change.
SpatialIndex& Session::modelSpaceIndex() {
    if (!index_ || &index_->block() != &drawing_->modelSpace())
        index_ = std::make_unique<SpatialIndex>(drawing_->modelSpace());
    return *index_;
}

// Also called by the constructor. Both selections hold ids of the previous drawing and are
// emptied; the fresh journal records from here, and its present position counts as the saved
// state.
void Session::drawingReplaced() {
    pickSet_.clear();
    previousSelection_.clear();
    drawing_->undoJournal().setRecording(true);
    savedMark_ = drawing_->undoJournal().mark();
}

// Scopes nest: each remembers the database that was working before it and puts that one back. The
// database is not owned and must outlive the scope.
Session::WorkingDatabaseScope::WorkingDatabaseScope(Session& session, Database& database)
    : session_(session), previous_(session.working_) {
    session.working_ = &database;
}

Session::WorkingDatabaseScope::~WorkingDatabaseScope() { session_.working_ = previous_; }

// ---- Input and prompts -------------------------------------------------------

InputSource& Session::input() { return callInputs_.empty() ? *input_ : *callInputs_.back(); }

// End of input counts as a cancel, just like a typed cancel answer, so a command cannot wait
// forever on an exhausted script. On false, answer is untouched.
bool Session::readAnswer(std::string_view prompt, std::string& answer) {
    commandLine_.printPrompt(prompt);
    std::optional<std::string> token = input().nextToken();
    if (!token || IsCancelAnswer(*token)) {
        commandLine_.print("*Abbruch*");
        cancelCommand();
        return false;
    }
    commandLine_.printPrompt(*token);
    answer = std::move(*token);
    return true;
}

// An empty answer is None, not Cancel: the command goes on and may use its default.
PromptStatus Session::getString(std::string_view prompt, std::string& answer) {
    std::string text;
    if (!readAnswer(prompt, text)) return PromptStatus::Cancel;
    answer = std::move(text);
    return answer.empty() ? PromptStatus::None : PromptStatus::Ok;
}

PromptStatus Session::getPoint(std::string_view prompt, Point3d& point) {
    std::string keyword;
    return getPoint(prompt, PointRequest{}, point, keyword);
}

PromptStatus Session::getPoint(std::string_view prompt, const PointRequest& request, Point3d& point,
                               std::string& keyword) {
    commandLine_.printPrompt(prompt);
    PromptStatus status = frontEnd_->getPoint(*this, request, point, keyword);
    if (status == PromptStatus::Cancel) {
        commandLine_.print("*Abbruch*");
        cancelCommand();
    } else if (status == PromptStatus::Ok) {
        // Only a real point moves LASTPOINT; keywords, Enter and cancel leave it alone.
        variables_.set("LASTPOINT", HostValue(point));
    }
    return status;
}

// FILEDIA 0 asks on the command line, otherwise the front end's dialog is used. A dismissed dialog
// returns Cancel and leaves path unchanged.
PromptStatus Session::getFileName(const FileDialogOptions& options, std::string& path) {
    if (variables_.getShort("FILEDIA", 1) == 0) return PromptForFileName(*this, options, path);
    std::optional<std::string> chosen = frontEnd_->selectFile(*this, options);
    if (!chosen) return PromptStatus::Cancel;
    path = std::move(*chosen);
    return PromptStatus::Ok;
}

MessageBoxResult Session::messageBox(const MessageBoxOptions& options) { return frontEnd_->messageBox(*this, options); }

// ---- Commands ------------------------------------------------------------------

bool Session::isRunningCommandOf(const Module* module) const {
    // Searches all nested commands, not just the innermost. The null test keeps commands without a
    // module from matching each other.
    return module != nullptr &&
           std::find(runningModules_.begin(), runningModules_.end(), module) != runningModules_.end();
}

// Every failure is counted, but only the first reason and its input location are kept until
// clearFailure().
void Session::recordFailure(std::string reason) {
    ++failureCount_;
    if (!failure_) failure_ = StepFailure{input().location(), std::move(reason)};
    if (!stopAtFirstFailure_) return;
    // Nothing more of the script is read: every prompt still waiting is
    // cancelled, and the command loop ends.
    input_->close();
    // Nested calls read their own answers ahead of input_, so those sources have to be closed as
    // well.
    for (InputSource* answers : callInputs_) answers->close();
}

// failureCount_ is kept, so a run() in progress still reports the failure.
void Session::clearFailure() {
    failure_.reset();
    input_->reopen();
}

// Marks the running command as failed, which runCommand() turns into its status; recordFailure()
// alone does not.
void Session::failCommand(std::string reason) {
    failed_ = true;
    recordFailure(std::move(reason));
}

void Session::printRepairs() {
    const RepairReport& repairs = drawing_->repairs();
    if (repairs.empty()) return;
    print('\n' + RepairSummary(repairs, drawingPath_.filename().string()));
    for (const Repair& repair : repairs) print("\n  " + repair.describe());
}

void Session::printFailure(std::string_view message) {
    print(OnNewLine(message));
    failCommand(std::string(message));
}

// True means the prompt may ask again; false means the failure is recorded, input is closed and
// the prompt has to give up.
bool Session::refuseAnswer(std::string_view message) {
    if (!stopAtFirstFailure_) {
        print(OnNewLine(message));
        return true;
    }
    printFailure(message);
    return false;
}

CommandCallStatus Session::runCommand(const Command& command) {
    // The step is the drawing's that the command starts on; a command that
    // replaces the drawing (OPEN, NEW) leaves a journal that is gone.
    UndoJournal* journal = nullptr;
    if ((command.flags & CommandFlags::kOutsideUndo) == 0) {
        journal = &drawing_->undoJournal();
        journal->beginStep(command.globalName);
    }
    const Database* stepDrawing = drawing_.get();
    ++commandDepth_;
    runningModules_.push_back(command.module);
    // Commands nest through command(), so the outer command's flags are set aside. A cancelled
    // inner command then reports Cancelled without cancelling its caller.
    const bool outerCancelled = cancelled_;
    const bool outerFailed = failed_;
    cancelled_ = false;
    failed_ = false;
    // No exception from a command gets past this point; otherwise the module stack, depth and
    // flags below would not be restored.
    try {
        command.function();
    } catch (const std::exception& error) {
        printFailure("Fehler im Befehl " + command.globalName + ": " + error.what());
    } catch (...) {
        printFailure("Fehler im Befehl " + command.globalName);
    }
    // Failure wins over cancel when both flags are set.
    const CommandCallStatus status = failed_      ? CommandCallStatus::Failed
                                     : cancelled_ ? CommandCallStatus::Cancelled
                                                  : CommandCallStatus::Ok;
    cancelled_ = outerCancelled;
    failed_ = outerFailed;
    runningModules_.pop_back();
    --commandDepth_;
    if (journal && drawing_.get() == stepDrawing) journal->endStep();
    return status;
}

CommandCallStatus Session::execute(std::string_view typedName) {
    const Command* command = commands_.find(typedName);
    if (command == nullptr) {
        const std::string message =
            "Unbekannter Befehl \"" + std::string(StripCommandPrefixes(typedName)) + "\".  Drücken Sie F1 für Hilfe.";
        print("\n" + message);
        // Recorded without failCommand(): the name never ran, so a command that called it is not
        // itself marked as failed.
        recordFailure(message);
        return CommandCallStatus::UnknownCommand;
    }
    // The function may remove its own command (an unload): keep it alive.
    Command running = *command;
    return runCommand(running);
}

// The first argument is the command name and must be a string; the rest become answers in order.
// Three arguments thus give one name and two answers.
CommandCallStatus Session::command(const HostValues& arguments) {
    if (arguments.empty() || !std::holds_alternative<std::string>(arguments.front())) {
        print("\nBefehlsaufruf ohne Befehlsnamen.");
        recordFailure("Befehlsaufruf ohne Befehlsnamen.");
        return CommandCallStatus::Refused;
    }
    std::deque<std::string> answers;
    for (std::size_t i = 1; i < arguments.size(); ++i) answers.push_back(ToAnswerText(arguments[i]));
    AnswerInput input(std::move(answers));

    bool echoed = commandLine_.promptsEchoed();
    if (variables_.getShort("CMDECHO", 1) == 0) commandLine_.setPromptsEchoed(false);
    const std::string& name = std::get<std::string>(arguments.front());
    commandLine_.printPrompt("\nBefehl: " + name);
    // The pointer refers to a local object, so it must be popped before this function returns.
    callInputs_.push_back(&input);
    CommandCallStatus status = execute(name);
    callInputs_.pop_back();
    commandLine_.setPromptsEchoed(echoed);
    return status;
}

// True when this run added no failures; earlier ones do not count.
bool Session::run() {
    const int failuresBefore = failureCount_;
    evaluateQueuedExpressions();
    while (!quitRequested_) {
        std::optional<std::string> name = input_->nextToken();
        if (!name) break;
        if (name->empty()) continue;
        print("\nBefehl: " + *name);
        // The rest of the line was meant as answers to the unknown command and would otherwise be
        // run as command names.
        if (execute(*name) == CommandCallStatus::UnknownCommand) input_->discardLine();
        evaluateQueuedExpressions();
    }
    return failureCount_ == failuresBefore;
}

// ---- Expressions -------------------------------------------------------------------

void Session::queueExpression(std::string expression) { expressions_.push_back(std::move(expression)); }

void Session::evaluateQueuedExpressions() {
    while (!expressions_.empty()) {
        // Taken out of the queue before it runs, because the command may queue more expressions;
        // the loop evaluates those too, in order.
        std::string expression = std::move(expressions_.front());
        expressions_.erase(expressions_.begin());
        std::string why;
        std::optional<std::vector<std::string>> call = ParseCommandExpression(expression, why);
        if (!call) {
            print("\nAusdruck wird nicht ausgewertet (" + why + "): " + expression);
            continue;
        }
        HostValues arguments(call->begin(), call->end());
        command(arguments);
    }
}

// ---- Menus ---------------------------------------------------------------------------

bool Session::isMenuGroupLoaded(std::string_view group) const {
    return std::any_of(menuGroups_.begin(), menuGroups_.end(),
                       [&](const MenuGroup& loaded) { return EqualsIgnoringAsciiCase(loaded.name, group); });
}

bool Session::loadMenuFile(const std::filesystem::path& path) {
    std::string error;
    std::optional<MenuGroup> group = ReadMenuFile(path, error);
    if (!group) {
        printFailure("Anpassungsdatei kann nicht geladen werden: " + error);
        return false;
    }
    // Group names are compared without ASCII case. A duplicate is only reported, whereas an
    // unreadable file counts as a failure.
    if (isMenuGroupLoaded(group->name)) {
        print("\nDie Anpassungsgruppe \"" + group->name + "\" ist bereits geladen.");
        return false;
    }
    print("\nAnpassungsgruppe \"" + group->name + "\" erfolgreich geladen.");
    menuGroups_.push_back(std::move(*group));
    return true;
}

}  // namespace cad
