#!/usr/bin/env bash
# Times the whole `tiefmark sheets` (start, reading, worker processes,
# merge, layouts, DXF, PDF) for growing numbers of profiles of the Lauter
# example's size, each with its own kilometre, and prints the cost per
# profile, which must stay flat as the count grows.
# Usage: bench/tiefmark/time_sheets.sh [BUILD_DIR] [COUNTS...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(50 100 200 500)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

largest=0
for n in "${counts[@]}"; do ((n > largest)) && largest=$n; done
mkdir -p "$work/profiles"
source="$root/examples/profiles/Lauter_km_12+450.txt"
for ((i = 0; i < largest; i++)); do
  km="$((i / 10))+$(printf '%03d' $(((i % 10) * 100)))"
  sed "s/^12+450/$km/" "$source" >"$work/profiles/p$(printf '%05d' "$i").txt"
done

for n in "${counts[@]}"; do
  rm -f "$work/set.lst"
  for ((i = 0; i < n; i++)); do printf 'profiles/p%05d.txt\n' "$i" >>"$work/set.lst"; done
  start=$(date +%s%N)
  "$build/bin/tiefmark" sheets "$work/set.lst" -o "$work/set.dxf" --pdf "$work/set.pdf" --paper A1 \
    --length-scale 200 --height-scale 100 >/dev/null
  end=$(date +%s%N)
  ms=$(((end - start) / 1000000))
  printf '%5d profiles  %6d ms  %6.2f ms a profile  (%s pages)\n' "$n" "$ms" "$(echo "$ms / $n" | bc -l)" \
    "$(pdfinfo "$work/set.pdf" | sed -n 's/^Pages: *//p')"
done
