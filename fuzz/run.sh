#!/usr/bin/env bash
# Runs one harness of a fuzzing build for a while.
#   fuzz/run.sh BUILD_TREE HARNESS SECONDS [JOBS]
# The corpus grows in BUILD_TREE/fuzz/corpus/HARNESS (seeded from fuzz/seeds
# and the examples), findings land in BUILD_TREE/fuzz/findings/HARNESS.
set -euo pipefail
build=$(cd "$1" && pwd) harness=$2 seconds=$3 jobs=${4:-1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
corpus="$build/fuzz/corpus/$harness"
findings="$build/fuzz/findings/$harness"
mkdir -p "$corpus" "$findings"

seed() { cp -n "$@" "$corpus/" 2>/dev/null || true; }
[[ -d "$source_dir/fuzz/seeds/${harness#fuzz_}" ]] && seed "$source_dir/fuzz/seeds/${harness#fuzz_}"/*
examples="$source_dir/examples"
case $harness in
  fuzz_dxf) seed "$examples"/drawings/*.dxf ;;
  fuzz_linetype) seed "$source_dir"/host/db/data/*.lin ;;
  fuzz_profile) seed "$examples"/profiles/*.txt ;;
  fuzz_settings) seed "$examples"/installation/System/CHVTSettings.ini ;;
  fuzz_element_definitions) seed "$examples"/installation/System/CHVTProfiles.ini ;;
  fuzz_line_definitions) seed "$examples"/installation/System/CHVTLinedef.ini ;;
  fuzz_registrar_file) seed "$examples"/Kaltor.ini ;;
  fuzz_menu) seed "$examples"/installation/Menu/*.cuix ;;
  fuzz_import_table) seed "$examples"/import/*.csv ;;
  fuzz_import_hecras) seed "$examples"/import/*.g01 ;;
  fuzz_import_water) seed "$examples"/import/*.sdf "$examples"/import/*Wasserspiegel.csv ;;
  # The first byte chooses the writer.
  fuzz_picture) for drawing in "$examples"/drawings/*.dxf "$source_dir"/fuzz/seeds/dxf/*.dxf; do
      [[ -e "$corpus/$(basename "$drawing")" ]] || { printf '\0'; cat "$drawing"; } >"$corpus/$(basename "$drawing")"
    done ;;
esac

options=(-timeout=5 -rss_limit_mb=2048 -max_total_time="$seconds" -artifact_prefix="$findings/")
[[ $harness == fuzz_dxf ]] && options+=(-dict="$source_dir/fuzz/dxf.dict")
if (( jobs > 1 )); then
  options+=(-jobs="$jobs" -workers="$jobs")
fi
# Leaks that belong to fontconfig (text extents), as in the tests.
export LSAN_OPTIONS="suppressions=$source_dir/tests/support/leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$findings"
exec "$build/bin/$harness" "${options[@]}" "$corpus"
