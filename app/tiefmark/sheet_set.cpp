/*
 * Gathers the profile files a user names, reads the texts for the title blocks, spreads the
 * profiles over sheets and puts a frame with its title block on a layout. A frame is either drawn
 * line by line with DrawSheetFrame or taken from a DXF file: ReadSheetFrame loads and checks it,
 * AddFrameBlock copies its block into the target drawing, and InsertSheetFrame places that block
 * by the id it got. Both ways take their field texts from TitleBlockValue. Its tags, like the keys
 * of the configuration file, rest on SheetTextKeys. The two readers return the reason of a
 * failure, and nothing on success.
 */
#include "sheet_set.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <system_error>

#include <fmt/format.h>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/db/attributes.h"
#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/db/merge.h"
#include "command_line.h"
#include "translation.h"

namespace tiefmark {

namespace fs = std::filesystem;

namespace {

// Judges only files found in a folder; a file named directly or in a list is taken with any
// extension that is not a list's. Case does not matter: "A.TXT" counts.
bool IsProfileFile(const fs::path& path) {
    const std::string extension = cad::ToAsciiLower(path.extension().string());
    return extension == ".txt" || extension == ".dat";
}

bool IsList(const fs::path& path) {
    const std::string extension = cad::ToAsciiLower(path.extension().string());
    return extension == ".lst" || extension == ".list";
}

// Adds the profiles that one input stands for: a folder's files, a list's entries or the file
// itself. namedIn is the "list:line" that named the input, empty for one given directly; it leads
// the messages and stays with each profile. Inputs that do not exist go to problems, folders
// without profiles and lists nested too deep to inputProblems; neither stops the remaining inputs.
void Collect(const fs::path& input, const std::string& namedIn, int depth, std::vector<ProfileSource>& profiles,
             std::vector<std::string>& problems, std::vector<std::string>& inputProblems) {
    std::error_code error;
    const std::string where = namedIn.empty() ? input.string() : namedIn + ": " + input.string();
    if (fs::is_directory(input, error)) {
        std::vector<fs::path> files;
        std::vector<std::string> folders;
        for (const fs::directory_entry& entry : fs::directory_iterator(input, error)) {
            if (entry.is_regular_file(error) && IsProfileFile(entry.path())) files.push_back(entry.path());
            if (entry.is_directory(error)) folders.push_back(entry.path().filename().string());
        }
        // The order of a directory iteration is unspecified; sorting gives the same order of
        // profiles, and so the same sheets, on each run.
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        if (files.empty() && folders.empty())
            inputProblems.push_back(tr("{}: the folder holds no profile file (.txt, .dat)", where));
        else if (files.empty())
            inputProblems.push_back(
                tr("{}: the folder holds no profile file (.txt, .dat); its folders ({}) are not "
                   "searched: name the one that holds them",
                   where, JoinNames(folders)));
        // Subfolders are not entered. They are mentioned only when the folder itself has no
        // profile file; beside profile files they are passed over without a message.
        for (const fs::path& file : files) profiles.push_back({file.string(), namedIn});
        return;
    }
    if (!fs::exists(input, error)) {
        problems.push_back(tr("{}: not found", where));
        return;
    }
    if (!IsList(input)) {
        profiles.push_back({input.string(), namedIn});
        return;
    }
    // Ends the recursion of a list that names itself, directly or through others. Inputs start at
    // depth 0, so a list at depth 8 is still read and one at depth 9 is refused; a plain profile
    // file at depth 9 was already taken above.
    if (depth > 8) {
        inputProblems.push_back(tr("{}: lists nested too deep", where));
        return;
    }
    std::ifstream list(input);
    std::string line;
    for (int number = 1; std::getline(list, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string entry(cad::TrimWhiteSpace(line));
        if (entry.empty() || entry.front() == '#') continue;
        fs::path named(entry);
        // Entries are relative to the list's folder, not to the working directory, so a list can
        // be moved together with its files.
        if (named.is_relative()) named = input.parent_path() / named;
        Collect(named, input.string() + ":" + std::to_string(number), depth + 1, profiles, problems, inputProblems);
    }
}

}  // namespace

// Keeps the order of the inputs and does not drop duplicates: a file named twice gives two
// profiles.
std::vector<ProfileSource> CollectProfiles(const std::vector<std::string>& inputs, std::vector<std::string>& problems,
                                           std::vector<std::string>& inputProblems) {
    std::vector<ProfileSource> profiles;
    for (const std::string& input : inputs) Collect(input, "", 0, profiles, problems, inputProblems);
    return profiles;
}

// Reads a stationing as metres: "km 1+234,50" gives 1 * 1000 + 234.5 = 1234.5. The "km" is
// optional and in either case, and the decimal sign may be a comma or a point. The whole text must
// match, so a sign in front or text behind gives nothing. The metres are not limited to 999:
// "0+1250" gives 1250.
std::optional<double> StationingMetres(const std::string& text) {
    static const std::regex stationing(R"(^\s*(?:km\s*)?(\d+)\s*\+\s*(\d+(?:[.,]\d+)?)\s*$)", std::regex::icase);
    std::smatch match;
    if (!std::regex_match(text, match, stationing)) return std::nullopt;
    std::string metres = match[2].str();
    std::replace(metres.begin(), metres.end(), ',', '.');
    const std::optional<double> kilometres = cad::ParseReal(match[1].str());
    const std::optional<double> rest = cad::ParseReal(metres);
    if (!kilometres || !rest) return std::nullopt;
    return *kilometres * 1000.0 + *rest;
}

// The canonical spelling of the keys. ReadSheetConfiguration stores texts under it,
// TitleBlockValue looks them up by it, and TitleBlockTags derives its tags from it, so a key added
// here is known to all three. The fields that DrawSheetFrame draws are listed there separately.
const std::vector<std::string>& SheetTextKeys() {
    static const std::vector<std::string> keys = {"Projekt", "Auftraggeber", "Titel",     "Zeichnungsnummer",
                                                  "Datum",   "Hoehensystem", "Bearbeiter"};
    return keys;
}

// Stops at the first bad line and returns its reason with file and line number; what earlier lines
// set stays in read. Blank lines and lines starting with '#' are skipped. Of a key given twice,
// the later line wins.
std::optional<std::string> ReadSheetConfiguration(const fs::path& path, SheetConfiguration& read) {
    std::ifstream file(path);
    if (!file) return tr("{}: cannot be read", path.string());
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string_view trimmed = cad::TrimWhiteSpace(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        // Only the first '=' separates, so a value may itself contain one.
        const std::size_t equals = trimmed.find('=');
        const std::string where = path.string() + ":" + std::to_string(number) + ": ";
        if (equals == std::string_view::npos) return where + _("\"Key = value\" expected");
        std::string key(cad::TrimWhiteSpace(trimmed.substr(0, equals)));
        // The comparison folds ASCII letters only, so the small and the capital ö are each
        // compared as UTF-8 bytes. Both become the spelling without umlaut, under which the text
        // is stored.
        if (cad::EqualsIgnoringAsciiCase(key, "h\xC3\xB6hensystem") ||
            cad::EqualsIgnoringAsciiCase(key, "h\xC3\x96hensystem"))
            key = "Hoehensystem";
        const std::string value(cad::TrimWhiteSpace(trimmed.substr(equals + 1)));
        if (cad::EqualsIgnoringAsciiCase(key, "Rahmen")) {
            // A relative frame file is looked for beside the configuration file; an absolute one
            // replaces the folder, as the path operator defines.
            read.frame = path.parent_path() / fs::path(value);
            continue;
        }
        const auto known = std::find_if(SheetTextKeys().begin(), SheetTextKeys().end(),
                                        [&](const std::string& k) { return cad::EqualsIgnoringAsciiCase(k, key); });
        if (known == SheetTextKeys().end()) {
            std::vector<std::string> keys = SheetTextKeys();
            keys.push_back("Rahmen");
            return where + tr("unknown key \"{}\" (known: {})", key, JoinNames(keys));
        }
        // Stored under the spelling of SheetTextKeys, not the user's: TitleBlockValue finds the
        // text only by that one.
        read.texts[*known] = value;
    }
    return std::nullopt;
}

// Fills sheets row by row from the top left, in the order given, and never goes back to an earlier
// sheet or row. Returns one placement per size, in the same order: the index into sheets and the
// profile's lower left corner. With an area 400 wide and a gap of 10, three profiles 150 wide go
// at 0 and 160 from the left; the third would end at 320 + 150 = 470, so it starts the next row.
std::vector<Placement> LayOutProfiles(const std::vector<cad::Point2d>& sizes, const SheetFormat& paper,
                                      std::vector<Sheet>& sheets) {
    std::vector<Placement> placements;
    const double areaWidth = paper.areaRight() - paper.areaLeft();
    // While open is false, x, rowTop and rowHeight mean nothing; the next profile that fits the
    // paper starts a new sheet.
    bool open = false;  // a sheet of the paper takes more profiles
    // y grows upwards: rowTop is the upper edge the row's profiles hang from, rowHeight the height
    // of its tallest profile so far.
    double x = 0, rowTop = 0, rowHeight = 0;
    // Whether a profile hung from the row's top at x lies in the drawing area.
    const auto fits = [&](const cad::Point2d& size) {
        // Two areas are tried: the full width above the title block, then, if the paper allows it,
        // the narrower one that reaches down beside the title block.
        if (x + size.x <= paper.areaRight() && rowTop - size.y >= paper.areaBottom()) return true;
        return paper.besideTitle && x + size.x <= paper.besideRight() && rowTop - size.y >= paper.besideBottom();
    };
    // Whether a profile fits an empty sheet, above or beside the title block.
    const auto fitsAlone = [&](const cad::Point2d& size) {
        if (size.x <= areaWidth && size.y <= paper.areaTop() - paper.areaBottom()) return true;
        return paper.besideTitle && size.x <= paper.besideRight() - paper.areaLeft() &&
               size.y <= paper.areaTop() - paper.besideBottom();
    };
    for (const cad::Point2d& size : sizes) {
        // A profile that passes this test fits an empty sheet, which is why it can be placed on a
        // fresh one below without another check.
        if (size.x > areaWidth || !fitsAlone(size)) {
            // A sheet of its own: the paper's height (higher for a profile
            // that needs it), the title block right of the profile, as long
            // as that needs.
            Sheet roll;
            roll.roll = true;
            // True when the width would have fitted the paper and the height alone called for this
            // sheet.
            roll.high = size.x <= areaWidth;
            roll.format = paper;
            roll.format.titleTop = SheetFormat().titleTop;  // the built-in title block
            roll.format.besideTitle = true;
            // Adds up from left to right: the area's left edge, the profile, two gaps, the title
            // block and the margin. The paper's width is the least.
            roll.format.width = std::max(paper.width, paper.areaLeft() + size.x + 2 * SheetFormat::kGap +
                                                          SheetFormat::kTitleWidth + SheetFormat::kMargin);
            roll.format.height = std::max(paper.height, size.y + 2 * (SheetFormat::kMargin + SheetFormat::kGap));
            sheets.push_back(roll);
            const double top = roll.format.areaTop();
            // The profile hangs from the top of the area, but its lower edge is kept from going
            // below the margin.
            placements.push_back({sheets.size() - 1, {paper.areaLeft(), std::max(top - size.y, SheetFormat::kMargin)}});
            // Closes the previous sheet for good, even if it had room left: filling it after this
            // one would break the order of the profiles.
            open = false;
            continue;
        }
        // Only a row that already holds a profile is ended. At the left edge a new row would gain
        // no width and only lose height.
        if (open && x > paper.areaLeft() && !fits(size)) {  // the next row
            rowTop -= rowHeight + SheetFormat::kGap;
            x = paper.areaLeft();
            rowHeight = 0;
        }
        // Also reached right after a row was ended, when the remaining height is too small for the
        // profile.
        if (!open || !fits(size)) {
            if (open && rowHeight == 0 && x == paper.areaLeft() && rowTop == paper.areaTop()) {
                // an empty sheet that still does not fit the profile: keep it
            } else {
                sheets.push_back({paper, false});
            }
            open = true;
            x = paper.areaLeft();
            rowTop = paper.areaTop();
            rowHeight = 0;
        }
        placements.push_back({sheets.size() - 1, {x, rowTop - size.y}});
        x += size.x + SheetFormat::kGap;
        rowHeight = std::max(rowHeight, size.y);
    }
    return placements;
}

namespace {

// An existing layer of that name is used as it is; color, lineweight and plotting apply only to a
// layer made here, so a user's own settings in the drawing stay.
cad::ObjectId EnsureLayer(cad::Database& drawing, const char* name, int color, int lineweight, bool plotted) {
    cad::ObjectId id = drawing.layers().lookup(name);
    if (!id.isNull()) return id;
    auto layer = std::make_unique<cad::LayerRecord>(name);
    layer->setColorIndex(color);
    layer->setLineweight(lineweight);
    layer->setPlottable(plotted);
    layer->setLinetype(drawing.linetypes().lookup("Continuous"));
    return drawing.layers().add(std::move(layer));
}

// Adds outlines, lines and texts to one block of a drawing, on the layers and in the text style it
// finds or makes on construction. It holds references only, so the drawing and the block must
// outlive it.
class PaperPen {
public:
    PaperPen(cad::Database& drawing, cad::BlockRecord& block) : drawing_(drawing), block_(block) {
        frame_ = EnsureLayer(drawing, "CHVT_Blattrahmen", 7, 50, true);
        lines_ = EnsureLayer(drawing, "CHVT_Schriftfeld", 7, 25, true);
        style_ = drawing.textStyles().lookup("CHVT_Schriftfeld");
        if (style_.isNull()) {
            auto style = std::make_unique<cad::TextStyleRecord>("CHVT_Schriftfeld");
            style->setFontFile("arial.ttf");
            style_ = drawing.textStyles().add(std::move(style));
        }
    }
    void rectangle(double left, double bottom, double right, double top, bool frame) {
        auto outline = std::make_unique<cad::Polyline>();
        for (auto [x, y] : {std::pair{left, bottom}, {right, bottom}, {right, top}, {left, top}})
            outline->addVertex({x, y});
        outline->setClosed(true);
        outline->setLayer(frame ? frame_ : lines_);
        block_.append(std::move(outline));
    }
    void line(double x1, double y1, double x2, double y2) {
        auto made = std::make_unique<cad::Line>(cad::Point3d{x1, y1, 0}, cad::Point3d{x2, y2, 0});
        made->setLayer(lines_);
        block_.append(std::move(made));
    }
    // Empty texts add no entity, so callers may pass fields without a value. With right set, x is
    // where the text ends instead of where it starts.
    void text(const std::string& content, double x, double y, double height, bool right = false) {
        if (content.empty()) return;
        auto made = std::make_unique<cad::Text>();
        made->setTextString(content);
        made->setHeight(height);
        made->setLayer(lines_);
        made->setTextStyle(style_);
        made->setPosition({x, y, 0});
        // Text that is not left-justified is located by its alignment point, so the position alone
        // would not place it.
        if (right) {
            made->setHorizontalMode(cad::Text::Right);
            made->setAlignmentPoint({x, y, 0});
        }
        block_.append(std::move(made));
    }

private:
    cad::Database& drawing_;
    cad::BlockRecord& block_;
    cad::ObjectId frame_, lines_, style_;
};

}  // namespace

// Draws the built-in frame and title block into the layout's block; does nothing when the layout
// or its block is not found.
void DrawSheetFrame(cad::Database& drawing, const std::string& layoutName, const SheetFormat& format,
                    const TitleBlockTexts& texts) {
    const std::optional<cad::LayoutInfo> layout = cad::FindLayout(drawing, layoutName);
    auto* block = layout ? drawing.get<cad::BlockRecord>(layout->blockId) : nullptr;
    if (!block) return;
    PaperPen pen(drawing, *block);
    const double left = SheetFormat::kFilingMargin, bottom = SheetFormat::kMargin;
    const double right = format.width - SheetFormat::kMargin, top = format.height - SheetFormat::kMargin;
    pen.rectangle(left, bottom, right, top, true);

    // The title block: four rows of 10 mm, a wide column of the project's
    // texts and a narrow one of the sheet's.
    const double l = right - SheetFormat::kTitleWidth, t = bottom + SheetFormat::kTitleHeight;
    const double split = l + 120.0;
    pen.rectangle(l, bottom, right, t, false);
    // The row height of 10 is written out here and again for the cells below, not derived from
    // kTitleHeight; a change of the block's height has to cover all of them.
    for (int row = 1; row < 4; ++row) pen.line(l, bottom + 10.0 * row, right, bottom + 10.0 * row);
    pen.line(split, bottom, split, t);
    // A field without a text comes back empty, so its label stands over a blank field.
    const auto value = [&](const char* tag) { return TitleBlockValue(texts, tag).value_or(""); };
    struct Cell {
        double x;
        int row;  // 3 is the top row
        const char* label;
        std::string text;
        double height;
    };
    // One of the labels is written as several literals because a hex escape takes every hex digit
    // that follows: "\xA4" directly before "be" would swallow both letters.
    const Cell cells[] = {
        {l, 3, "Projekt", value("PROJEKT"), 3.5},
        {l, 2, "Auftraggeber", value("AUFTRAGGEBER"), 3.5},
        {l, 1, "Titel", value("TITEL"), 3.5},
        {l, 0,
         "Ma\xC3\x9F"
         "st\xC3\xA4"
         "be / H\xC3\xB6hen",
         texts.scales + (value("HOEHENSYSTEM").empty() ? "" : "   " + value("HOEHENSYSTEM")), 3.0},
        {split, 3, "Zeichnungsnummer", value("ZEICHNUNGSNUMMER"), 3.5},
        {split, 2, "Datum", value("DATUM"), 3.0},
        {split, 1, "Stationierung", texts.stations, 2.5},
        {split, 0, "Blatt", value("BLATT"), 3.5},
    };
    for (const Cell& cell : cells) {
        // Row 3, for example, starts 30 above the block's lower edge. Its label stands at 37, and
        // a value 3.5 high at 31.8 reaches 35.3, so the two do not touch.
        const double rowBottom = bottom + 10.0 * cell.row;
        pen.text(cell.label, cell.x + 1.5, rowBottom + 7.0, 1.8);
        pen.text(cell.text, cell.x + 1.5, rowBottom + 1.8, cell.height);
    }
    // Who drew it, small above the title block.
    pen.text(value("BEARBEITER").empty() ? "" : "Bearbeitet: " + value("BEARBEITER"), right - 1.5, t + 1.5, 2.0, true);
}

namespace {

// A tag in capitals with the umlauts and ß written out, as tags compare.
std::string FoldedTag(std::string_view tag) {
    // Small umlauts are listed beside the capitals because the ASCII folding below leaves them as
    // they are. The replacements are plain ASCII, so the search for an umlaut comes to an end.
    static const std::pair<const char*, const char*> umlauts[] = {
        {"\xC3\x84", "AE"}, {"\xC3\xA4", "AE"}, {"\xC3\x96", "OE"}, {"\xC3\xB6", "OE"},
        {"\xC3\x9C", "UE"}, {"\xC3\xBC", "UE"}, {"\xC3\x9F", "SS"}, {"\xE1\xBA\x9E", "SS"}};
    // "Maßstab" thus becomes "MASSSTAB", and "Höhensystem" and "Hoehensystem" both become
    // "HOEHENSYSTEM".
    std::string folded = cad::ToAsciiUpper(cad::TrimWhiteSpace(tag));
    for (const auto& [umlaut, written] : umlauts)
        for (std::size_t at; (at = folded.find(umlaut)) != std::string::npos;)
            folded.replace(at, std::string_view(umlaut).size(), written);
    return folded;
}

}  // namespace

// The tags a frame's attribute definitions may carry, as ReadSheetFrame names them in its message.
// The tags after those of SheetTextKeys repeat the comparisons in TitleBlockValue, so the two have
// to be changed together.
const std::vector<std::string>& TitleBlockTags() {
    static const std::vector<std::string> tags = [] {
        std::vector<std::string> made;
        for (const std::string& key : SheetTextKeys()) made.push_back(FoldedTag(key));
        for (const char* filled : {"MASSSTAB", "BLATT", "BLATTNUMMER", "BLATTANZAHL", "STATIONIERUNG"})
            made.push_back(filled);
        return made;
    }();
    return tags;
}

// Nothing means the tag is unknown; an empty text means it is known but was given no value.
// ReadSheetFrame relies on this difference to find unknown tags. For sheet 2 of 5, BLATT gives
// "Blatt 2 von 5", BLATTNUMMER "2" and BLATTANZAHL "5".
std::optional<std::string> TitleBlockValue(const TitleBlockTexts& texts, const std::string& tag) {
    const std::string folded = FoldedTag(tag);
    if (folded == "MASSSTAB") return texts.scales;
    if (folded == "BLATT") return fmt::format("Blatt {} von {}", texts.sheet, texts.sheets);
    if (folded == "BLATTNUMMER") return std::to_string(texts.sheet);
    if (folded == "BLATTANZAHL") return std::to_string(texts.sheets);
    if (folded == "STATIONIERUNG") return texts.stations;
    for (const std::string& key : SheetTextKeys())
        if (FoldedTag(key) == folded) {
            const auto given = texts.texts.find(key);
            return given == texts.texts.end() ? std::string() : given->second;
        }
    return std::nullopt;
}

// Fills frame step by step, so after a failure it may be partly set and is not to be used. On
// success frame.block points into the drawing that frame.drawing holds, which must therefore live
// as long as the block is used.
std::optional<std::string> ReadSheetFrame(const fs::path& path, SheetFrame& frame) {
    auto read = cad::Database::readDxf(path);
    if (!read) return read.error().describe();
    frame.file = path;
    frame.drawing = std::move(read).value();
    cad::Database& drawing = *frame.drawing;
    // Where the definitions are: model space itself, else the blocks that
    // hold them (of several, the one model space inserts).
    const cad::BlockRecord& model = drawing.modelSpace();
    std::vector<const cad::BlockRecord*> holders;
    if (!cad::AttributeDefinitions(model).empty()) {
        holders.push_back(&model);
    } else {
        // Layout blocks and those whose names start with "*", which the format keeps for generated
        // blocks, cannot be the frame.
        for (const cad::BlockRecord* block : drawing.blocks().records())
            if (!block->isLayout() && !block->name().starts_with("*") && !cad::AttributeDefinitions(*block).empty())
                holders.push_back(block);
        // A single candidate is taken even if model space does not insert it; only a choice
        // between several needs the insertions.
        if (holders.size() > 1) {
            std::vector<const cad::BlockRecord*> inserted;
            for (const cad::BlockRecord* holder : holders)
                for (const cad::Entity* entity : model.entities())
                    if (const auto* reference = dynamic_cast<const cad::BlockReference*>(entity);
                        reference && reference->blockId() == holder->id()) {
                        inserted.push_back(holder);
                        // Counts a block once however often it is inserted; otherwise two
                        // insertions of the same block would look like two candidates.
                        break;
                    }
            if (inserted.size() != 1) {
                std::vector<std::string> names;
                for (const cad::BlockRecord* holder : holders) names.push_back(holder->name());
                return tr(
                    "{}: several blocks carry attribute definitions ({}), and model space does not insert "
                    "exactly one of them",
                    path.string(), JoinNames(names));
            }
            holders = inserted;
        }
    }
    if (holders.empty())
        return tr(
            "{}: no attribute definition (ATTDEF) in the drawing: a frame carries the fields of its title "
            "block as attribute definitions ({})",
            path.string(), JoinNames(TitleBlockTags()));
    frame.block = holders.front();
    frame.block->forEachEntity([&](const cad::Entity& entity) { frame.extents.addExtents(entity.geomExtents()); });
    // Written as "not greater than zero" so that a width or height that is not a number is refused
    // too.
    if (frame.extents.isEmpty() || !(frame.extents.width() > 0.0) || !(frame.extents.height() > 0.0))
        return tr("{}: the frame has no lines of its own to give the paper", path.string());
    // The title block's upper edge is estimated as the top of the highest definition in the
    // frame's lower half. In a frame from 0 to 297 the middle is 148.5: a definition at 40 with
    // height 3.5 gives 43.5, one at 280 is left out. Without any in the lower half it stays at the
    // frame's lower edge. The values are in the block's own coordinates.
    const double middle = (frame.extents.minPoint().y + frame.extents.maxPoint().y) / 2;
    frame.titleTop = frame.extents.minPoint().y;
    for (const cad::AttributeData& definition : cad::AttributeDefinitions(*frame.block)) {
        const double y = std::max(definition.position.y, definition.alignment.y);
        if (y < middle) frame.titleTop = std::max(frame.titleTop, y + definition.height);
        // Only the tag matters here, so empty texts will do. Constant definitions carry a fixed
        // text and need no known tag. Unknown tags are collected for the caller and do not make
        // the frame fail.
        if (!definition.isConstant() && !TitleBlockValue({}, definition.tag))
            frame.unknownTags.push_back(definition.tag);
    }
    return std::nullopt;
}

// Copies the frame's block under the first free name: CHVT_Rahmen, then CHVT_Rahmen_2,
// CHVT_Rahmen_3 and so on, so a block the drawing already has is not replaced. Gives a null id
// when the copy fails.
cad::ObjectId AddFrameBlock(cad::Database& drawing, const SheetFrame& frame) {
    std::string name = "CHVT_Rahmen";
    for (int n = 2; drawing.blocks().has(name); ++n) name = fmt::format("CHVT_Rahmen_{}", n);
    auto copied = cad::CopyBlock(*frame.drawing, *frame.block, drawing, name);
    return copied ? copied.value() : cad::ObjectId();
}

// Inserts the block made by AddFrameBlock at the given point of the layout, with its attributes
// filled for this sheet. A null block id or a layout that is not found leaves the drawing
// unchanged.
void InsertSheetFrame(cad::Database& drawing, const std::string& layoutName, cad::ObjectId frameBlock,
                      const cad::Point3d& at, const TitleBlockTexts& texts) {
    const std::optional<cad::LayoutInfo> layout = cad::FindLayout(drawing, layoutName);
    auto* block = layout ? drawing.get<cad::BlockRecord>(layout->blockId) : nullptr;
    if (!block || frameBlock.isNull()) return;
    auto reference = std::make_unique<cad::BlockReference>(at, frameBlock);
    // The same layer and settings as PaperPen uses for its frame, so both kinds of frame can be
    // switched together.
    reference->setLayer(EnsureLayer(drawing, "CHVT_Blattrahmen", 7, 50, true));
    cad::InsertWithAttributes(*block, std::move(reference), [&](const cad::AttributeData& definition) {
        return TitleBlockValue(texts, definition.tag);
    });
}

}  // namespace tiefmark
