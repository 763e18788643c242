#!/usr/bin/env bash
# Usage: install_and_draw.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

export CADHOST_REGISTRY="$work/registry"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
bin="$work/prefix/bin"
private="$work/prefix/lib/tiefmark"
for file in cadhost tiefmark Veltrup; do
  [[ -e "$bin/$file" ]] || fail "$file is not installed in bin/"
done
for file in Veltrup Kaltor.ini CHVTRinnwerk.arx libcadhost_db.so; do
  [[ -e "$private/$file" ]] || fail "$file is not installed in lib/tiefmark/"
done
[[ -f "$work/prefix/share/cadhost/acadiso.lin" ]] || fail "acadiso.lin is not installed"
[[ -f "$work/prefix/share/tiefmark/installation/System/CHVTSettings.ini" ]] || fail "the installation folder is missing"
grep -q "\"LOADER\"=\"$private/CHVTRinnwerk.arx\"" "$CADHOST_REGISTRY/HKEY_CURRENT_USER.reg" ||
  fail "the registrar did not register the plug-in beside it"

# The host started afresh loads the plug-in and runs its command.
cat >"$work/draw.scr" <<SCRIPT
CHVTTIEFMARK
"$source/examples/profiles/Wernitz_km_3+120.txt"
click 1
0,0
SCRIPT
"$bin/cadhost" --headless --script "$work/draw.scr" --save "$work/drawn.dxf" >"$work/host.log" 2>&1 ||
  { cat "$work/host.log"; fail "the installed host"; }
grep -q "CHVT Tiefmark 5.0 wurde erfolgreich geladen" "$work/host.log" || { cat "$work/host.log"; fail "no banner"; }
grep -q "Profil zeichnen ..." "$work/host.log" || { cat "$work/host.log"; fail "the profile was not drawn"; }
grep -q "CHVT_Profiles_Settings" "$work/drawn.dxf" || fail "the settings were not stored in the drawing"

# The installed tiefmark finds the installed installation by itself.
(cd "$work" && "$bin/tiefmark" info "$source/examples/profiles/Lauter_km_12+450.txt") | grep -q "$work/prefix/share/tiefmark/installation" ||
  fail "tiefmark does not use the installed installation"
echo "1 passed, 0 failed"
