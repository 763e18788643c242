#pragma once

// The reasons of the plug-in's readers (the installation's configuration
// files, profile files) and of the checks after reading, each in English and
// in German: the plug-in shows them in German, as the host speaks; tiefmark
// in the user's language. "{}" stand for the values a reason names, in the
// order given; quoted values in the host's style ("X").

#include "cadhost/base/wording.h"

namespace chvt::reason {

using cad::Wording;

// The installation's configuration files.
inline constexpr Wording kFileEmpty{"the file is empty", "die Datei ist leer"};
inline constexpr Wording kItemTooLong{"item {} is longer than 255 characters", "Eintrag {} ist länger als 255 Zeichen"};
inline constexpr Wording kTooFewSettings{"the file holds {} items, at least 52 are needed",
                                         "die Datei enthält {} Einträge, mindestens 52 sind nötig"};
inline constexpr Wording kNotAllDefinitions{"the file holds {} items, exactly 190 are needed",
                                            "die Datei enthält {} Einträge, genau 190 sind nötig"};
inline constexpr Wording kNoScaleMarker{"item 35 is \"{}\" where \"{}\" must stand",
                                        "Eintrag 35 ist \"{}\", wo \"{}\" stehen muss"};
inline constexpr Wording kNegativeScale{"the scale denominator {} is negative", "der Maßstabsnenner {} ist negativ"};
inline constexpr Wording kLengthScaleNotPositive{"the length scale denominator {} is not positive",
                                                 "der Nenner des Längenmaßstabs {} ist nicht größer als 0"};
inline constexpr Wording kHeightScaleNotPositive{"the height scale denominator {} is not positive",
                                                 "der Nenner des Höhenmaßstabs {} ist nicht größer als 0"};
inline constexpr Wording kStationDecimals{"the station decimals {} are not 0 to 5",
                                          "die Nachkommastellen der Station {} liegen nicht zwischen 0 und 5"};
inline constexpr Wording kHeightDecimals{"the height decimals {} are not 0 to 5",
                                         "die Nachkommastellen der Höhe {} liegen nicht zwischen 0 und 5"};

// A profile file that reads but does not say what it means (profile/profile_check.h).
inline constexpr Wording kNoTab{"no tab after the line name: a point line is KILOMETRE,NAME<tab> STATION<tab>HEIGHT",
                                "kein Tabulator nach dem Liniennamen, die Zeile ergibt weder Station noch Höhe"};
// The skipped character, then the station without it.
inline constexpr Wording kStationLostFirstCharacter{
    "the character after the tab is \"{0}\", which is always skipped: the station \"{0}{1}\" would read as \"{1}\" "
    "(a blank must follow the tab)",
    "nach dem Tabulator steht \"{0}\" statt eines Leerzeichens, die Station \"{0}{1}\" würde als \"{1}\" gelesen"};
inline constexpr Wording kNoTabBeforeHeight{
    "no tab between station and height (\"{}\"): the station would read as 0",
    "kein Tabulator zwischen Station und Höhe (\"{}\"), die Station würde als 0 gelesen"};
inline constexpr Wording kStationEmpty{"the station is empty (it would read as 0)", "die Station fehlt"};
inline constexpr Wording kStationNotANumber{"the station \"{}\" is not a number (it would read as 0)",
                                            "die Station \"{}\" ist keine Zahl"};
inline constexpr Wording kHeightMissing{"the height is missing (it would read as 0)", "die Höhe fehlt"};
inline constexpr Wording kHeightNotANumber{"the height \"{}\" is not a number (it would read as 0)",
                                           "die Höhe \"{}\" ist keine Zahl"};
inline constexpr Wording kStationOutOfReach{
    "the station \"{}\" lies beyond ±1000000000 m: no cross-section reaches that far",
    "die Station \"{}\" liegt jenseits von ±1000000000 m, so weit reicht kein Profil"};
inline constexpr Wording kHeightOutOfReach{
    "the height \"{}\" lies beyond ±1000000000 m: no cross-section reaches that far",
    "die Höhe \"{}\" liegt jenseits von ±1000000000 m, so weit reicht kein Profil"};
// The station, the station before it and that one's line.
inline constexpr Wording kStationsDescend{
    "station {} is below station {} in line {}: the stations of the first profile line must ascend",
    "die Station {} ist kleiner als die Station {} in Zeile {}, die Stationen der ersten Linie müssen aufsteigen"};
inline constexpr Wording kNoPoint{"the file holds no point", "die Datei enthält keinen Punkt"};

}  // namespace chvt::reason
