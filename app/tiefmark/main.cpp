// tiefmark: the everyday command line of the profile system. Each subcommand
// lives in a file of its own and registers itself here.
#include <CLI/CLI.hpp>

#include "draw_command.h"
#include "import_command.h"
#include "info_command.h"
#include "register_command.h"

int main(int argc, char** argv) {
    CLI::App app{"Tiefmark: hydraulic cross-section profiles for CAD drawings."};
    app.require_subcommand(1);
    int status = 0;
    tiefmark::AddInfoCommand(app, status);
    tiefmark::AddDrawCommand(app, status);
    tiefmark::AddImportCommand(app, status);
    tiefmark::AddRegisterCommand(app, status);
    CLI11_PARSE(app, argc, argv);
    return status;
}
