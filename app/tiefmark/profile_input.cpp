/*
 * Turns whatever the user gives as input into profile files that can be read one by one. The
 * command-line options fill an InputOptions; Open settles the format, and for tables and HEC-RAS
 * models reads the cross-sections, applies water levels and writes each section to a temporary
 * file. A profile file skips the conversion and is used in place. The selection methods then work
 * on the resulting list, whatever the format was. Reading depends on the global line definitions,
 * so these must be loaded first.
 */
#include "profile_input.h"

#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "command_line.h"
#include "config/line_definitions.h"
#include "import/delimited_table.h"
#include "import/hecras_geometry.h"
#include "import/import_error.h"
#include "import/kilometre.h"
#include "import/profile_writer.h"
#include "import/source_text.h"
#include "import/table_reader.h"
#include "import/text_fold.h"
#include "import/water_levels.h"
#include "translation.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

// Codes and labels are parallel lists matched by index. The label list may be the shorter one; a
// code beyond its end gets an empty label instead of a read out of range.
std::vector<importer::LineName> CurrentLineNames() {
    const auto& table = chvt::currentLineDefinitions;
    std::vector<importer::LineName> names;
    for (std::size_t i = 0; i < table.codes.size(); ++i) {
        names.push_back({table.codes[i], i < table.labels.size() ? table.labels[i] : std::string()});
    }
    return names;
}

// An empty option gives no delimiter, which leaves the table reader to find it from the header
// row. Text that is given but not recognised throws, so a mistyped delimiter is not mistaken for
// automatic detection.
std::optional<importer::Delimiter> DelimiterOption(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (auto delimiter = importer::ParseDelimiter(text)) return delimiter;
    throw std::invalid_argument(tr("--delimiter {}: give semicolon, comma, tab or blank", text));
}

}  // namespace

// CLI11 keeps references to the fields of `options` and writes to them during parsing, so the
// object must outlive the parse. The defaults named in the help texts come from the initialisers
// of InputOptions and have to be changed together with them.
void AddInputOptions(CLI::App& command, InputOptions& options, bool withFormat, bool withSection) {
    const std::string file = _("FILE");
    if (withFormat) {
        command
            .add_option("--format", options.format,
                        _("format of the input: profile, table or hecras (default: recognised from the content)"))
            ->check(check::OneOf({"profile", "table", "hecras"}))
            ->type_name("profile|table|hecras");
    }
    if (withSection) {
        command
            .add_option("--section", options.section,
                        _("the cross-section of a table or model: its name (Lauter_km_12+450), kilometre or river "
                          "station"))
            ->type_name(_("NAME"));
    }
    command
        .add_option("--water", options.water,
                    _("HEC-RAS: the water levels, a GIS export file (.sdf) or a table (river station, profile, "
                      "elevation)"))
        ->expected(1)
        ->type_name(file);
    command
        .add_option("--water-code", options.waterCodes,
                    _("HEC-RAS: the line code of a water surface profile (PROFILE= leaves it out)"))
        ->type_name("PROFILE=CODE");
    command.add_option("--water-codes", options.waterCodeFile, _("HEC-RAS: a file of PROFILE=CODE lines"))
        ->type_name(file);
    command.add_option("--station-unit", options.stationUnit, _("HEC-RAS: the unit of the river stations (default m)"))
        ->check(check::OneOf({"m", "km", "ft", "mi"}))
        ->type_name("m|km|ft|mi");
    command.add_option("--terrain-code", options.terrainCode, _("HEC-RAS: the line code of the terrain (default GOK)"))
        ->type_name(_("CODE"));
    command
        .add_option("--delimiter", options.delimiter,
                    _("tables: the cell delimiter (default: found from the header row)"))
        ->check(check::OneOf({"semicolon", "comma", "tab", "blank"}))
        ->type_name("semicolon|comma|tab|blank");
    command.add_option("--ignore", options.ignoredColumns, _("tables: a column to pass over, by its header"))
        ->type_name(_("COLUMN"));
    command.add_option("--river", options.river, _("tables: the river's name (default: from the file name)"))
        ->type_name(_("NAME"));
}

