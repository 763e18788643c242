#include "profile/profile_command.h"

#include <string>

#include "cadhost/editor/session.h"
#include "cadhost/ui/dialog.h"
#include "cadhost/ui/resources.h"
#include "config/display_settings.h"
#include "config/drawing_store.h"
#include "config/element_definitions.h"
#include "config/line_definitions.h"
#include "dialog/dialog_draw.h"
#include "draw/profile_drawing.h"
#include "profile/drawing_preparation.h"
#include "profile/profile_check.h"
#include "profile/profile_data.h"
#include "shell/rinnwerk_app.h"

namespace chvt {
namespace {

// The profile file choice: one filter for both extensions, no initial name.
cad::FileDialogOptions ProfileFileDialog() {
    cad::FileDialogOptions options;
    options.title = "Profildatei zum Öffnen auswählen:";
    options.filter = "Wasserbau Profildatei (*.txt,*.dat)|*.txt;*.dat|";
    options.filterIndex = 1;
    options.defaultExtension = "*.txt";
    options.hideReadOnly = true;
    options.pathMustExist = true;
    options.fileMustExist = false;  // a missing file is the reader's to find
    return options;
}

// A reader failed: the run ends without a word, but the host learns that the
// command failed and why, in the host's language (a script run by the host
// stops there and says so).
void EndFailed(cad::Session& session, const ReadFailure& failure) {
    session.failCommand(Describe(failure, cad::Language::German));
}

}  // namespace

void CHVTTiefmark() {
    cad::Session* session = cad::Session::current();
    if (!session) return;
    ReadFailure failure;

    DisplaySettings settingsFromFile;
    if (!ReadSettingsFile(settingsFromFile, &failure)) return EndFailed(*session, failure);
    DisplaySettings settings = settingsFromFile;
    ReadSettingsFromDrawing(settings);
    currentDisplaySettings = settings;

    ElementDefinitions definitionsFromFile;
    if (!ReadElementDefinitionsFile(definitionsFromFile, &failure)) return EndFailed(*session, failure);
    currentElementDefinitions = definitionsFromFile;
    ReadDefinitionsFromDrawing(currentElementDefinitions);

    if (!PrepareLayers(currentElementDefinitions)) return;
    if (!PrepareTextStyles(currentElementDefinitions)) return;
    WriteDefinitionsToDrawing(ElementDefinitions(currentElementDefinitions));

    if (!ReadLineDefinitionsFile(currentLineDefinitions, &failure)) return EndFailed(*session, failure);

    std::string profilePath;
    if (session->getFileName(ProfileFileDialog(), profilePath) != cad::PromptStatus::Ok) return;

    ClearProfileData();
    if (!ReadProfileFile(profilePath, &failure)) return EndFailed(*session, failure);
    // A file that reads but plainly does not say what it means ends the run
    // there too, with its line and reason, and leaves no profile behind.
    if (const auto problems = CheckProfileFile(profilePath); !problems.empty()) {
        const std::string message = ProfileProblemMessage(profilePath, problems);
        session->print(message);
        session->failCommand(message.substr(message.find_first_not_of('\n')));
        ClearProfileData();
        return;
    }

    int result = 0;
    {
        DialogDraw dialog(session->mainWindow());
        {
            // The dialog's template, images and cursors are the plug-in's own.
            cad::ResourceModuleGuard resources(cad::ModuleHandle{TheApplication().instance()});
            result = dialog.DoModal();
        }
        if (result == cad::IDOK) {
            WriteSettingsToDrawing(DisplaySettings(currentDisplaySettings));
            DrawProfile();
        }
    }
}

}  // namespace chvt
