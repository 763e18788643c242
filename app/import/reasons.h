/*
 * Holds the message texts as constants, each a pair of an English and a German sentence. The code
 * that finds a fault puts a constant and its values into a cad::Reason, and an ImportError carries
 * that together with the source and line, as the profile writer does. Both sentences share one
 * list of values, so a translation that needs them in another order, or one of them twice, must
 * number its placeholders. Limits written out as digits in the texts do not follow the code's
 * constants and have to be changed by hand in both languages.
 */
#pragma once

// The reasons of the importers (tables, HEC-RAS geometry and GIS export
// files, water levels) and of the profile file writer, each in English and
// in German; tiefmark shows them in the user's language. "{}" stand for the
// values a reason names, in the order given ("{0}" where one is named twice).

#include "cadhost/base/wording.h"

namespace tiefmark::importer::reason {

using cad::Wording;

// Any file read.
inline constexpr Wording kFileMissing{"the file does not exist", "die Datei existiert nicht"};
// The sentence has no subject: it relies on the path named along with it, just as kIsAFile does in
// WriteProfileFiles.
inline constexpr Wording kIsAFolder{"is a folder, not a file", "ist ein Ordner, keine Datei"};
inline constexpr Wording kNotRead{"the file cannot be read", "die Datei kann nicht gelesen werden"};
// Kept apart from kBinary because UTF-16 text holds zero bytes as well, yet the user's remedy
// differs: another encoding, not an export as CSV.
inline constexpr Wording kUtf16{"the file is UTF-16 text; save it as UTF-8 or as ANSI (code page 1252)",
                                "die Datei ist UTF-16-Text; speichern Sie sie als UTF-8 oder als ANSI (Codepage 1252)"};
inline constexpr Wording kBinary{
    "the file holds binary data, not text (a spreadsheet must be saved as CSV)",
    "die Datei enthält Binärdaten, keinen Text (eine Tabelle muss als CSV gespeichert werden)"};

// Tables (delimited_table, table_reader).
inline constexpr Wording kQuoteNotClosed{"a quoted cell does not end on its line",
                                         "eine Zelle in Anführungszeichen endet nicht auf ihrer Zeile"};
inline constexpr Wording kTextAfterQuote{"text after the closing quote of cell {}",
                                         "Text nach dem schließenden Anführungszeichen der Zelle {}"};
// The cells of the row, the columns of the header.
inline constexpr Wording kCellsBySemicolon{
    "the row has {} cells, the header names {} columns (cells separated by semicolon)",
    "die Zeile hat {} Zellen, die Kopfzeile nennt {} Spalten (Zellen durch Semikolon getrennt)"};
// The separator is part of the sentence rather than a value, so that it is translated too. Decimal
// commas lead here easily: under the header "Station,GOK" the row "12,5,248,37" has 4 cells for 2
// columns.
inline constexpr Wording kCellsByComma{
    "the row has {} cells, the header names {} columns (cells separated by comma)",
    "die Zeile hat {} Zellen, die Kopfzeile nennt {} Spalten (Zellen durch Komma getrennt)"};
inline constexpr Wording kCellsByTab{
    "the row has {} cells, the header names {} columns (cells separated by tab)",
    "die Zeile hat {} Zellen, die Kopfzeile nennt {} Spalten (Zellen durch Tabulator getrennt)"};
inline constexpr Wording kCellsByBlanks{
    "the row has {} cells, the header names {} columns (cells separated by blanks)",
    "die Zeile hat {} Zellen, die Kopfzeile nennt {} Spalten (Zellen durch Leerzeichen getrennt)"};
// The headers are listed in both texts, so a change to the accepted ones has to be repeated here.
inline constexpr Wording kNoStationColumn{
    "no header row names the station column (Station, Abstand, Distance, Offset, Sta or X)",
    "keine Kopfzeile nennt die Spalte der Station (Station, Abstand, Distance, Offset, Sta oder X)"};
// The column comes first, then what a cell of it holds: column 4 has no header but holds "x".
inline constexpr Wording kColumnWithoutHeader{"column {} has no header but holds \"{}\"",
                                              "Spalte {} hat keine Überschrift, enthält aber „{}“"};
inline constexpr Wording kTwoStationColumns{"two columns name the station", "zwei Spalten nennen die Station"};
inline constexpr Wording kTwoKilometreColumns{"two columns name the kilometre", "zwei Spalten nennen den Kilometer"};
// The line's code, the column and its header.
inline constexpr Wording kTwoLineColumns{"two columns name the line {} (column {}: \"{}\")",
                                         "zwei Spalten nennen die Linie {} (Spalte {}: „{}“)"};
// The column, its header, the codes.
inline constexpr Wording kUnknownColumn{
    "column {0} \"{1}\" names neither the station, the kilometre nor a line (codes: {2}); pass it over with --ignore "
    "\"{1}\"",
    "Spalte {0} „{1}“ nennt weder die Station noch den Kilometer noch eine Linie (Codes: {2}); --ignore „{1}“ übergeht "
    "sie"};
// The value is a list of codes; LineCodeList gives "none" for an empty one, so the brackets are
// not left blank.
inline constexpr Wording kNoLineColumn{"no column names a line (codes: {})",
                                       "keine Spalte nennt eine Linie (Codes: {})"};
// The 6 is kMaxLines of the profile writer. Stated about columns, the reason points at the table's
// header instead of at a finished cross-section.
inline constexpr Wording kTooManyLineColumns{
    "{} columns name lines; a profile file holds at most 6 (the terrain and 5 more)",
    "{} Spalten nennen Linien; eine Profildatei fasst höchstens 6 (das Gelände und 5 weitere)"};
inline constexpr Wording kKilometreEmpty{"the kilometre is empty", "der Kilometer ist leer"};
// An empty cell has its own reason, since kStationNotANumber would quote nothing between its
// marks.
inline constexpr Wording kStationEmpty{"the station is empty", "die Station ist leer"};
inline constexpr Wording kStationNotANumber{"the station \"{}\" is not a number", "die Station „{}“ ist keine Zahl"};
// The station, the one before it and that one's line.
inline constexpr Wording kTableStationsDescend{
    "station {} is below station {} of line {}: the stations of a cross-section must ascend",
    "die Station {} liegt unter der Station {} der Zeile {}: die Stationen eines Querschnitts müssen aufsteigen"};
// The value is the code of the first line. Its points carry the stations whose order
// ProfileFileText checks, so a gap in it cannot be passed on as a mere missing height.
inline constexpr Wording kNoReferenceHeight{"no height of {}, the first line, which gives the stations",
                                            "keine Höhe von {}, der ersten Linie, die die Stationen gibt"};
// The cell, the line's code.
inline constexpr Wording kHeightNotANumber{"the height \"{}\" of {} is not a number",
                                           "die Höhe „{}“ von {} ist keine Zahl"};
inline constexpr Wording kNoRow{"the table has no row below its header",
                                "die Tabelle hat keine Zeile unter ihrer Kopfzeile"};

// HEC-RAS geometry files.
// The points of the block, the numbers found, the numbers needed.
inline constexpr Wording kBlockShort{"the #Sta/Elev= block of {} points holds only {} of its {} numbers",
                                     "der Block #Sta/Elev= mit {} Punkten enthält nur {} seiner {} Zahlen"};
// The first and last column.
inline constexpr Wording kNoNumberInColumns{"no number in columns {}-{}", "keine Zahl in den Spalten {}-{}"};
// The values are the text found, then the first and the last column: "1x.5", 9 and 16 give "1x.5"
// in columns 9-16. A field without text has kNoNumberInColumns, which takes the columns alone.
inline constexpr Wording kNotANumberInColumns{"\"{}\" in columns {}-{} is not a number",
                                              "„{}“ in den Spalten {}-{} ist keine Zahl"};
// The counterpart of kBlockShort. A point is a station and an elevation, so a block of 3 points
// has 6 numbers and a seventh is one too many.
inline constexpr Wording kBlockLong{"more numbers than the #Sta/Elev= block's {} points",
                                    "mehr Zahlen, als der Block #Sta/Elev= mit {} Punkten hat"};
inline constexpr Wording kNoBlock{"the cross-section {} has no #Sta/Elev= block",
                                  "der Querschnitt {} hat keinen Block #Sta/Elev="};
inline constexpr Wording kNodeTypeNotANumber{"the node type is not a number", "der Knotentyp ist keine Zahl"};
// A cross-section belongs to the river and reach named by the last "River Reach=" line above it;
// ahead of the first such line it would have neither.
inline constexpr Wording kNoReach{"a cross-section before any \"River Reach=\" line",
                                  "ein Querschnitt vor der ersten Zeile „River Reach=“"};
inline constexpr Wording kRiverStationNotANumber{"the river station \"{}\" is not a number",
                                                 "die Flussstation „{}“ ist keine Zahl"};
// A station can be a proper number and still have no kilometre: KilometreText gives nothing beyond
// a billion kilometres, as for 1e300.
inline constexpr Wording kRiverStationOutOfRange{"the river station \"{}\" is out of range",
                                                 "die Flussstation „{}“ liegt außerhalb des Bereichs"};
inline constexpr Wording kPointCountNotWhole{"the number of points of #Sta/Elev= is not a whole number",
                                             "die Zahl der Punkte von #Sta/Elev= ist keine ganze Zahl"};
// A count of 0 is a whole number, so kPointCountNotWhole would not describe it; a cross-section
// without points could not be written either.
inline constexpr Wording kBlockWithoutPoint{"the #Sta/Elev= block has no point",
                                            "der Block #Sta/Elev= hat keinen Punkt"};
// This is about the count the block states, not about the numbers that follow it.
inline constexpr Wording kBlockTooLarge{"the #Sta/Elev= block claims too many points",
                                        "der Block #Sta/Elev= gibt zu viele Punkte an"};
// The later station comes first, then the one before it: 4.5 and 5 read "station 4.5 follows
// station 5".
inline constexpr Wording kModelStationsDescend{
    "station {} follows station {}: the stations of a cross-section must ascend",
    "die Station {} folgt auf die Station {}: die Stationen eines Querschnitts müssen aufsteigen"};
// The 1 is the node type of a cross-section. Bridges and culverts have other types, so a file with
// only those holds no cross-section either.
inline constexpr Wording kNoCrossSection{"the geometry file holds no cross-section (\"Type RM Length L Ch R = 1\")",
                                         "die Geometriedatei enthält keinen Querschnitt („Type RM Length L Ch R = 1“)"};

// GIS export files of HEC-RAS results.
inline constexpr Wording kWaterElevationNotANumber{"the water elevation \"{}\" is not a number",
                                                   "die Wasserspiegelhöhe „{}“ ist keine Zahl"};
inline constexpr Wording kNoEnd{"the CROSS-SECTION: has no END: record", "der Eintrag CROSS-SECTION: hat kein END:"};
// "From 1 on" rules out 0 and negative counts as well as 2.5.
inline constexpr Wording kProfileCountNotWhole{"the number of profiles is not a whole number from 1 on",
                                               "die Zahl der Abflussprofile ist keine ganze Zahl ab 1"};
// The record missing ("STREAM ID:", ...).
inline constexpr Wording kSectionLacks{"the CROSS-SECTION: has no {}", "der Eintrag CROSS-SECTION: hat kein {}"};
// The stated count comes first, then the number of names. The water elevations have no names of
// their own and belong to the profiles by position, so a miscount could give a level to the wrong
// profile.
inline constexpr Wording kProfileCountDiffers{"NUMBER OF PROFILES: is {} but PROFILE NAMES: lists {}",
                                              "NUMBER OF PROFILES: ist {}, aber PROFILE NAMES: nennt {}"};
// The values found come first, then the profiles: 2 values for 3 profiles leave open which profile
// lacks its level.
inline constexpr Wording kElevationCountDiffers{"WATER ELEVATION: holds {} values for {} water surface profiles",
                                                "WATER ELEVATION: enthält {} Werte für {} Abflussprofile"};
inline constexpr Wording kSectionStationNotANumber{"the STATION: \"{}\" is not a number",
                                                   "STATION: „{}“ ist keine Zahl"};
inline constexpr Wording kNoWaterElevation{
    "the file holds no WATER ELEVATION: (a GIS export of computed results is needed)",
    "die Datei enthält kein WATER ELEVATION: (nötig ist ein GIS-Export berechneter Ergebnisse)"};

// Tables of water levels, the names of water surface profiles and their line codes.
inline constexpr Wording kNoLevelColumns{
    "no header row names the river station, the profile and the elevation (River Sta, Profile, W.S. Elev)",
    "keine Kopfzeile nennt Flussstation, Abflussprofil und Wasserspiegelhöhe (River Sta, Profile, W.S. Elev)"};
inline constexpr Wording kTwoColumnsName{"two columns name \"{}\"", "zwei Spalten nennen „{}“"};
inline constexpr Wording kProfileNameEmpty{"the profile name is empty", "der Name des Abflussprofils ist leer"};
inline constexpr Wording kElevationNotANumber{"the elevation \"{}\" is not a number", "die Höhe „{}“ ist keine Zahl"};
// An empty code is not what this means: kProfileWithoutCode offers "NAME=" as the way to leave a
// profile out.
inline constexpr Wording kNotNameCode{"\"{}\" is no NAME=CODE (a water surface profile and its line code)",
                                      "„{}“ ist kein NAME=CODE (ein Abflussprofil und sein Liniencode)"};
inline constexpr Wording kNamesNoProfile{"\"{}\" names no water surface profile", "„{}“ nennt kein Abflussprofil"};
// Two codes for one profile would leave open which of them its water line gets.
inline constexpr Wording kMappedTwice{"the profile \"{}\" is mapped twice",
                                      "das Abflussprofil „{}“ ist zweimal zugeordnet"};
// The profile, the file, the profiles it holds.
inline constexpr Wording kProfileNotIn{"the water surface profile \"{}\" is not in {} (profiles: {})",
                                       "das Abflussprofil „{}“ steht nicht in {} (Abflussprofile: {})"};
// Fits a name for which FindLineCode finds neither a code nor a label; the second value is the
// list of codes to choose from.
inline constexpr Wording kNoLineCode{"\"{}\" is no line code or label (codes: {})",
                                     "„{}“ ist weder Liniencode noch Beschriftung (Codes: {})"};
// The profile, the codes.
inline constexpr Wording kProfileWithoutCode{
    "the water surface profile \"{0}\" has no line code: give one with --water-code \"{0}=CODE\" (codes: {1}), or "
    "leave it out with --water-code \"{0}=\"",
    "das Abflussprofil „{0}“ hat keinen Liniencode: geben Sie einen mit --water-code „{0}=CODE“ an (Codes: {1}) oder "
    "lassen Sie es mit --water-code „{0}=“ weg"};
// ProfileFileText would refuse the doubled code as well, with kCodeOfTwoLines, but could not name
// the water surface profile that caused it.
inline constexpr Wording kCodeTwice{"the line code {} would be given twice (to \"{}\" and to another line)",
                                    "der Liniencode {} würde zweimal vergeben (an „{}“ und an eine andere Linie)"};
// A river station identifies a cross-section only within its reach, so the number alone is not
// enough once two reaches use it.
inline constexpr Wording kSeveralReaches{
    "the river station {} stands in several reaches; give the river and the reach",
    "die Flussstation {} steht in mehreren Abschnitten; geben Sie Gewässer und Abschnitt an"};
inline constexpr Wording kNotInGeometry{"the cross-section {} is not in the geometry",
                                        "der Querschnitt {} steht nicht in der Geometrie"};
// The profile comes first, then the cross-section. One water line has one level at a
// cross-section, so a second one contradicts the first.
inline constexpr Wording kSecondLevel{"a second level of \"{}\" at the cross-section {}",
                                      "ein zweiter Wasserspiegel von „{}“ am Querschnitt {}"};
// The terrain takes one of the six lines: 5 water lines just fit, while 6 would make seven. The
// first value is the cross-section, the second the count of water lines without the terrain.
inline constexpr Wording kTooManyWaterLines{
    "the cross-section {} would get {} water lines; a profile file holds the terrain and at most 5: leave some "
    "profiles out with --water-code \"NAME=\"",
    "der Querschnitt {} bekäme {} Wasserspiegel; eine Profildatei fasst das Gelände und höchstens 5: lassen Sie "
    "Abflussprofile mit --water-code „NAME=“ weg"};

// The profile files written.
inline constexpr Wording kKilometreNotInCodePage{
    "the kilometre \"{}\" holds a character that code page 1252 lacks",
    "der Kilometer „{}“ enthält ein Zeichen, das die Codepage 1252 nicht hat"};
// Encoded takes this wording as a parameter and fills in the text alone, so it must keep exactly
// one placeholder, like kKilometreNotInCodePage.
inline constexpr Wording kCodeNotInCodePage{"the code \"{}\" holds a character that code page 1252 lacks",
                                            "der Code „{}“ enthält ein Zeichen, das die Codepage 1252 nicht hat"};
// The first comma of a line ends its kilometre, so "12,450" would be read as kilometre "12" with
// the rest falling to the code.
inline constexpr Wording kKilometreWithComma{
    "the kilometre \"{}\" holds a comma, which a profile file cannot carry (write 12+450)",
    "der Kilometer „{}“ enthält ein Komma, das eine Profildatei nicht tragen kann (schreiben Sie 12+450)"};
inline constexpr Wording kKilometreWithControl{"the kilometre \"{}\" holds a tab or a line break",
                                               "der Kilometer „{}“ enthält einen Tabulator oder Zeilenumbruch"};
// Given when there is no line at all or when the first has no point; points in later lines do not
// make up for it.
inline constexpr Wording kSectionWithoutPoint{"the cross-section has no point", "der Querschnitt hat keinen Punkt"};
inline constexpr Wording kTooManyLines{
    "the cross-section has {} lines; a profile file holds at most 6 (the terrain and 5 more)",
    "der Querschnitt hat {} Linien; eine Profildatei fasst höchstens 6 (das Gelände und 5 weitere)"};
// No value here, as the code is what a line would be named by.
inline constexpr Wording kLineWithoutCode{"a line has no code", "eine Linie hat keinen Code"};
// In the file the code stands between a comma and a tab, so either of them inside it would shift
// the fields. Blanks are refused only at the ends; "HW 100" is a valid code.
inline constexpr Wording kCodeWithSeparator{
    "the code \"{}\" holds a comma, a tab or blanks at its ends",
    "der Code „{}“ enthält ein Komma, einen Tabulator oder Leerzeichen an seinen Enden"};
inline constexpr Wording kCodeOfTwoLines{
    "the code \"{}\" is given to two lines; each line needs a code of its own",
    "der Code „{}“ ist zwei Linien gegeben; jede Linie braucht einen eigenen Code"};
// Covers the station and the height alike. The line reported is the point's own where the source
// gives one, otherwise that of the cross-section.
inline constexpr Wording kNotFinite{"a number is not finite", "eine Zahl ist nicht endlich"};
// The station, the height, the line's code.
inline constexpr Wording kBeyondReach{
    "the point at station {}, height {} of line {} lies beyond ±1000000000 m: no cross-section reaches that far",
    "der Punkt bei Station {}, Höhe {} der Linie {} liegt jenseits von ±1000000000 m, so weit reicht kein "
    "Profil"};
// The descending station is the first value, its predecessor the second. Equal stations do not
// lead here.
inline constexpr Wording kTerrainDescends{
    "station {} of the terrain follows station {}: the stations must ascend",
    "die Station {} des Geländes folgt auf die Station {}: die Stationen müssen aufsteigen"};
// The line of the other cross-section, the file name.
inline constexpr Wording kSameFile{
    "this cross-section and the one of line {} would both be written to {} (the same river, reach and kilometre)",
    "dieser Querschnitt und der aus Zeile {} würden beide nach {} geschrieben (dasselbe Gewässer, derselbe Abschnitt "
    "und Kilometer)"};
// The value is the cause that the failed cad::ReplaceFiles reports; the file itself is the source
// of the ImportError and so does not appear in the text.
inline constexpr Wording kNotWritten{"the file cannot be written: {}", "die Datei kann nicht geschrieben werden: {}"};
inline constexpr Wording kIsAFile{"is a file, not a folder", "ist eine Datei, kein Ordner"};
// The value is the system's own message for the error code, so its language does not follow the
// choice between these two texts.
inline constexpr Wording kFolderNotMade{"the folder cannot be made: {}", "der Ordner kann nicht angelegt werden: {}"};
// WriteProfileFiles gives this when told not to replace, naming the first existing file it meets;
// none of the set has been written by then.
inline constexpr Wording kFileExists{"the file exists; give --force to replace it",
                                     "die Datei existiert; --force ersetzt sie"};

}  // namespace tiefmark::importer::reason
