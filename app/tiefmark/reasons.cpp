#include "reasons.h"

#include <string_view>
#include <vector>

#include <fmt/args.h>

#include "translation.h"

namespace tiefmark {
namespace {

// The English formats of the readers' reasons, as the readers make them.
constexpr const char* kFormats[] = {
    // Any file the readers open.
    N_("the file does not exist"),
    N_("it is a folder, not a file"),
    N_("is a folder, not a file"),
    N_("the file cannot be opened for reading"),
    N_("the file cannot be read"),
    // The installation's configuration files.
    N_("the file is empty"),
    N_("item {} is longer than 255 characters"),
    N_("the file holds {} items, at least 52 are needed"),
    N_("the file holds {} items, exactly 190 are needed"),
    N_("item 35 is \"{}\" where \"{}\" must stand"),
    N_("the scale denominator {} is negative"),
    N_("the length scale denominator {} is not positive"),
    N_("the height scale denominator {} is not positive"),
    N_("the station decimals {} are not 0 to 5"),
    N_("the height decimals {} are not 0 to 5"),
    // A profile file that reads but does not say what it means.
    N_("no tab after the line name: a point line is KILOMETRE,NAME<tab> STATION<tab>HEIGHT"),
    N_("the character after the tab is \"{}\", which is always skipped: the station \"{}\" would read as \"{}\" (a "
       "blank must follow the tab)"),
    N_("no tab between station and height (\"{}\"): the station would read as 0"),
    N_("the station is empty (it would read as 0)"),
    N_("the station \"{}\" is not a number (it would read as 0)"),
    N_("the height is missing (it would read as 0)"),
    N_("the height \"{}\" is not a number (it would read as 0)"),
    N_("station {} is below station {} in line {}: the stations of the first profile line must ascend"),
    N_("the file holds no point"),
    // Tables and model files, and the profile files written from them.
    N_("the file is UTF-16 text; save it as UTF-8 or as ANSI (code page 1252)"),
    N_("the file holds binary data, not text (a spreadsheet must be saved as CSV)"),
    N_("the geometry file holds no cross-section (\"Type RM Length L Ch R = 1\")"),
    N_("the file holds no WATER ELEVATION: (a GIS export of computed results is needed)"),
    N_("a quoted cell does not end on its line"),
    N_("text after the closing quote of cell {}"),
    N_("no header row names the station column (Station, Abstand, Distance, Offset, Sta or X)"),
    N_("column {} has no header but holds \"{}\""),
    N_("two columns name the station"),
    N_("two columns name the kilometre"),
    N_("two columns name the line {} (column {}: \"{}\")"),
    N_("column {} \"{}\" names neither the station, the kilometre nor a line (codes: {}); pass it over with --ignore "
       "\"{}\""),
    N_("no column names a line (codes: {})"),
    N_("{} columns name lines; a profile file holds at most 6 (the terrain and 5 more)"),
    N_("the kilometre is empty"),
    N_("the station is empty"),
    N_("the station \"{}\" is not a number"),
    N_("station {} is below station {} of line {}: the stations of a cross-section must ascend"),
    N_("no height of {}, the first line, which gives the stations"),
    N_("the height \"{}\" of {} is not a number"),
    N_("the table has no row below its header"),
    N_("the file exists; give --force to replace it"),
    N_("is a file, not a folder"),
    N_("the folder cannot be made: {}"),
    N_("the file cannot be written: {}"),
};

// The values of `text` where `format` has "{}", when `text` is made from it.
bool Match(std::string_view format, std::string_view text, std::vector<std::string>& values) {
    values.clear();
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t hole = format.find("{}", at);
        pieces.push_back(format.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
        if (hole == std::string_view::npos) break;
        at = hole + 2;
    }
    if (pieces.size() == 1) return text == format;
    const std::string_view first = pieces.front(), last = pieces.back();
    if (text.size() < first.size() + last.size() || text.substr(0, first.size()) != first ||
        text.substr(text.size() - last.size()) != last)
        return false;
    const std::size_t end = text.size() - last.size();
    std::size_t at = first.size();
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t found = text.find(pieces[i], at);
        if (found == std::string_view::npos || found + pieces[i].size() > end) return false;
        values.emplace_back(text.substr(at, found - at));
        at = found + pieces[i].size();
    }
    values.emplace_back(text.substr(at, end - at));
    return true;
}

}  // namespace

std::string TranslateReason(const std::string& reason) {
    std::vector<std::string> values;
    for (const char* format : kFormats) {
        if (!Match(format, reason, values)) continue;
        fmt::dynamic_format_arg_store<fmt::format_context> arguments;
        for (const std::string& value : values) arguments.push_back(value);
        return FormatTranslated(format, _(format), arguments);
    }
    return reason;
}

}  // namespace tiefmark
