// tiefmark: the everyday command line of the profile system. Each subcommand
// lives in a file of its own and registers itself here.
#include <CLI/CLI.hpp>

#include "command_line.h"
#include "draw_command.h"
#include "import_command.h"
#include "info_command.h"
#include "register_command.h"
#include "sheets_command.h"
#include "translation.h"

int main(int argc, char** argv) {
    tiefmark::SetUpTranslation();
    CLI::App app{tiefmark::_("Tiefmark: hydraulic cross-section profiles for CAD drawings."), "tiefmark"};
    tiefmark::SetUpCommandLine(app);
    app.require_subcommand(1);
    int status = 0;
    tiefmark::AddInfoCommand(app, status);
    tiefmark::AddDrawCommand(app, status);
    tiefmark::AddImportCommand(app, status);
    tiefmark::AddRegisterCommand(app, status);
    tiefmark::AddSheetsCommand(app, status);
    return tiefmark::RunCommandLine(app, argc, argv, status);
}
