#!/usr/bin/env bash
# Every text marked for translation in the sources has a German translation
# in po/de.po that is neither missing nor fuzzy, and every translation keeps
# the placeholders of its English text.
# Usage: check_catalogs.sh SOURCE_DIR XGETTEXT_OPTIONS... -- SOURCES...
set -euo pipefail
source_dir="$1"; shift
options=()
while [[ "$1" != "--" ]]; do options+=("$1"); shift; done
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

xgettext "${options[@]}" -o "$work/current.pot" "$@"
status=0
for catalog in "$source_dir"/po/*.po; do
  if ! msgcmp "$catalog" "$work/current.pot" 2>"$work/msgcmp.txt"; then
    cat "$work/msgcmp.txt" >&2
    echo "FAILED: $catalog lacks translations (cmake --build BUILD --target tiefmark_pot, then translate)" >&2
    status=1
  fi
  # shellcheck disable=SC2016
  msgexec -i "$catalog" sh -c '
    [ -n "$MSGEXEC_MSGID" ] || exit 0
    english=$(printf "%s" "$MSGEXEC_MSGID" | grep -o "{[^}]*}" | sort | tr -d "\n")
    translated=$(grep -o "{[^}]*}" | sort | tr -d "\n")
    [ "$english" = "$translated" ] || printf "placeholders differ: %s\n" "$MSGEXEC_MSGID"
  ' >"$work/placeholders.txt"
  if [[ -s "$work/placeholders.txt" ]]; then
    cat "$work/placeholders.txt" >&2
    echo "FAILED: $catalog" >&2
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "1 passed, 0 failed"
exit $status
