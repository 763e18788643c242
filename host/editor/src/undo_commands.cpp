// UNDO, U and REDO: the drawing's undo journal, a command at a time.

#include "host_commands.h"

#include <cstdlib>

#include "cadhost/base/strings.h"
#include "cadhost/editor/session.h"

namespace cad {

namespace {

// Takes back (or does again) up to `count` steps, naming each one.
void Step(Session& session, bool back, std::size_t count) {
    UndoJournal& journal = session.drawing().undoJournal();
    std::size_t done = 0;
    for (; done < count; ++done) {
        const std::string name = back ? journal.undoName() : journal.redoName();
        if (!(back ? journal.undo() : journal.redo())) break;
        session.print((back ? "\nZurückgenommen: " : "\nWiederhergestellt: ") + name);
    }
    if (done == 0) session.print(back ? "\nEs gibt nichts zurückzunehmen." : "\nEs gibt nichts wiederherzustellen.");
}

// UNDO asks how many commands to take back: a whole number, A (all), or
// Enter for one.
void Undo(Session& session) {
    while (true) {
        std::string answer;
        const PromptStatus status =
            session.getString("\nAnzahl der zurückzunehmenden Befehle oder [Alle] <1>: ", answer);
        if (status == PromptStatus::Cancel) return;
        if (status == PromptStatus::None) {
            Step(session, true, 1);
            return;
        }
        const std::string word = ToAsciiUpper(answer);
        if (word == "A" || word == "ALLE" || word == "_ALL") {
            Step(session, true, session.drawing().undoJournal().undoCount());
            return;
        }
        char* end = nullptr;
        const long count = std::strtol(answer.c_str(), &end, 10);
        if (*end == '\0' && count > 0) {
            Step(session, true, static_cast<std::size_t>(count));
            return;
        }
        if (!session.refuseAnswer("*Ungültige Eingabe* Erwartet wird eine positive ganze Zahl oder A (alle).")) return;
    }
}

}  // namespace

void RegisterUndoCommands(Session& session) {
    const unsigned flags = CommandFlags::kModal | CommandFlags::kOutsideUndo;
    session.commands().add(kHostCommandGroup, "UNDO", "UNDO", flags, [&session] { Undo(session); });
    session.commands().add(kHostCommandGroup, "U", "U", flags, [&session] { Step(session, true, 1); });
    session.commands().add(kHostCommandGroup, "REDO", "REDO", flags, [&session] { Step(session, false, 1); });
}

}  // namespace cad
