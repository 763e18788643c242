/*
 * Translates finished English error messages after the fact. The readers hand over plain text with
 * the values already filled in, so TranslateReason compares it with the known English formats,
 * recovers the values from the first one that fits and puts them into that format's translation.
 * The table must therefore repeat the readers' wording exactly: a reason that fits no entry comes
 * out in English. Values are carried over as they stand, so a system message at the end of "the
 * file cannot be written: {}" is not translated.
 */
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
    N_("the row has {} cells, the header names {} columns (cells separated by semicolon)"),
    N_("the row has {} cells, the header names {} columns (cells separated by comma)"),
    N_("the row has {} cells, the header names {} columns (cells separated by tab)"),
    N_("the row has {} cells, the header names {} columns (cells separated by blanks)"),
    // HEC-RAS geometry and GIS export files, water levels, the profile files written.
    N_("the #Sta/Elev= block of {} points holds only {} of its {} numbers"),
    N_("no number in columns {}-{}"),
    N_("\"{}\" in columns {}-{} is not a number"),
    N_("more numbers than the #Sta/Elev= block's {} points"),
    N_("the cross-section {} has no #Sta/Elev= block"),
    N_("the node type is not a number"),
    N_("a cross-section before any \"River Reach=\" line"),
    N_("the river station \"{}\" is not a number"),
    N_("the river station \"{}\" is out of range"),
    N_("the number of points of #Sta/Elev= is not a whole number"),
    N_("the #Sta/Elev= block has no point"),
    N_("the #Sta/Elev= block claims too many points"),
    N_("station {} follows station {}: the stations of a cross-section must ascend"),
    N_("the water elevation \"{}\" is not a number"),
    N_("the CROSS-SECTION: has no END: record"),
    N_("the number of profiles is not a whole number from 1 on"),
    N_("the CROSS-SECTION: has no {}"),
    N_("NUMBER OF PROFILES: is {} but PROFILE NAMES: lists {}"),
    N_("WATER ELEVATION: holds {} values for {} water surface profiles"),
    N_("the STATION: \"{}\" is not a number"),
    N_("no header row names the river station, the profile and the elevation (River Sta, Profile, W.S. Elev)"),
    N_("two columns name \"{}\""),
    N_("the profile name is empty"),
    N_("the elevation \"{}\" is not a number"),
    N_("\"{}\" is no NAME=CODE (a water surface profile and its line code)"),
    N_("\"{}\" names no water surface profile"),
    N_("the profile \"{}\" is mapped twice"),
    N_("the water surface profile \"{}\" is not in {} (profiles: {})"),
    N_("\"{}\" is no line code or label (codes: {})"),
    N_("the water surface profile \"{}\" has no line code: give one with --water-code \"{}=CODE\" (codes: {}), or "
       "leave it out with --water-code \"{}=\""),
    N_("the line code {} would be given twice (to \"{}\" and to another line)"),
    N_("the river station {} stands in several reaches; give the river and the reach"),
    N_("the cross-section {} is not in the geometry"),
    N_("a second level of \"{}\" at the cross-section {}"),
    N_("the cross-section {} would get {} water lines; a profile file holds the terrain and at most 5: leave some "
       "profiles out with --water-code \"NAME=\""),
    N_("the kilometre \"{}\" holds a character that code page 1252 lacks"),
    N_("the code \"{}\" holds a character that code page 1252 lacks"),
    N_("the kilometre \"{}\" holds a comma, which a profile file cannot carry (write 12+450)"),
    N_("the kilometre \"{}\" holds a tab or a line break"),
    N_("the cross-section has no point"),
    N_("the cross-section has {} lines; a profile file holds at most 6 (the terrain and 5 more)"),
    N_("a line has no code"),
    N_("the code \"{}\" holds a comma, a tab or blanks at its ends"),
    N_("the code \"{}\" is given to two lines; each line needs a code of its own"),
    N_("a number is not finite"),
    N_("station {} of the terrain follows station {}: the stations must ascend"),
    N_("this cross-section and the one of line {} would both be written to {} (the same river, reach and kilometre)"),
    N_("the file exists; give --force to replace it"),
    N_("is a file, not a folder"),
    N_("the folder cannot be made: {}"),
    N_("the file cannot be written: {}"),
};

// The values of `text` where `format` has "{}", when `text` is made from it.
bool Match(std::string_view format, std::string_view text, std::vector<std::string>& values) {
    // The list is reused from one format to the next, so leftovers of a failed attempt are dropped
    // first. After a false result it may hold some values and must not be used.
    values.clear();
    std::vector<std::string_view> pieces;
    // Cuts the format at each "{}" into the fixed texts around the holes: n holes give n + 1
    // pieces. A hole at the start or end gives an empty piece there, so "the folder cannot be
    // made: {}" becomes that text without its hole and an empty last piece.
    for (std::size_t at = 0;;) {
        const std::size_t hole = format.find("{}", at);
        pieces.push_back(format.substr(at, hole == std::string_view::npos ? std::string_view::npos : hole - at));
        if (hole == std::string_view::npos) break;
        at = hole + 2;
    }
    // A single piece means the format has no hole, and then only the identical text matches.
    if (pieces.size() == 1) return text == format;
    const std::string_view first = pieces.front(), last = pieces.back();
    // The first and last pieces are anchored to the two ends of the text. The length test keeps
    // them from sharing characters: for "\"{}\" names no water surface profile", a text with just
    // one quote mark at its start would otherwise satisfy both ends, and `end` would fall before
    // `at`.
    if (text.size() < first.size() + last.size() || text.substr(0, first.size()) != first ||
        text.substr(text.size() - last.size()) != last)
        return false;
    // `end` is where the last piece begins; no value and no middle piece may reach beyond it.
    const std::size_t end = text.size() - last.size();
    std::size_t at = first.size();
    // Middle pieces are searched from left to right, and what lies before each is the value of the
    // hole in front of it. With "item 35 is \"{}\" where \"{}\" must stand" and the values A and
    // B, the first piece ends at 12, the middle one is found at 13 and gives A, and `at` moves to
    // 22.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t found = text.find(pieces[i], at);
        // A middle piece found only inside the closing text does not count, so the format is
        // rejected.
        if (found == std::string_view::npos || found + pieces[i].size() > end) return false;
        // A value ends at the first occurrence of the piece that follows it; there is no second
        // try with a later one.
        values.emplace_back(text.substr(at, found - at));
        at = found + pieces[i].size();
    }
    // The last hole takes all that remains before the closing piece, possibly nothing. In the
    // example `end` is 23, so it gets the one character B. For a format with one hole the loop
    // does not run and this line alone supplies the value.
    values.emplace_back(text.substr(at, end - at));
    return true;
}

}  // namespace

// Formats are tried in table order and the first match decides. An entry that also fits the texts
// of a narrower one must stand after it, or the narrower translation is never reached.
std::string TranslateReason(const std::string& reason) {
    std::vector<std::string> values;
    for (const char* format : kFormats) {
        if (!Match(format, reason, values)) continue;
        fmt::dynamic_format_arg_store<fmt::format_context> arguments;
        // The values go in as strings, numbers included, so their digits and decimals stay exactly
        // as the reader wrote them.
        for (const std::string& value : values) arguments.push_back(value);
        // The lookup key is the English format with its holes, not the finished message, so one
        // translation serves every set of values.
        return FormatTranslated(format, _(format), arguments);
    }
    // No entry fits: the reason is handed back unchanged, so the user still learns what went
    // wrong.
    return reason;
}

}  // namespace tiefmark
