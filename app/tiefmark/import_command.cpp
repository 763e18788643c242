/*
 * Turns tables or HEC-RAS geometry files into profile files from the command line. Parsing fills
 * one shared options object, and the subcommand's callback then runs the import: load the
 * installation, settle the format, read the inputs, write the folder. Failures travel as
 * exceptions up to the callback, which prints them on standard error and sets the exit status to
 * 1.
 */
#include "import_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "command_line.h"
#include "import/import_error.h"
#include "import/profile_writer.h"
#include "installation.h"
#include "profile_input.h"
#include "translation.h"

namespace tiefmark {
namespace {

struct ImportOptions {
    std::string format;
    std::vector<std::string> inputs;
    std::string output;
    std::string install;
    bool replace = false;
    InputOptions input;
};

int RunImport(const ImportOptions& options) {
    const std::string install = options.install.empty() ? DefaultInstallation() : options.install;
    // LoadInstallation reports by return value; throwing its message lets the callback print it
    // like every other refusal here.
    if (auto problem = LoadInstallation(install)) throw std::invalid_argument(problem->message);
    const auto format = importer::ParseInputFormat(options.format);
    // A profile file is a format the parser may know, but it is already the output of this
    // command, so it is refused as an input.
    if (!format || *format == importer::InputFormat::ProfileFile) {
        throw std::invalid_argument(tr("FORMAT {}: give table or hecras", options.format));
    }
    // All inputs are read before the first file is written, so an exception while reading leaves
    // the output folder untouched.
    const auto sections = ReadCrossSections(options.inputs, *format, options.input);
    const auto written = importer::WriteProfileFiles(options.output, sections, options.replace);
    const std::string done = written.size() == 1 ? tr("1 profile file written to {}", options.output)
                                                 : tr("{} profile files written to {}", written.size(), options.output);
    fmt::print("tiefmark: {}\n", done);
    return 0;
}

}  // namespace

void AddImportCommand(CLI::App& app, int& status) {
    // Shared with the callback, which runs during parsing, after this function has returned;
    // `status` is held by reference and has to live that long too.
    auto options = std::make_shared<ImportOptions>();
    CLI::App* command = app.add_subcommand(
        "import", _("Write the cross-sections of tables or HEC-RAS geometry files as profile files."));
    command->add_option("FORMAT", options->format, _("the format of the inputs"))
        ->required()
        ->check(check::OneOf({"table", "hecras"}))
        ->type_name("table|hecras");
    command->add_option("INPUT", options->inputs, _("the files to import"))->required()->type_name(_("FILE"));
    command->add_option("-o,--output", options->output, _("folder of the profile files (made when missing)"))
        ->required()
        ->type_name(_("FOLDER"));
    command->add_flag("-f,--force", options->replace, _("replace profile files that exist"));
    command
        ->add_option(
            "--install", options->install,
            tr("installation folder whose CHVTLinedef.ini gives the line codes (default: {})", DefaultInstallation()))
        ->type_name(_("FOLDER"));
    AddInputOptions(*command, options->input, false, false);
    command->callback([options, &status] {
        try {
            status = RunImport(*options);
        } catch (const importer::ImportError& error) {
            fmt::print(stderr, "tiefmark: {}\n", error.what());
            status = 1;
        } catch (const std::invalid_argument& error) {
            fmt::print(stderr, "tiefmark: {}\n", error.what());
            status = 1;
        }
    });
}

}  // namespace tiefmark
