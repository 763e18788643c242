#!/usr/bin/env bash
# The commands of the user guide stay true: every ```sh block of
# docs/benutzerhandbuch.md runs, in a folder of its own, with the programs of
# the build tree and the examples of the sources in place of the installed
# ones, on a registry of its own whose machine part is set up as the package
# sets it up.
# Usage: guide_commands.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PATH="$build/bin:$PATH" HOME="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
export CADHOST_MACHINE_REGISTRY="$work/machine"
unset CADHOST_REGISTRY XDG_CONFIG_HOME LANGUAGE LC_ALL
mkdir -p "$HOME"
tiefmark register --machine >/dev/null

python3 - "$source/docs/benutzerhandbuch.md" "$work/blocks" <<'PY'
import os, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
os.makedirs(sys.argv[2])
for n, block in enumerate(re.findall(r"^[ \t]*```sh\n(.*?)^[ \t]*```", text, re.S | re.M)):
    lines = [line[3:] if line.startswith("   ") else line for line in block.splitlines()]
    open(os.path.join(sys.argv[2], "%02d.sh" % n), "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
count=0
for block in "$work"/blocks/*.sh; do
  sed -i "s|/usr/share/tiefmark/examples|$source/examples|g; s|/usr/share/tiefmark/installation|$source/examples/installation|g" "$block"
  (cd "$HOME" && bash -euo pipefail "$block") >"$work/out.txt" 2>&1 || {
    echo "FAILED: a command of the guide:"; cat "$block"; cat "$work/out.txt"; exit 1; }
  [[ -n "${GUIDE_VERBOSE:-}" ]] && cat "$work/out.txt"
  count=$((count + 1))
done
[[ $count -gt 5 ]] || { echo "FAILED: only $count blocks found"; exit 1; }
echo "$count passed, 0 failed"
