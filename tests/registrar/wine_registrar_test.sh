#!/usr/bin/env bash
# Veltrup.exe under Wine, in a Wine prefix of its own: host installations are
# made below HKEY_LOCAL_MACHINE, the registrar runs without dialog, and the
# keys below HKEY_CURRENT_USER are read back and compared value by value.
# Last, the folder the build makes ready to copy registers what lies in it,
# run as the README runs it: `wine build/windows/Veltrup.exe D`.
# Usage: wine_registrar_test.sh PATH/TO/Veltrup.exe [READY_FOLDER]   (exit 77: skipped)
set -euo pipefail

exe="${1:-}"
if [[ -z "$exe" || ! -f "$exe" ]]; then
  echo "SKIP: Veltrup.exe was not built (the mingw-w64 cross compiler x86_64-w64-mingw32-g++ is missing)"
  exit 77
fi
for tool in wine wineboot wineserver winepath iconv; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian packages wine64 and wine)"
    exit 77
  fi
done

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "making the Wine prefix"
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "FAIL: wineboot could not make the prefix:"
  cat "$work/wineboot.log"
  exit 1
fi
wineserver -w
# One wine server for the whole test: without it every wine process may meet
# a server that is just shutting down and reloading the registry from disk.
wineserver -p

app="$work/Tiefmark"
mkdir -p "$app"
cp "$exe" "$app/Veltrup.exe"
# 8-bit file (code page 1252) with CR LF: "für" and "Gewässer" in the second description.
printf '%s\r\n' '[Lumar Kaltor]' 'Application=Tiefmark' '[AUTOCAD]' 'Versions=R23.0;R23.1' \
  '[BRICSCAD]' 'Versions=V19*2.07;V20' '[REGARX]' 'ARXFileName=CHVTRinnwerk' \
  'Description=Tiefmark Profile' 'LoadCtrls=2' 'InstallPath=C:\Elsewhere' '[REGDBX]' \
  'ARXFileName=CHVTObjects' $'Description=Objekte f\xfcr Gew\xe4sser' 'LoadCtrls=12' \
  'InstallPath=' > "$app/Kaltor.ini"

add() {  # add KEY NAME DATA: a REG_SZ value
  wine reg add "$1" /v "$2" /t REG_SZ /d "$3" /f >/dev/null
}
acad='HKEY_LOCAL_MACHINE\Software\Autodesk\AutoCAD'
brics='HKEY_LOCAL_MACHINE\Software\Bricsys\Bricscad'
add "$acad\\R23.0\\ACAD-4101:407" ProductName 'AutoCAD 2019'
add "$acad\\R23.0\\ACAD-4101:407" Language Deutsch
add "$acad\\R23.1\\ACAD-5101:407" ProductName 'AutoCAD 2020'
add "$acad\\R23.1\\ACAD-5101:407" Language Deutsch
add "$acad\\R23.1\\ACAD-5101:409" ProductName 'AutoCAD 2020'
add "$acad\\R23.1\\ACAD-5101:409" Language English
add "$acad\\R23.1\\ACAD-5102:407" ProductName 'AutoCAD Map 3D 2020'  # no Language: skipped
add "$acad\\R24.0\\ACAD-6101:407" ProductName 'AutoCAD 2021'          # version not asked for
add "$acad\\R24.0\\ACAD-6101:407" Language Deutsch
add "$brics\\V19\\de_DE" FullVersion 19.2.07.1                         # at least 2.07
add "$brics\\V19\\en_US" FullVersion 19.1.20.3                         # below 2.07: skipped
add "$brics\\V20\\de_DE" FullVersion 20.1.08

