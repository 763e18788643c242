#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "import/cross_section.h"
#include "import/format_detection.h"
#include "run_folder.h"

namespace tiefmark {

// How an input becomes profiles: the options that import, draw, info and
// sheets share.
struct InputOptions {
    std::string format;                       // "profile", "table", "hecras"; empty: by the content
    std::vector<std::string> water;           // HEC-RAS: GIS export files or tables of water levels
    std::vector<std::string> waterCodes;      // "PROFILE=CODE"
    std::string waterCodeFile;                // a file of such lines
    std::string stationUnit = "m";            // HEC-RAS: the unit of the river stations
    std::string terrainCode = "GOK";          // HEC-RAS: the code of the terrain line
    std::string delimiter;                    // tables: else found from the header
    std::vector<std::string> ignoredColumns;  // tables
    std::string river;                        // tables: else from the file name
    std::string section;                      // draw, info, sheets: which cross-section of a model
};

// Adds the options of InputOptions to a subcommand; `withFormat` adds
// --format (import names the format as its first argument instead) and
// `withSection` adds --section.
void AddInputOptions(CLI::App& command, InputOptions& options, bool withFormat, bool withSection);

// The cross-sections that the inputs of a format other than the profile
// file hold, water levels applied. The line definitions (for table headers
// and water levels) are the current ones, so the installation must be
// loaded. Throws importer::ImportError, or std::invalid_argument for an option
// that cannot be used.
std::vector<importer::CrossSection> ReadCrossSections(const std::vector<std::string>& inputs,
                                                      importer::InputFormat format, const InputOptions& options);

// One profile of an input, as a profile file that the plug-in reads.
struct InputProfile {
    std::string name;  // the profile file's name without ".txt" ("Lauter_km_12+450")
    std::string path;  // the profile file
    // Where it comes from in a model or table; empty for a profile file.
    std::string river, reach, riverStation, kilometre;
};

// An input turned into profile files. A profile file stays itself (so that
// messages name it); any other format is converted into temporary profile
// files, which go with the object. This is the one way from an INPUT to
// profiles for draw, info and sheets.
class ProfileInput {
public:
    // Throws as ReadCrossSections does.
    static ProfileInput Open(const std::string& input, const InputOptions& options);

    importer::InputFormat format() const { return format_; }
    const std::vector<InputProfile>& profiles() const { return profiles_; }

    // The profiles options.section names: by the file name ("Lauter_km_12+450"),
    // the kilometre ("12+450") or the river station ("12450"); all of them
    // when no section is named. Throws std::invalid_argument when the name
    // matches none.
    std::vector<InputProfile> selected(const std::string& section) const;

    // The one profile that draw and info work on: the input's only one, or
    // the one `section` names. Throws std::invalid_argument when there are
    // several, naming them.
    InputProfile single(const std::string& section) const;

private:
    ProfileInput() = default;

    importer::InputFormat format_ = importer::InputFormat::ProfileFile;
    std::vector<InputProfile> profiles_;
    // The folder of the temporary profile files, removed with the object
    // (or by a termination signal); none for a profile file.
    std::unique_ptr<RunFolder> folder_;
};

}  // namespace tiefmark
