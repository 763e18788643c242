/*
 * Answers the editor's requests for points, drags, files and message boxes without a window.
 * Points and drags take their answers as tokens from the session's input, where an empty token
 * stands for Enter and a missing one for Cancel. An answer that does not fit goes to refuseAnswer,
 * whose result decides between reading the next token and cancelling. Message boxes do not wait
 * for input: they are printed, recorded and answered at once.
 */
#include "cadhost/editor/front_end.h"

#include <cmath>

#include "cadhost/base/numbers.h"
#include "cadhost/editor/session.h"
#include "prompts.h"

namespace cad {

namespace {

// Leaves `value` untouched when the text is not a number.
bool ParseNumber(std::string_view text, double& value) {
    const std::optional<double> number = ParseReal(text);
    if (number) value = *number;
    return number.has_value();
}

std::string_view IconWord(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Stop:
            return "Fehler";
        case MessageBoxIcon::Exclamation:
            return "Warnung";
        case MessageBoxIcon::Question:
            return "Frage";
        case MessageBoxIcon::Information:
            return "Hinweis";
        case MessageBoxIcon::None:
            break;
    }
    return {};
}

// The answer messageBox gives in place of a user: the affirmative or first choice of each button
// set, such as Yes for YesNoCancel.
MessageBoxResult FirstButton(MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::Ok:
        case MessageBoxButtons::OkCancel:
            return MessageBoxResult::Ok;
        case MessageBoxButtons::YesNo:
        case MessageBoxButtons::YesNoCancel:
            return MessageBoxResult::Yes;
        case MessageBoxButtons::RetryCancel:
            return MessageBoxResult::Retry;
        case MessageBoxButtons::AbortRetryIgnore:
            return MessageBoxResult::Abort;
    }
    return MessageBoxResult::Ok;
}

}  // namespace

EditorFrontEnd::~EditorFrontEnd() = default;

// Takes two or three numbers separated by commas; z stays 0 when left out, so "1,2" gives (1, 2,
// 0), while "5" gives nothing.
std::optional<Point3d> ParsePoint(std::string_view text) {
    double coordinates[3] = {0.0, 0.0, 0.0};
    int count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // The count is tested first, so a fourth part is rejected before it could index past the
        // three coordinates.
        if (count == 3 || !ParseNumber(part, coordinates[count])) return std::nullopt;
        ++count;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 2) return std::nullopt;
    return Point3d(coordinates[0], coordinates[1], coordinates[2]);
}

PromptStatus HeadlessFrontEnd::getPoint(Session& session, const PointRequest& request, Point3d& point,
                                        std::string& keyword) {
    while (true) {
        std::optional<std::string> answer = session.input().nextToken();
        if (!answer || IsCancelAnswer(*answer)) return PromptStatus::Cancel;
        session.commandLine().printPrompt(*answer);
        if (answer->empty()) return PromptStatus::None;
        // A point is tried before a keyword, so with keywords allowed the caller receives as a
        // word only what does not parse as a point, such as "45".
        if (std::optional<Point3d> p = ParsePoint(*answer)) {
            point = *p;
            return PromptStatus::Ok;
        }
        if (request.keywords) {
            keyword = *answer;
            return PromptStatus::Keyword;
        }
        // When refuseAnswer returns true the loop reads the next token; the refused one is already
        // used up.
        if (!session.refuseAnswer("Punkt erforderlich (x,y oder x,y,z): \"" + *answer + "\" in " +
                                  session.input().location()))
            return PromptStatus::Cancel;
    }
}

DragStatus HeadlessFrontEnd::drag(Session& session, Jig& jig) {
    // The jig is sampled once more with the Cancel status, so that it learns of the end; whatever
    // that sample returns, the drag ends as Cancel.
    auto cancel = [&jig] {
        jig.setCurrentSample(DragStatus::Cancel, {});
        jig.sample();
        return DragStatus::Cancel;
    };
    while (true) {
        std::optional<std::string> answer = session.input().nextToken();
        if (!answer || IsCancelAnswer(*answer)) return cancel();
        session.commandLine().printPrompt(*answer);
        if (answer->empty()) {
            // Enter counts only when the jig accepts a null response; otherwise it is refused like
            // a wrong answer.
            if ((jig.userInputControls() & JigInput::kNullResponseAccepted) != 0) {
                jig.setCurrentSample(DragStatus::Null, {});
                return jig.sample();
            }
            if (!session.refuseAnswer("Punkt erforderlich.")) return cancel();
            session.print(jig.prompt());
            continue;
        }
        std::optional<Point3d> point = ParsePoint(*answer);
        if (!point) {
            if (!session.refuseAnswer("Punkt erforderlich (x,y oder x,y,z): \"" + *answer + "\" in " +
                                      session.input().location()))
                return cancel();
            session.print(jig.prompt());
            continue;
        }
        // The sample has to be set before sample() is called, since the jig reads its point from
        // it. One valid point ends the drag: there are no intermediate positions.
        jig.setCurrentSample(DragStatus::Normal, *point);
        DragStatus status = jig.sample();
        if (status == DragStatus::Normal) {
            // update() runs only for a Normal sample, and its failure turns the drag into a
            // Cancel.
            if (!jig.update()) return DragStatus::Cancel;
            return DragStatus::Normal;
        }
        // The pick lies where the entity already is: it is placed there.
        if (status == DragStatus::NoChange) return DragStatus::Normal;
        return status;
    }
}

std::optional<std::string> HeadlessFrontEnd::selectFile(Session& session, const FileDialogOptions& options) {
    std::string path;
    if (PromptForFileName(session, options, path) != PromptStatus::Ok) return std::nullopt;
    return path;
}

// With the caption "Plot" and the Exclamation icon the output starts with "[Plot] Warnung: ";
// without an icon word the colon is left out too.
MessageBoxResult HeadlessFrontEnd::messageBox(Session& session, const MessageBoxOptions& options) {
    std::string text = "\n[" + options.caption + "] ";
    std::string_view word = IconWord(options.icon);
    if (!word.empty()) text += std::string(word) + ": ";
    text += options.text;
    session.print(text);
    // The options are kept in call order, as a record of the boxes that were shown.
    messageBoxes_.push_back(options);
    return FirstButton(options.buttons);
}

}  // namespace cad
