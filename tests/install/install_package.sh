#!/usr/bin/env bash
# The Debian package as a machine gets it: built by CPack from the build
# tree, checked by lintian when it is installed, installed with dpkg into a
# scratch root (its maintainer scripts run there too), then used by a user
# whose registry is empty: `tiefmark draw`, and a headless `cadhost` that
# loads the plug-in with its menu without any further step. Removing the
# package takes back what it installed and leaves the user's registry and
# drawing alone.
# Usage: install_package.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/tiefmark_*.deb)

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian reports errors"; }
fi

# dpkg of this machine, on a root of its own; the maintainer scripts run
# outside a chroot with DPKG_ROOT set.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg_root() {
  dpkg --root="$root" --force-script-chrootless --force-not-root --force-depends "$@" >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
dpkg_root -i "$deb"
# The user guide with its chapters, and as PDF where the build made it.
doc="$root/usr/share/doc/tiefmark"
[[ -s "$doc/benutzerhandbuch.md" && -s "$doc/guide/meldungen.md" && -s "$doc/images/konfig-vorgabe.png" ]] ||
  fail "the user guide is not installed whole"
[[ ! -e "$build/package-doc/benutzerhandbuch.pdf" || -s "$doc/benutzerhandbuch.pdf" ]] || fail "the guide's PDF"
machine="$root/var/lib/cadhost/registry/HKEY_LOCAL_MACHINE.reg"
[[ -f "$machine" ]] || fail "the package wrote no machine registry"
grep -q "\"InstallPath\"=\"$root/usr/share/tiefmark/installation\"" "$machine" || { cat "$machine"; fail "InstallPath"; }

# A user with an empty registry (nobody, when the test runs as root).
home="$work/home"
mkdir -p "$home"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
user_env=(env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
          LSAN_OPTIONS="${LSAN_OPTIONS:-}")
run_user() { "${as_user[@]}" "${user_env[@]}" "$@"; }

examples="$root/usr/share/tiefmark/examples"
run_user "$root/usr/bin/tiefmark" draw "$examples/profiles/Lauter_km_12+450.txt" -o "$home/lauter.dxf" \
  >"$work/draw.log" 2>&1 || { cat "$work/draw.log"; fail "tiefmark draw"; }
grep -q "Profil zeichnen ..." "$work/draw.log" || { cat "$work/draw.log"; fail "no profile drawn"; }
[[ -s "$home/lauter.dxf" ]] || fail "tiefmark wrote no drawing"
# The installed draw --help names the installed installation.
run_user "$root/usr/bin/tiefmark" draw --help | grep -q "(default: $root/usr/share/tiefmark/installation)" ||
  fail "draw --help does not name the installed installation"

cat >"$home/draw.scr" <<SCRIPT
CHVTTIEFMARK
"$examples/profiles/Wernitz_km_3+120.txt"
click 1
0,0
SCRIPT
run_user "$root/usr/bin/cadhost" --headless --script "$home/draw.scr" --save "$home/wernitz.dxf" \
  >"$work/host.log" 2>&1 || { cat "$work/host.log"; fail "the installed host"; }
for expected in "CHVT Tiefmark 5.0 wurde erfolgreich geladen" \
                "Anpassungsgruppe \"CHVT_Tiefmark_50\" erfolgreich geladen." "Profil zeichnen ..."; do
  grep -qF "$expected" "$work/host.log" || { cat "$work/host.log"; fail "the host did not print: $expected"; }
done
user_hive="$home/.config/cadhost/registry/HKEY_CURRENT_USER.reg"
grep -q "\"LOADER\"=\"$root/usr/lib/tiefmark/CHVTRinnwerk.arx\"" "$user_hive" ||
  { cat "$user_hive"; fail "the first start did not register the plug-in beside the registrar"; }
[[ ! -e "$home/.config/cadhost/registry/HKEY_LOCAL_MACHINE.reg" ]] || fail "the user got a machine hive of their own"

# The second start runs no set-up again and still loads the plug-in.
before=$(cat "$user_hive")
printf 'CHVTTIEFMARK\n' | run_user "$root/usr/bin/cadhost" --headless >"$work/host2.log" 2>&1 || true
grep -q "wurde erfolgreich geladen" "$work/host2.log" || { cat "$work/host2.log"; fail "second start"; }
[[ "$(cat "$user_hive")" == "$before" ]] || fail "the second start changed the user's registry"

# Removing: the package's files and the machine's keys go, the user's stay.
dpkg_root -r tiefmark
[[ ! -e "$root/usr/bin/tiefmark" && ! -e "$root/usr/lib/tiefmark" ]] || fail "files left after removal"
[[ ! -e "$root/var/lib/cadhost" ]] || { ls -R "$root/var/lib/cadhost"; fail "machine registry left after removal"; }
[[ "$(cat "$user_hive")" == "$before" && -s "$home/wernitz.dxf" ]] || fail "removal touched the user's files"
dpkg_root --purge tiefmark
echo "1 passed, 0 failed"
