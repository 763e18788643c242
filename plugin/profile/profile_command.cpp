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

}  // namespace

void CHVTTiefmark() {
    cad::Session* session = cad::Session::current();
    if (!session) return;

    DisplaySettings settingsFromFile;
    if (!ReadSettingsFile(settingsFromFile)) return;
    DisplaySettings settings = settingsFromFile;
    ReadSettingsFromDrawing(settings);
    currentDisplaySettings = settings;

    ElementDefinitions definitionsFromFile;
    if (!ReadElementDefinitionsFile(definitionsFromFile)) return;
    currentElementDefinitions = definitionsFromFile;
    ReadDefinitionsFromDrawing(currentElementDefinitions);

    if (!PrepareLayers(currentElementDefinitions)) return;
    if (!PrepareTextStyles(currentElementDefinitions)) return;
    WriteDefinitionsToDrawing(ElementDefinitions(currentElementDefinitions));

    if (!ReadLineDefinitionsFile(currentLineDefinitions)) return;

    std::string profilePath;
    if (session->getFileName(ProfileFileDialog(), profilePath) != cad::PromptStatus::Ok) return;

    ClearProfileData();
    if (!ReadProfileFile(profilePath)) return;
    // A file that reads but plainly does not say what it means ends the run
    // there too, with its line and reason, and leaves no profile behind.
    if (const auto problems = CheckProfileFile(profilePath); !problems.empty()) {
        session->print(ProfileProblemMessage(profilePath, problems));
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
