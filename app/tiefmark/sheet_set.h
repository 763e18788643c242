#pragma once
// The parts of a sheet set that need no host session: where profiles come
// from, their order by kilometre, the sheet configuration file, and how
// profiles are laid out on sheets with their frame and title block.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/object_id.h"
#include "cadhost/geom/extents3d.h"
#include "cadhost/geom/point.h"

namespace cad {
class BlockRecord;
class Database;
}  // namespace cad

namespace tiefmark {

// A profile file to draw, and where it was named (for messages).
struct ProfileSource {
    std::string path;
    std::string namedIn;  // "liste.lst:4" for a list's line, else empty
};

// The profile files of the inputs, in the order given: a file as it is; a
// folder's files ending in .txt or .dat, by name; a list (a file ending in
// .lst or .list) names one file or folder a line, relative to the list's
// folder, with empty lines and lines starting with '#' skipped. An input
// that does not exist gives its message in `problems` (a profile that is
// missing); a folder without a profile file or a list nested too deep gives
// its message in `inputProblems`, as no profile itself.
std::vector<ProfileSource> CollectProfiles(const std::vector<std::string>& inputs, std::vector<std::string>& problems,
                                           std::vector<std::string>& inputProblems);

// A kilometre as German stationing: "12+450" is 12 450 m, "0+875,5" and
// "km 3+120" (also "3+120.25") read likewise; nothing for any other text.
std::optional<double> StationingMetres(const std::string& text);

// The texts of the title block ("Schriftfeld"), by their German keys:
// Projekt, Auftraggeber, Titel, Zeichnungsnummer, Datum, Hoehensystem (or
// Höhensystem), Bearbeiter. The sheet configuration file is UTF-8, one
// "Key = value" a line, '#' starts a comment line; keys compare ignoring
// case. Besides the texts, "Rahmen" names a frame drawing (SheetFrame),
// relative to the file's folder. Unknown keys are an error naming the file
// and line.
using SheetTexts = std::map<std::string, std::string>;
const std::vector<std::string>& SheetTextKeys();
struct SheetConfiguration {
    SheetTexts texts;
    std::filesystem::path frame;  // empty: the built-in frame
};
// Reads the file; the message "FILE:LINE: reason" on failure.
std::optional<std::string> ReadSheetConfiguration(const std::filesystem::path& path, SheetConfiguration& read);

// Paper layout in millimetres: the frame as usual for technical drawings
// (filing margin of 20 mm at the left, 10 mm elsewhere) and the title block
// at the lower right inside it.
struct SheetFormat {
    double width = 420.0;
    double height = 297.0;
    static constexpr double kFilingMargin = 20.0;
    static constexpr double kMargin = 10.0;
    static constexpr double kTitleWidth = 180.0;
    static constexpr double kTitleHeight = 40.0;
    static constexpr double kGap = 10.0;  // between profiles, and from the frame
    // The top of the title block (a frame of the user's has its own).
    double titleTop = kMargin + kTitleHeight;
    // The drawing area: inside the frame, above the title block.
    double areaLeft() const { return kFilingMargin + kGap; }
    double areaRight() const { return width - kMargin - kGap; }
    double areaBottom() const { return titleTop + kGap; }
    double areaTop() const { return height - kMargin - kGap; }
    // Left of the built-in title block the area reaches down to the frame;
    // beside a frame of the user's nothing is known to be free.
    bool besideTitle = true;
    double besideRight() const { return width - kMargin - kTitleWidth - kGap; }
    double besideBottom() const { return kMargin + kGap; }
};

// Where a profile lies: its sheet and the lower left corner of its box on
// the sheet (millimetres).
struct Placement {
    std::size_t sheet = 0;
    cad::Point2d at;
};

struct Sheet {
    SheetFormat format;
    // A sheet of its own for a profile that does not fit the paper's drawing
    // area: the built-in frame, the title block right of the profile, paper
    // as long and as high as needed; `high` when its width would have fitted.
    bool roll = false;
    bool high = false;
};

// Lays profiles of the given sizes (millimetres on paper) out in reading
// order: rows from the top, as many as fit (above the title block, or beside
// it down to the frame), a gap between them; a profile wider than the
// drawing area gets a sheet of its own, the paper's height and as long as it
// needs, and one higher than it a sheet of its own as high as it needs.
std::vector<Placement> LayOutProfiles(const std::vector<cad::Point2d>& sizes, const SheetFormat& paper,
                                      std::vector<Sheet>& sheets);

// What the title block of one sheet says.
struct TitleBlockTexts {
    SheetTexts texts;
    std::string scales;  // "LM 1:100 / HM 1:50"
    std::size_t sheet = 1, sheets = 1;
    std::string stations;  // "km 0+100 bis km 0+800"
};

// The fields of a title block by their attribute tags: the configuration's
// keys in capitals (PROJEKT, AUFTRAGGEBER, TITEL, ZEICHNUNGSNUMMER, DATUM,
// HOEHENSYSTEM, BEARBEITER) and what each sheet fills in: MASSSTAB (the
// scales), BLATT ("Blatt 2 von 7"), BLATTNUMMER, BLATTANZAHL, STATIONIERUNG
// (the kilometres on the sheet). Tags compare ignoring case, and with Ä, Ö,
// Ü as AE, OE, UE and ß as SS (HÖHENSYSTEM, MAßSTAB).
const std::vector<std::string>& TitleBlockTags();
// The value of a tag; nothing for a tag that is no field.
std::optional<std::string> TitleBlockValue(const TitleBlockTexts& texts, const std::string& tag);

// The built-in frame and title block of one sheet, in paper space of the
// layout, on layers and a text style of their own.
void DrawSheetFrame(cad::Database& drawing, const std::string& layoutName, const SheetFormat& format,
                    const TitleBlockTexts& texts);

// A user's own frame and title block: a block of a DXF drawing whose
// attribute definitions (ATTDEF) carry the tags of TitleBlockTags. It is the
// drawing's model space when that holds the definitions itself (a drawing
// made to be inserted), else the one block that holds them (of several, the
// one model space inserts). Millimetres of paper, drawn where it is to
// stand on the sheet or anywhere when its extents give the paper.
struct SheetFrame {
    std::filesystem::path file;
    std::unique_ptr<cad::Database> drawing;
    const cad::BlockRecord* block = nullptr;
    cad::Extents3d extents;  // of its geometry
    // The top of its title block: of the attribute definitions in its lower
    // half (the bottom of the frame when none stands there).
    double titleTop = 0.0;
    std::vector<std::string> unknownTags;  // tags of definitions that are no field
};
// Reads it; the message "FILE: reason" when it cannot be used.
std::optional<std::string> ReadSheetFrame(const std::filesystem::path& path, SheetFrame& frame);

// The frame's block as the sheet set holds it (copied in once): its id.
cad::ObjectId AddFrameBlock(cad::Database& drawing, const SheetFrame& frame);
// The frame on one sheet: its block inserted into the layout at `at`, its
// attributes filled in.
void InsertSheetFrame(cad::Database& drawing, const std::string& layoutName, cad::ObjectId frameBlock,
                      const cad::Point3d& at, const TitleBlockTexts& texts);

}  // namespace tiefmark
