#pragma once

// The host session: one per process, reachable by every loaded module as
// cad::Session::current(). It holds the drawing, the command line with its
// input, the command stack, the system variables, the queue of expressions,
// the loaded menu groups, the registry and the loaded modules.
//
//     cad::Session& session = *cad::Session::current();
//     session.print("\nHallo");
//     cad::Database& db = session.database();          // the working drawing
//     session.command({std::string("._explode"), std::string("_l")});
//
// Commands run one at a time on the thread that created the session.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/result.h"
#include "cadhost/db/spatial_index.h"
#include "cadhost/editor/command_line.h"
#include "cadhost/editor/commands.h"
#include "cadhost/editor/front_end.h"
#include "cadhost/editor/host_value.h"
#include "cadhost/editor/input.h"
#include "cadhost/editor/menus.h"
#include "cadhost/editor/modules.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/registry/registry.h"

namespace cad {

struct SessionOptions {
    // The registry folder; empty: DefaultRegistryFolder().
    std::filesystem::path registryFolder;
    // The registry is a copy of that folder's in memory (Registry::inMemoryCopy):
    // what the session writes reaches no file.
    bool registryInMemory = false;
    // How the session meets the user; null: a HeadlessFrontEnd.
    std::unique_ptr<EditorFrontEnd> frontEnd;
    // Where commands and answers come from; null: no input at all.
    std::unique_ptr<InputSource> input;
    // The input is a script that ends at its first failing step (a command
    // that failed, an unknown command name, a refused answer): nothing of it
    // is read after that, so later steps never run on a wrong state. Without
    // it a failure is reported and the input goes on (a user typing).
    bool stopAtFirstFailure = false;
};

// Failed: the command ran but could not do what was asked (a file not read,
// a drawing not saved); Cancelled: a prompt was cancelled.
enum class CommandCallStatus { Ok, UnknownCommand, Cancelled, Refused, Failed };

// A step that failed, and where the input stood.
struct StepFailure {
    std::string location;  // "script.scr:12": the line read last
    std::string reason;    // the message, as the command line shows it (without "\n")
};

class Session {
public:
    // Makes this the process's current session, with a new default drawing
    // and the host's own commands. Throws std::logic_error while another
    // session is current.
    explicit Session(SessionOptions options = {});
    // Unloads every module and ends the session.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The current session, or null when there is none.
    static Session* current();

    // ---- Drawing -------------------------------------------------------
    // The working drawing: the session's drawing unless a scope switched it.
    Database& database();
    // The drawing the session has open, whatever the working one is.
    Database& drawing();
    // The file the drawing came from or was last saved to; empty for a new one.
    const std::filesystem::path& drawingPath() const { return drawingPath_; }
    // Replaces the drawing with one read from a DXF file; on failure the
    // current drawing stays and the error names the file and line.
    Result<void> openDrawing(const std::filesystem::path& path);
    // Replaces the drawing with a new default one.
    void newDrawing();
    // Saves the session's drawing as DXF; on success it belongs to `path`.
    Result<void> saveDrawing(const std::filesystem::path& path);
    // Whether the session's drawing changed since it was opened, made or
    // last saved (its change counter moved; see Database::changeCount),
    // unless undo or redo led back to that state. What modules change when
    // told of a new drawing counts.
    bool isDrawingModified() const { return !drawing_->undoJournal().isAt(savedMark_); }

    // Makes another drawing the working drawing for the life of the scope
    // (e.g. a dialog's preview drawing); restores the previous one.
    class WorkingDatabaseScope {
    public:
        WorkingDatabaseScope(Session& session, Database& database);
        ~WorkingDatabaseScope();
        WorkingDatabaseScope(const WorkingDatabaseScope&) = delete;
        WorkingDatabaseScope& operator=(const WorkingDatabaseScope&) = delete;

    private:
        Session& session_;
        Database* previous_;
    };

    // ---- Command line and input ------------------------------------------
    CommandLine& commandLine() { return commandLine_; }
    const CommandLine& commandLine() const { return commandLine_; }
    // Prints on the command line as given ("\n" starts a new line).
    void print(std::string_view text) { commandLine_.print(text); }
    // Prints what reading the drawing repaired, its summary and a line per
    // repair, when it repaired anything: what is shown on opening a drawing.
    void printRepairs();
    // The input prompts read from: during a command call the call's answers,
    // otherwise the session's input (empty when none was given).
    InputSource& input();
    EditorFrontEnd& frontEnd() { return *frontEnd_; }
    const NativeWindow* mainWindow() const { return frontEnd_->mainWindow(); }

    // Prompts. Each prints its prompt, reads an answer and gives Cancel for
    // "*Cancel*" or the end of the input.
    PromptStatus getString(std::string_view prompt, std::string& answer);
    PromptStatus getPoint(std::string_view prompt, Point3d& point);
    // The same with a base point, a window or words (PointRequest).
    PromptStatus getPoint(std::string_view prompt, const PointRequest& request, Point3d& point, std::string& keyword);
    // Asks for objects of model space until Enter ("Objekte wählen: ";
    // the answers are described in selection.h). Gives None for an empty
    // selection, Cancel when cancelled; the selection becomes the previous
    // one ("V").
    PromptStatus getSelection(std::vector<ObjectId>& selection);