std::vector<importer::CrossSection> ReadCrossSections(const std::vector<std::string>& inputs,
                                                      importer::InputFormat format, const InputOptions& options) {
    const std::vector<importer::LineName> lineNames = CurrentLineNames();
    const auto delimiter = DelimiterOption(options.delimiter);
    const auto unit = importer::ParseStationUnit(options.stationUnit);
    // All option checks up to the loop run before any input is opened, so a wrong combination is
    // reported without reading a file.
    if (!unit) throw std::invalid_argument(tr("--station-unit {}: give m, km, ft or mi", options.stationUnit));
    const bool hecras = format == importer::InputFormat::HecRasGeometry;
    if (!hecras && (!options.water.empty() || !options.waterCodes.empty() || !options.waterCodeFile.empty())) {
        throw std::invalid_argument(_("--water, --water-code and --water-codes go with HEC-RAS geometry files"));
    }
    // Codes only say which line a water surface profile becomes; without a file of levels there is
    // nothing to apply them to.
    if (options.water.empty() && (!options.waterCodes.empty() || !options.waterCodeFile.empty())) {
        throw std::invalid_argument(_("--water-code and --water-codes need --water (the file of the water levels)"));
    }

    std::vector<importer::CrossSection> sections;
    for (const std::string& input : inputs) {
        const importer::SourceText source = importer::SourceText::Read(input);
        std::vector<importer::CrossSection> read;
        if (hecras) {
            read = importer::ReadHecRasGeometry(source, {*unit, options.terrainCode});
        } else {
            // A fresh TableOptions is built for each input. The river is set only when the user
            // named one, so otherwise each table can take it from its own file name.
            importer::TableOptions table;
            table.delimiter = delimiter;
            table.ignoredColumns = options.ignoredColumns;
            if (!options.river.empty()) table.river = options.river;
            read = importer::ReadCrossSectionTable(source, lineNames, table);
        }
        // Sections are appended in the order of the inputs and, within an input, in the order the
        // reader gave them.
        sections.insert(sections.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    }
    // Water levels are applied once, after all inputs are read, so one file of levels can serve
    // sections from several geometry files.
    if (!options.water.empty()) {
        importer::WaterCodeMap codes;
        for (const std::string& assignment : options.waterCodes) codes.addAssignment(assignment);
        if (!options.waterCodeFile.empty()) codes.addFile(importer::SourceText::Read(options.waterCodeFile));
        // One file of levels is read, the first in the list. The --delimiter choice holds for it
        // too, although the option's help speaks of tables.
        const auto levels = importer::ReadWaterLevels(importer::SourceText::Read(options.water.front()), delimiter);
        importer::ApplyWaterLevels(sections, levels, codes, lineNames);
    }
    return sections;
}

// An explicit --format wins over the content. Without one the file is read for detection only, and
// read again when its sections are converted.
ProfileInput ProfileInput::Open(const std::string& input, const InputOptions& options) {
    ProfileInput opened;
    if (!options.format.empty()) {
        const auto format = importer::ParseInputFormat(options.format);
        if (!format) throw std::invalid_argument(tr("--format {}: give profile, table or hecras", options.format));
        opened.format_ = *format;
    } else {
        // A file that cannot be read is the profile reader's to report.
        try {
            opened.format_ = importer::DetectInputFormat(importer::SourceText::Read(input));
        } catch (const importer::ImportError&) {
            // Only ImportError is caught. The unreadable file is then treated as a profile file,
            // so its path is passed on and the later profile reader gives the message.
            opened.format_ = importer::InputFormat::ProfileFile;
        }
    }
    if (opened.format_ == importer::InputFormat::ProfileFile) {
        if (!options.water.empty()) {
            throw std::invalid_argument(_("--water, --water-code and --water-codes go with HEC-RAS geometry files"));
        }
        // The name is the file name without its last extension: "data/Lauter_km_12+450.txt"
        // becomes "Lauter_km_12+450". The four origin fields stay empty and no temporary folder is
        // made.
        opened.profiles_.push_back({fs::path(input).stem().string(), input, {}, {}, {}, {}});
        return opened;
    }

    const std::vector<importer::CrossSection> sections = ReadCrossSections({input}, opened.format_, options);
    // Names, texts, paths and sections are parallel from here on: index i means the same
    // cross-section in each, so none may be sorted or filtered alone.
    const std::vector<std::string> names = importer::ProfileFileNames(sections);
    std::vector<std::string> texts;
    for (const auto& section : sections) texts.push_back(importer::ProfileFileText(section));

    // The folder belongs to `opened` and its files go with it. The paths stored below are
    // therefore good only while the ProfileInput lives.
    opened.folder_ = std::make_unique<RunFolder>("input");
    const fs::path& folder = opened.folder_->path();
    std::vector<fs::path> paths;
    for (const std::string& name : names) paths.push_back(folder / name);
    importer::SaveProfileFiles(paths, texts);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& section = sections[i];
        opened.profiles_.push_back({paths[i].stem().string(), paths[i].string(), section.river, section.reach,
                                    section.riverStation, section.kilometre});
    }
    return opened;
}

namespace {

// Keeps error messages short: twelve profiles give the first ten names followed by ", ...", while
// exactly ten are listed without the dots.
std::string NameList(const std::vector<InputProfile>& profiles) {
    std::string list;
    for (std::size_t i = 0; i < profiles.size() && i < 10; ++i) list += (i ? ", " : "") + profiles[i].name;
    return profiles.size() > 10 ? list + ", ..." : list;
}

}  // namespace

// A named section without a match has already thrown in selected(), so the second message is
// reached only with two or more matches, for instance the same river station in two reaches.
InputProfile ProfileInput::single(const std::string& section) const {
    const std::vector<InputProfile> chosen = selected(section);
    if (chosen.size() == 1) return chosen.front();
    throw std::invalid_argument(section.empty()
                                    ? tr("the input holds {} cross-sections; choose one with --section NAME ({})",
                                         chosen.size(), NameList(chosen))
                                    : tr("--section {} names {} cross-sections; choose one with --section NAME ({})",
                                         section, chosen.size(), NameList(chosen)));
}

// Without a section the whole list is returned. Otherwise every profile is tested and all matches
// are kept in input order; deciding whether several are acceptable is left to the caller.
std::vector<InputProfile> ProfileInput::selected(const std::string& section) const {
    if (section.empty()) return profiles_;
    const std::string wanted = importer::ComparableName(section);
    const auto wantedStation = importer::RiverStationValue(section);
    std::vector<InputProfile> matches;
    for (const InputProfile& profile : profiles_) {
        const auto station = importer::RiverStationValue(profile.riverStation);
        // Names and kilometres are compared in their ComparableName form on both sides. River
        // stations are compared as numbers, and only when both texts gave one, since an empty
        // optional must not be dereferenced.
        if (importer::ComparableName(profile.name) == wanted || importer::ComparableName(profile.kilometre) == wanted ||
            (wantedStation && station && *wantedStation == *station)) {
            matches.push_back(profile);
        }
    }
    if (matches.empty()) {
        throw std::invalid_argument(
            tr("--section {}: no cross-section of that name, kilometre or river station (there are: {})", section,
               NameList(profiles_)));
    }
    return matches;
}

}  // namespace tiefmark