# The values of one key as sorted "NAME|TYPE|DATA" lines, nothing when it is missing.
values_of() {
  wine reg query "$1" 2>/dev/null | tr -d '\r' | iconv -f CP437 -t UTF-8 |
    awk -F '    ' '/^    [^ ]/ { print $2 "|" $3 "|" $4 }' | sort || true
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
machine_export() {
  for root in Autodesk Bricsys; do
    wine reg export "HKEY_LOCAL_MACHINE\\Software\\$root" "$work/m.reg" /y >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$work/m.reg"
  done
}
run_veltrup() { (cd "$app" && wine ./Veltrup.exe "$@"); }

folder="$(winepath -w "$app" | tr -d '\r')"
registered=(
  'Software\Autodesk\AutoCAD\R23.0\ACAD-4101:407'
  'Software\Autodesk\AutoCAD\R23.1\ACAD-5101:407'
  'Software\Autodesk\AutoCAD\R23.1\ACAD-5101:409'
  'Software\Bricsys\Bricscad\V19\de_DE'
  'Software\Bricsys\Bricscad\V20\de_DE'
)
not_registered=(
  'Software\Autodesk\AutoCAD\R23.1\ACAD-5102:407'
  'Software\Autodesk\AutoCAD\R24.0\ACAD-6101:407'
  'Software\Bricsys\Bricscad\V19\en_US'
)
expected_rinnwerk="DESCRIPTION|REG_SZ|TiefmarkProfile
LOADCTRLS|REG_DWORD|0x2
LOADER|REG_SZ|$folder\\CHVTRinnwerk.arx"
expected_objects="DESCRIPTION|REG_SZ|ObjektefürGewässer
LOADCTRLS|REG_DWORD|0xc
LOADER|REG_SZ|$folder\\CHVTObjects.dbx"

check_registrations() {  # the expected keys and values, and no others
  local installation
  for installation in "${registered[@]}"; do
    local base="HKEY_CURRENT_USER\\$installation\\Applications"
    local rinnwerk objects
    rinnwerk="$(values_of "$base\\CHVTRinnwerk")"
    objects="$(values_of "$base\\CHVTObjects")"
    [[ "$rinnwerk" == "$expected_rinnwerk" ]] ||
      fail "$1: $base\\CHVTRinnwerk holds:"$'\n'"$rinnwerk"
    [[ "$objects" == "$expected_objects" ]] ||
      fail "$1: $base\\CHVTObjects holds:"$'\n'"$objects"
  done
  for installation in "${not_registered[@]}"; do
    ! key_exists "HKEY_CURRENT_USER\\$installation" || fail "$1: $installation was registered"
  done
}

machine_before="$(machine_export)"

echo "modes that neither show the dialog nor write: X, /R, -D"
for argument in X /R -D; do
  run_veltrup "$argument"
  for root in Autodesk Bricsys; do
    ! key_exists "HKEY_CURRENT_USER\\Software\\$root" || fail "mode $argument wrote below Software\\$root"
  done
done

echo "mode D registers every installation found"
run_veltrup D
check_registrations "first run"
[[ "$(machine_export)" == "$machine_before" ]] || fail "HKEY_LOCAL_MACHINE changed"

echo "a second run changes nothing"
user_after_first="$(wine reg export 'HKEY_CURRENT_USER\Software' "$work/u1.reg" /y >/dev/null 2>&1;
                    iconv -f UTF-16LE -t UTF-8 "$work/u1.reg")"
run_veltrup d
check_registrations "second run"
user_after_second="$(wine reg export 'HKEY_CURRENT_USER\Software' "$work/u2.reg" /y >/dev/null 2>&1;
                     iconv -f UTF-16LE -t UTF-8 "$work/u2.reg")"
[[ "$user_after_first" == "$user_after_second" ]] || fail "the second run changed HKEY_CURRENT_USER"

echo "without Kaltor.ini nothing is written"
rm "$app/Kaltor.ini"
wine reg delete 'HKEY_CURRENT_USER\Software\Bricsys' /f >/dev/null
run_veltrup D
! key_exists 'HKEY_CURRENT_USER\Software\Bricsys' || fail "a run without Kaltor.ini wrote"

ready="${2:-}"
if [[ -n "$ready" ]]; then
  echo "the ready folder registers the plug-in beside the registrar"
  for file in Veltrup.exe Kaltor.ini CHVTRinnwerk.arx; do
    [[ -f "$ready/$file" ]] || fail "$ready holds no $file"
  done
  wine "$ready/Veltrup.exe" D
  ready_loader="$(values_of 'HKEY_CURRENT_USER\Software\Autodesk\AutoCAD\R23.1\ACAD-5101:407\Applications\CHVTRinnwerk' |
                  grep '^LOADER|')"
  [[ "$ready_loader" == "LOADER|REG_SZ|$(winepath -w "$ready" | tr -d '\r')\\CHVTRinnwerk.arx" ]] ||
    fail "the ready folder registered: $ready_loader"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
