/*
 * Implements the host's commands for drawing files, exploding, auditing, menu files, modules and
 * variables as functions that take a Session. Those that need an answer prompt for it through the
 * session and return without a message of their own when the prompt does not end in Ok; failures
 * they detect go to printFailure. RegisterHostCommands puts them on the command stack and then has
 * the undo, edit, property and plot commands registered.
 */
#include "host_commands.h"

#include <cstdlib>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/editor/session.h"

namespace cad {

// Both option sets are built on first use and live until the program ends, so callers may keep the
// reference. Only opening demands that the file exists.
const FileDialogOptions& DrawingFileOptions(bool save) {
    static const FileDialogOptions open = [] {
        FileDialogOptions o;
        o.title = "Zeichnungsdatei öffnen:";
        o.filter = "Zeichnung (*.dxf)|*.dxf|";
        o.defaultExtension = "dxf";
        o.fileMustExist = true;
        return o;
    }();
    static const FileDialogOptions saveAs = [] {
        FileDialogOptions o;
        o.title = "Zeichnung speichern unter:";
        o.filter = "Zeichnung (*.dxf)|*.dxf|";
        o.defaultExtension = "dxf";
        o.save = true;
        return o;
    }();
    return save ? saveAs : open;
}

namespace {

bool IsLastSelection(std::string_view typed) {
    std::string answer = ToAsciiUpper(typed);
    // One leading underscore is dropped, so "_l" and "_Last" are understood as well; a second one
    // would make the answer invalid.
    if (!answer.empty() && answer.front() == '_') answer.erase(0, 1);
    return answer == "L" || answer == "LAST" || answer == "LETZTES";
}

void SaveAs(Session& session) {
    std::string path;
    if (session.getFileName(DrawingFileOptions(true), path) != PromptStatus::Ok) return;
    if (Result<void> saved = session.saveDrawing(path); !saved) {
        session.printFailure("Zeichnung nicht gespeichert: " + saved.error().describe());
    }
}

void Open(Session& session) {
    std::string path;
    if (session.getFileName(DrawingFileOptions(false), path) != PromptStatus::Ok) return;
    if (Result<void> opened = session.openDrawing(path); !opened) {
        session.printFailure("Zeichnung nicht geöffnet: " + opened.error().describe());
        return;
    }
    // Reached only after a successful open, so the repairs printed belong to the drawing just
    // read.
    session.printRepairs();
}

// What reading the drawing repaired, and what it would need now (references
// that saving would replace, what reading it saved would repair).
void Audit(Session& session) {
    const Database& drawing = session.drawing();
    // The repairs made while reading are reported under the file name, so this part is left out
    // for a drawing without a path.
    if (!session.drawingPath().empty()) {
        const std::string name = session.drawingPath().filename().string();
        session.print('\n' + RepairSummary(drawing.repairs(), name));
        for (const Repair& repair : drawing.repairs()) session.print("\n  " + repair.describe());
    }
    // This is worked out afresh on each AUDIT and through a const reference: the command lists
    // what is needed and repairs nothing itself.
    const RepairReport now = drawing.audit();
    session.print("\nJetzt zu reparieren: " + CountRepairs(now));
    for (const Repair& repair : now) session.print("\n  " + repair.describe());
}

void Save(Session& session) {
    // Without a path there is no file to write to, so the name is asked for as in SAVEAS.
    if (session.drawingPath().empty()) {
        SaveAs(session);
        return;
    }
    if (Result<void> saved = session.saveDrawing(session.drawingPath()); !saved) {
        session.printFailure("Zeichnung nicht gespeichert: " + saved.error().describe());
    }
}

// Explodes the last entity of model space. Only the selection "L" (last) is
// understood; an empty answer selects nothing.
void Explode(Session& session) {
    std::string answer;
    while (true) {
        PromptStatus status = session.getString("\nObjekte wählen: ", answer);
        if (status != PromptStatus::Ok) return;
        if (IsLastSelection(answer)) break;
        // When refuseAnswer returns true the prompt is repeated; otherwise the command ends with
        // nothing changed.
        if (!session.refuseAnswer("*Ungültige Auswahl* Erwartet wird L (das zuletzt erstellte Objekt).")) return;
    }
    Database& db = session.database();
    BlockRecord& modelSpace = db.modelSpace();
    std::vector<Entity*> entities = modelSpace.entities();
    if (entities.empty()) {
        session.commandLine().printPrompt("\n0 gefunden");
        return;
    }
    session.commandLine().printPrompt("\n1 gefunden");
    // The last entity in model space is the one "L" means. Only a block reference can be exploded;
    // the cast gives null for other kinds.
    auto* reference = dynamic_cast<BlockReference*>(entities.back());
    if (reference == nullptr) {
        session.printFailure("1 Objekt konnte nicht aufgelöst werden.");
        return;
    }
    // A reference is only replaced when every entity of its block comes out:
    // what cannot be transformed into place would otherwise be lost.
    const auto* block = db.get<BlockRecord>(reference->blockId());
    std::vector<std::unique_ptr<Entity>> parts = reference->explode();
    // If a block holds 5 entities and only 4 parts come out, the command stops here; the parts are
    // freed with the vector and the reference stays.
    if (block == nullptr || parts.size() != block->entities().size()) {
        session.printFailure("1 Objekt konnte nicht aufgelöst werden.");
        return;
    }
    // The parts pass into the ownership of model space before the reference is erased.
    for (auto& part : parts) modelSpace.append(std::move(part));
    reference->erase();
}

void CuiLoad(Session& session) {
    std::string path;
    if (session.getString("\nName der Anpassungsdatei: ", path) != PromptStatus::Ok) return;
    session.loadMenuFile(path);
}

void AppLoad(Session& session) {
    std::string path;
    if (session.getString("\nName der Anwendungsdatei: ", path) != PromptStatus::Ok) return;
    std::string message;
    // `message` is filled by the load and is shown only when the status is not Ok.
    LoadStatus status = session.modules().load(path, message);
    if (status == LoadStatus::Ok) return;
    session.printFailure("Anwendung nicht geladen: " + message);
}

void AppUnload(Session& session) {
    std::string name;
    if (session.getString("\nName der Anwendung: ", name) != PromptStatus::Ok) return;
    std::string message;
    if (session.modules().unload(name, message) == UnloadStatus::Ok) return;
    session.printFailure("Anwendung nicht entladen: " + message);
}

// SETVAR NAME VALUE: the value is read in the variable's own type.
void SetVar(Session& session) {
    std::string name;
    if (session.getString("\nName der Variablen: ", name) != PromptStatus::Ok) return;
    // The present value does two jobs: its type decides how the text is read, and it is shown in
    // the prompt as the current setting.
    std::optional<HostValue> current = session.variables().get(name);
    if (!current) {
        session.printFailure("Unbekannte Variable \"" + name + "\".");
        return;
    }
    std::string text;
    if (session.getString("\nNeuen Wert für " + name + " eingeben <" + ToAnswerText(*current) + ">: ", text) !=
        PromptStatus::Ok) {
        return;
    }
    // A text variable takes the answer as it is; the branches below replace the value for the
    // other types.
    HostValue value = text;
    bool ok = true;
    char* end = nullptr;
    if (std::holds_alternative<std::int16_t>(*current)) {
        long number = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number that fits 16 bits: "12x" fails because `end` stops at
        // the x, and "40000" because it exceeds 32767. The cast below may then yield a meaningless
        // value, but it is not used while `ok` is false.
        ok = *end == '\0' && number >= INT16_MIN && number <= INT16_MAX;
        value = static_cast<std::int16_t>(number);
    } else if (std::holds_alternative<double>(*current)) {
        const std::optional<double> number = ParseReal(text);
        ok = number.has_value();
        if (number) value = *number;
    } else if (std::holds_alternative<Point3d>(*current)) {
        // Read like a typed point, so "1,2" sets z to 0.
        std::optional<Point3d> point = ParsePoint(text);
        ok = point.has_value();
        if (point) value = *point;
    }
    // A text that could not be read never reaches set(), so the variable keeps its value. Both
    // kinds of failure end in the same message.
    VariableStatus status = ok ? session.variables().set(name, value) : VariableStatus::WrongType;
    if (status != VariableStatus::Ok) {
        session.printFailure("Wert \"" + text + "\" für " + name + " ungültig.");
    }
}

}  // namespace

void RegisterHostCommands(Session& session) {
    struct Entry {
        const char* name;
        void (*function)(Session&);
    };
    // The entries without captures convert to plain function pointers, which lets them share the
    // table with the named functions.
    static const Entry entries[] = {
        {"OPEN", Open},
        {"NEW", [](Session& s) { s.newDrawing(); }},
        {"SAVE", Save},
        {"SAVEAS", SaveAs},
        {"QUIT", [](Session& s) { s.requestQuit(); }},
        {"EXPLODE", Explode},
        {"AUDIT", Audit},
        {"CUILOAD", CuiLoad},
        {"APPLOAD", AppLoad},
        {"APPUNLOAD", AppUnload},
        {"SETVAR", SetVar},
    };
    for (const Entry& entry : entries) {
        // The pointer is copied into the closure, but the session is captured by reference, so it
        // must outlive its command stack's use of these functions. Each name is both the global
        // and the local one, so "OPEN" and "_OPEN" find the same command.
        auto function = entry.function;
        session.commands().add(kHostCommandGroup, entry.name, entry.name, CommandFlags::kModal,
                               [&session, function] { function(session); });
    }
    RegisterUndoCommands(session);
    RegisterEditCommands(session);
    RegisterPropertyCommands(session);
    RegisterPlotCommand(session);
}

}  // namespace cad
