/*
 * Asks for a file name in text form and checks it against the same options a file dialog would
 * get. Each answer is completed with the default extension, then tested for its folder and, if
 * wanted, for the file. A refused answer is asked again as long as the session allows it; the
 * caller's path is written only on success.
 */
#include "prompts.h"

#include <filesystem>

#include "cadhost/base/strings.h"
#include "cadhost/editor/session.h"

namespace cad {

bool IsCancelAnswer(const std::string& answer) { return EqualsIgnoringAsciiCase(answer, "*cancel*"); }

PromptStatus PromptForFileName(Session& session, const FileDialogOptions& options, std::string& path) {
    std::string prompt = "\n" + options.title;
    if (!prompt.empty() && prompt.back() != ':') prompt += ':';
    prompt += ' ';
    std::string extension = options.defaultExtension;
    // The default may come as "*.pdf", ".pdf" or "pdf"; all are cut down to the bare "pdf".
    if (extension.rfind("*.", 0) == 0) extension.erase(0, 2);
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    while (true) {
        std::string answer;
        PromptStatus status = session.getString(prompt, answer);
        // Enter without a name counts as cancelling, since there is no default.
        if (status != PromptStatus::Ok) return PromptStatus::Cancel;
        std::filesystem::path chosen(answer);
        std::error_code error;
        // A name without extension gets the default one, unless it names a
        // file that exists as typed and is to be opened: that file is meant.
        const bool existsAsTyped = !options.save && std::filesystem::is_regular_file(chosen, error);
        if (!chosen.has_extension() && !extension.empty() && !existsAsTyped) chosen += "." + extension;
        // A bare name has an empty parent path, which would fail the folder test, so the current
        // folder stands in.
        std::filesystem::path folder = chosen.has_parent_path() ? chosen.parent_path() : std::filesystem::path(".");
        std::string refusal;
        if (options.pathMustExist && !std::filesystem::is_directory(folder, error))
            refusal = "Pfad nicht gefunden: \"" + folder.string() + "\"";
        else if (options.fileMustExist && !std::filesystem::is_regular_file(chosen, error))
            refusal = "Datei nicht gefunden: \"" + chosen.string() + "\"";
        if (!refusal.empty()) {
            if (session.refuseAnswer(refusal)) continue;
            return PromptStatus::Cancel;
        }
        path = chosen.string();
        return PromptStatus::Ok;
    }
}

}  // namespace cad
