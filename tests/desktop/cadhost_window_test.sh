#!/bin/sh
# The cadhost program with its window on an X server (run under xvfb-run),
# driven with xdotool as a user drives it: the example site plan opened at
# start, the plug-in loaded, CHVTTIEFMARK typed, the profile file typed into
# the file dialog, the settings dialog confirmed with Enter, the profile
# placed with a mouse click in the drawing, the drawing saved under a new
# name; Ctrl+Z and Ctrl+Y, Ctrl+A and Del, a window dragged with the mouse
# and Del; the program ended with QUIT.
# Usage: cadhost_window_test.sh SOURCE_DIR CADHOST TIEFMARK MODULE.arx
set -eu
source_dir=$1
cadhost=$2
tiefmark=$3
module=$4
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$source_dir/examples/drawings/Lageplan_Lauter.dxf" "$work/plan.dxf"
"$tiefmark" register --install "$source_dir/examples/installation" --registry "$work/registry" >/dev/null

fail() {
    echo "$1"
    cat "$work/output"
    exit 1
}

# The first visible window whose title matches, waited for up to five seconds.
window_named() {
    for _ in $(seq 1 50); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

type_line() {
    xdotool type --delay 5 "$1"
    xdotool key Return
}

XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$cadhost" "$work/plan.dxf" --registry "$work/registry" >"$work/output" 2>&1 &
pid=$!

main=$(window_named '^plan\.dxf') || fail "no window named after the drawing appeared"
xdotool windowfocus --sync "$main"
sleep 0.3

type_line "APPLOAD \"$module\""
type_line "CHVTTIEFMARK"
files=$(window_named '^Profildatei zum Öffnen auswählen:') || fail "the profile file dialog did not appear"
xdotool windowfocus --sync "$files"
sleep 0.3
type_line "$source_dir/examples/profiles/Lauter_km_12+450.txt"
settings=$(window_named '^Einstellungen für Profildarstellung') || fail "the settings dialog did not appear"
xdotool windowfocus --sync "$settings"
sleep 0.3
xdotool key Return  # "Erstellen", the default button
for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Einstellungen für Profildarstellung' >/dev/null 2>&1 || break
    sleep 0.1
done

# The profile hangs at the cursor: move it into the drawing and click.
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 300 300
sleep 0.2
xdotool mousemove --window "$main" 320 320
sleep 0.2
xdotool click 1
sleep 0.5

type_line "SAVEAS \"$work/mit_profil.dxf\""
for _ in $(seq 1 50); do [ -s "$work/mit_profil.dxf" ] && break; sleep 0.1; done

# Undo and redo with the keys: Ctrl+Z takes the whole profile back.
saved_as() {
    type_line "SAVEAS \"$work/$1\""
    for _ in $(seq 1 50); do [ -s "$work/$1" ] && break; sleep 0.1; done
    [ -s "$work/$1" ] || fail "$1 was not saved"
}
xdotool key ctrl+z
sleep 0.3
saved_as rueckgaengig.dxf
xdotool key ctrl+y
sleep 0.3
# Select everything with Ctrl+A and erase it with Del, then take that back.
xdotool key ctrl+a
xdotool key Delete
sleep 0.3
saved_as geloescht.dxf
xdotool key ctrl+z
sleep 0.3
# A window dragged with the mouse over part of the drawing, then Del.
xdotool mousemove --window "$main" 30 60 click 1
sleep 0.2
xdotool mousemove --window "$main" 400 400 click 1
sleep 0.2
xdotool key Delete
sleep 0.3
saved_as fenster.dxf
type_line "QUIT"

for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "cadhost did not end after QUIT"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "cadhost ended with status $status"

[ -s "$work/mit_profil.dxf" ] || fail "the drawing was not saved"
before=$(grep -c '^TEXT$' "$work/plan.dxf" || true)
after=$(grep -c '^TEXT$' "$work/mit_profil.dxf" || true)
[ "$after" -gt $((before + 20)) ] || fail "the profile's texts are missing ($before texts before, $after after)"
undone=$(grep -c '^TEXT$' "$work/rueckgaengig.dxf" || true)
[ "$undone" -eq "$before" ] || fail "Ctrl+Z left $undone texts, the plan has $before"
entities() { sed -n '/^ENTITIES$/,/^ENDSEC$/p' "$1" | grep -c '^  0$' || true; }
[ "$(entities "$work/geloescht.dxf")" -le 1 ] || fail "Ctrl+A and Del left entities"
all=$(entities "$work/mit_profil.dxf")
windowed=$(entities "$work/fenster.dxf")
[ "$windowed" -lt "$all" ] && [ "$windowed" -gt 1 ] || fail "the window erased $all - $windowed entities"

if grep -q '^CHVT_TEMP_PROFILE_BLOCK$' "$work/mit_profil.dxf"; then fail "the temporary block was left behind"; fi
echo "cadhost window: profile drawn into the site plan ($before texts before, $after after), undone and redone, all erased and back, a window erased $((all - windowed)) entities; saved, ended by QUIT"