    // ---- Selection -----------------------------------------------------------
    // The objects chosen before a command (noun first, verb after): an
    // editing command takes them instead of asking, and empties the set.
    std::vector<ObjectId>& pickSet() { return pickSet_; }
    // What the selection prompt that waits has chosen so far (shown
    // highlighted on the desktop); empty when none waits.
    const std::vector<ObjectId>& selectionInProgress() const { return selecting_; }
    // The last selection a command used ("V" selects it again).
    std::vector<ObjectId>& previousSelection() { return previousSelection_; }
    // The spatial index of the drawing's model space, made when first asked
    // for and kept current by the drawing's changes.
    SpatialIndex& modelSpaceIndex();
    // How near a picked point must come to an entity: the front end's pick
    // box in drawing units (the headless one: 0.5).
    double pickRadius() const { return pickRadius_; }
    void setPickRadius(double radius) { pickRadius_ = radius; }
    // A file choice: the front end's dialog, or with FILEDIA 0 (and always
    // headless) a prompt for the path. The default extension is added to a
    // name without one; a path whose folder (or, when asked, whose file) does
    // not exist is refused with a message and asked again.
    PromptStatus getFileName(const FileDialogOptions& options, std::string& path);
    MessageBoxResult messageBox(const MessageBoxOptions& options);

    // ---- Commands ----------------------------------------------------------
    CommandStack& commands() { return commands_; }
    // Runs the command a typed name means, its prompts reading from input().
    // An unknown name prints the host's answer and gives UnknownCommand.
    // What a command (with the commands it runs) changes in the drawing is
    // one step of the drawing's undo journal, named after the command.
    CommandCallStatus execute(std::string_view typedName);
    // Runs a command synchronously: the first item is the command name, the
    // others answer its prompts in order; prompts beyond them see the end of
    // input. CMDECHO 0 keeps the command's prompts off the command line. The
    // command has finished when the call returns.
    CommandCallStatus command(const HostValues& arguments);
    // The command loop: evaluates queued expressions, then reads and runs
    // commands from the input until it ends or QUIT. A failing command or an
    // unknown name is reported and the loop goes on, unless the session stops
    // at the first failure. True when no step failed.
    bool run();
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    bool isCommandActive() const { return commandDepth_ > 0; }
    // True while a command of the module runs (it may then not be unloaded).
    bool isRunningCommandOf(const Module* module) const;
    // Marks the running command as cancelled (a prompt was cancelled).
    void cancelCommand() { cancelled_ = true; }
    // Marks the running command as failed: it could not do what was asked.
    // Prints nothing (a module whose command ends silently stays silent);
    // `reason` is kept for whoever runs the command, e.g. a script that
    // names why it stopped. With stopAtFirstFailure the input ends here.
    void failCommand(std::string reason = {});
    // Prints the message as a line of the command line and fails the running
    // command with it.
    void printFailure(std::string_view message);
    // For a prompt whose answer is refused: prints the message; true when the
    // prompt asks again, false when the script ends here (the command has
    // failed with the message and the prompt is to give Cancel).
    bool refuseAnswer(std::string_view message);
    // The first failure of the session (commands, unknown names, refused
    // answers), until clearFailure().
    const std::optional<StepFailure>& failure() const { return failure_; }
    // Forgets the failure and lets an input stopped by it be read again: for
    // a program that runs independent steps on one session (a profile after
    // one that failed).
    void clearFailure();
    bool stopsAtFirstFailure() const { return stopAtFirstFailure_; }

    // ---- System variables --------------------------------------------------
    SystemVariables& variables() { return variables_; }

    // ---- Expressions evaluated after loading ---------------------------------
    // Queues an expression. Understood is a call of `command` with string
    // arguments, (command "_.CUILOAD" "C:/a/b.cuix"), with the escapes
    // \" \\ \n \t \r inside texts; anything else is reported on the
    // command line, never run.
    void queueExpression(std::string expression);
    // Evaluates and empties the queue (done by run() before each command and
    // after demand loading).
    void evaluateQueuedExpressions();

    // ---- Menus -------------------------------------------------------------
    bool isMenuGroupLoaded(std::string_view group) const;
    // Loads a partial menu file; false with a message on the command line
    // (a file that cannot be read fails the running command; a group loaded
    // already is only said).
    bool loadMenuFile(const std::filesystem::path& path);
    const std::vector<MenuGroup>& menuGroups() const { return menuGroups_; }

    // ---- Registry and modules ----------------------------------------------
    Registry& registry() { return registry_; }
    ModuleLoader& modules() { return *modules_; }

private:
    friend class WorkingDatabaseScope;
    void registerHostCommands();
    // A drawing opened or made: its journal records, and it is as saved.
    void drawingReplaced();
    bool readAnswer(std::string_view prompt, std::string& answer);
    CommandCallStatus runCommand(const Command& command);
    void recordFailure(std::string reason);

    CommandLine commandLine_;
    std::unique_ptr<EditorFrontEnd> frontEnd_;
    std::unique_ptr<InputSource> input_;
    std::vector<InputSource*> callInputs_;  // answers of running command calls
    std::unique_ptr<Database> drawing_;
    Database* working_ = nullptr;
    std::filesystem::path drawingPath_;
    UndoJournal::Mark savedMark_;          // the drawing's state when opened, made or saved
    std::unique_ptr<SpatialIndex> index_;  // of drawing_'s model space
    std::vector<ObjectId> pickSet_;
    std::vector<ObjectId> previousSelection_;
    std::vector<ObjectId> selecting_;
    double pickRadius_ = 0.5;
    CommandStack commands_;
    SystemVariables variables_;
    Registry registry_;
    std::vector<std::string> expressions_;
    std::vector<MenuGroup> menuGroups_;
    std::unique_ptr<ModuleLoader> modules_;
    int commandDepth_ = 0;
    std::vector<const Module*> runningModules_;  // owners of the running commands
    bool cancelled_ = false;
    bool failed_ = false;  // the running command failed
    bool stopAtFirstFailure_ = false;
    std::optional<StepFailure> failure_;
    int failureCount_ = 0;
    bool quitRequested_ = false;
};

}  // namespace cad
