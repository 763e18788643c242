#!/usr/bin/env bash
# Times the whole `tiefmark draw` of a typical and of the large example
# profile as a process (start, plug-in load, command, dialog, placement,
# DXF write), the median of several runs each and, in brackets, the best
# (on a machine shared with other work the best is the program's own time).
# Usage: bench/tiefmark/time_draw.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
runs="${2:-9}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median_ms() {
  local profile="$1"; shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$build/bin/tiefmark" draw "$profile" -o "$work/out.dxf" "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  printf '%s (%s)' "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$(head -1 <<<"$sorted")"
}

for name in Lauter_km_12+450 Altmuehl_km_48+200_gross; do
  profile="$root/examples/profiles/$name.txt"
  printf '%-28s DXF only %9s ms   with PNG %11s ms\n' "$name" \
    "$(median_ms "$profile")" "$(median_ms "$profile" --png "$work/out.png")"
done

# The reference plane set far below the lowest point: as fast as the
# automatic one, whatever the distance (it is not stepped metre by metre).
lauter="$root/examples/profiles/Lauter_km_12+450.txt"
printf '%-28s automatic %8s ms   at -2147483648 %9s ms\n' "reference plane" \
  "$(median_ms "$lauter")" "$(median_ms "$lauter" --reference-plane -2147483648)"
