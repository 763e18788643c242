#!/usr/bin/env bash
# The pictures of the user guide's chapter on the configuration files, made
# by the programs themselves: the example profile Wernitz km 3+120 drawn by
# `tiefmark draw --png` with the example installation, and once more for each
# picture with one setting of a copy of the installation changed.
# Usage: docs/images/make_guide_pictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
source="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$source/build}" && pwd)"
images="$source/docs/images"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C  # the installation's files are code page 1252: sed works on bytes
profile="$source/examples/profiles/Wernitz_km_3+120.txt"

# picture NAME FILE SED-SCRIPT: the profile drawn with FILE of System/ edited by
# SED-SCRIPT (line numbers of the file; the labels are never read).
picture() {
  local name="$1" file="$2" script="$3"
  rm -rf "$work/installation"
  cp -r "$source/examples/installation" "$work/installation"
  [[ -z "$script" ]] || sed -i "$script" "$work/installation/System/$file"
  "$build/bin/tiefmark" draw "$profile" --install "$work/installation" -o "$work/$name.dxf" \
    --png "$images/$name.png" --dpi 50 >/dev/null
}

picture konfig-vorgabe CHVTSettings.ini ""
# CHVTSettings.ini: line 3 the height scale, 4 to 7 decimals and zeros, 8 to 11
# the texts (\\ for the file's backslash), 12 to 18 the elements.
picture konfig-hoehenmassstab CHVTSettings.ini '3c Hoehenmassstab 25'
picture konfig-nachkomma CHVTSettings.ini '4c NK_Station 1
5c NK_Hoehe 3
7c Nullen_Hoehe 1'
picture konfig-texte CHVTSettings.ini '8c Titel Quer-profil\\Bestand
10c Vortext_LM L
11c Vortext_HM H'
picture konfig-elemente CHVTSettings.ini '12c VE 0
15c Hoehenleiter 0
16c vertikal 0
17c horizontal 1'
picture konfig-ohne-hoehen CHVTSettings.ini '14c Hoehen 0
18c Ueberschrift 0'
# CHVTProfiles.ini: line 19 the text height of the band values, 42 the
# reference plane's distance below the lowest point, 44 the row height, 51 and
# 52 the height bar's blocks and steps, 60 the least label spacing.
picture konfig-band CHVTProfiles.ini '19c Texthoehe_Bandwerte 2.0
44c Zeilenhoehe 10'
picture konfig-vergleichsebene CHVTProfiles.ini '42c VE_unter_Tiefpunkt 60'
picture konfig-hoehenleiter CHVTProfiles.ini '51c Block 0.5
52c Schritt 0.5'
picture konfig-mindestabstand CHVTProfiles.ini '60c Mindestabstand 4.0'
# CHVTLinedef.ini: Mittelwasser green, HQ100 not defined.
picture konfig-linien CHVTLinedef.ini 's/^MW;Mittelwasser;5/MW;MW 2023;3/; /^HQ100;/d'
echo "pictures written to $images"
