#!/bin/sh
# The cadhost program with its window on an X server (run under xvfb-run),
# driven with xdotool as a user drives it: the example site plan opened at
# start, the plug-in loaded, CHVTTIEFMARK typed, the profile file typed into
# the file dialog, the settings dialog confirmed with Enter, the profile
# placed with a mouse click in the drawing, the drawing saved under a new
# name; Ctrl+Z and Ctrl+Y, Ctrl+A and Del, a window dragged with the mouse
# and Del; the program ended with QUIT.
#
# Keys and clicks reach the program in the order they are sent, so the test
# never sleeps for a fixed time: before each step that needs the program in a
# state, it waits for what shows that state on the X server (a window that
# appears or goes, the title that names the saved drawing and marks a changed
# one with "*"), for up to a minute, since a loaded machine can take many
# seconds to start a program or to save a file to disk.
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

# Runs the command until it succeeds, polling, for at most a minute.
eventually() {
    deadline=$(($(date +%s) + 60))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Whether a visible window's title matches; its id is left in $found.
shown() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ]
}
gone() { ! shown "$1"; }

# The first visible window whose title matches, once there is one.
window_named() {
    eventually shown "$1" || return 1
    echo "$found"
}

# The main window's title once it matches: the drawing's name, "*" after it
# while the drawing has changes that are not saved.
main_titled() { eventually shown "$1" || fail "$2 (the title stayed \"$(xdotool getwindowname "$main")\")"; }

type_line() {
    xdotool type --delay 5 "$1"
    xdotool key Return
}

# Saves the drawing under a new name; the title names it once it is written.
saved_as() {
    type_line "SAVEAS \"$work/$1\""
    main_titled "^$(echo "$1" | sed 's/\./\\./g') - " "$1 was not saved"
    [ -s "$work/$1" ] || fail "$1 is empty"
}

XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$cadhost" "$work/plan.dxf" --registry "$work/registry" >"$work/output" 2>&1 &
pid=$!

main=$(window_named '^plan\.dxf') || fail "no window named after the drawing appeared"
xdotool windowfocus --sync "$main"

type_line "APPLOAD \"$module\""
type_line "CHVTTIEFMARK"
files=$(window_named '^Profildatei zum Öffnen auswählen:') || fail "the profile file dialog did not appear"
xdotool windowfocus --sync "$files"
type_line "$source_dir/examples/profiles/Lauter_km_12+450.txt"
settings=$(window_named '^Einstellungen für Profildarstellung') || fail "the settings dialog did not appear"
xdotool windowfocus --sync "$settings"
xdotool key Return # "Erstellen", the default button
eventually gone '^Einstellungen für Profildarstellung' || fail "the settings dialog did not close on Enter"

# The profile hangs at the cursor: move it into the drawing and click. The
# command ends with the profile placed, which marks the drawing changed.
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 300 300
xdotool mousemove --window "$main" 320 320
xdotool click 1
main_titled '^plan\.dxf\* - ' "the click did not place the profile"
saved_as mit_profil.dxf

# Undo and redo with the keys: Ctrl+Z takes the whole profile back.
xdotool key ctrl+z
main_titled '^mit_profil\.dxf\* - ' "Ctrl+Z changed nothing"
saved_as rueckgaengig.dxf
xdotool key ctrl+y
main_titled '^rueckgaengig\.dxf\* - ' "Ctrl+Y changed nothing"
# Select everything with Ctrl+A and erase it with Del, then take that back.
xdotool key ctrl+a
xdotool key Delete
saved_as geloescht.dxf
xdotool key ctrl+z
main_titled '^geloescht\.dxf\* - ' "Ctrl+Z after Del changed nothing"
# A window dragged with the mouse over part of the drawing, then Del.
xdotool mousemove --window "$main" 30 60 click 1
xdotool mousemove --window "$main" 400 400 click 1
xdotool key Delete
saved_as fenster.dxf
type_line "QUIT"

ended() { ! kill -0 "$pid" 2>/dev/null; }
eventually ended || fail "cadhost did not end after QUIT"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "cadhost ended with status $status"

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
