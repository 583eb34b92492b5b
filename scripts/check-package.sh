#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a fresh root and runs the
# installed programs there as a user with an empty home folder: the per-user program home
# must be made from the shipped files, the installed share/kestrova/ must stay untouched,
# and the command line must write nothing but its own messages on standard error.
#   scripts/check-package.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/pkg/*.deb)
echo "== Package $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends
echo "== Files"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$'

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share/kestrova"
for f in usr/bin/vesk usr/bin/vesk-cli usr/bin/ravelin usr/bin/mrptool \
         usr/share/kestrova/Kestrova_III.db usr/share/kestrova/ExcelDir/NFRsheets.xlsx \
         usr/share/kestrova/reportdir/LCPA.mrp usr/share/kestrova/demo/demo_inventory_v4.db \
         usr/share/applications/vesk.desktop usr/share/applications/ravelin.desktop \
         usr/share/man/man1/vesk-cli.1.gz; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done

snapshot() { (cd "$share" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
snapshot >"$work/share.before"

home="$work/user"
mkdir "$home"
# A user's session: an empty home folder, no program home named, no display.
run() { env -i HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 TMPDIR="$work" "$@"; }
demo="$share/demo/demo_inventory_v4.db"

echo "== vesk-cli info on the installed demo"
run vesk-cli info --inventory "$demo" >"$work/info.out" 2>"$work/info.err" || { cat "$work/info.err" >&2; fail "vesk-cli info failed"; }
cat "$work/info.out"
grep -q '^Version: DATABASE-V-4$' "$work/info.out" || fail "vesk-cli info did not read the demo inventory"
[ -s "$work/info.err" ] && { cat "$work/info.err" >&2; fail "vesk-cli info wrote on standard error"; }

userhome="$home/.local/share/kestrova"
for f in Kestrova_III.db ExcelDir/NFRsheets.xlsx reportdir/LCPA.mrp; do
  [ -f "$userhome/$f" ] || fail "the per-user home lacks $f"
done
cmp -s "$userhome/Kestrova_III.db" "$share/Kestrova_III.db" || fail "the per-user auxiliary database is not the shipped one"
[ -d "$home/.config/kestrova" ] || fail "the settings folder was not made"
echo "per-user home made: $(cd "$userhome" && find . -type f | sort | tr '\n' ' ')"

echo "== vesk-cli report lcpa"
run vesk-cli report lcpa --inventory "$demo" --pdf "$work/lcpa.pdf" 2>"$work/lcpa.err" || { cat "$work/lcpa.err" >&2; fail "vesk-cli report lcpa failed"; }
[ -s "$work/lcpa.pdf" ] || fail "no PDF written"
cat "$work/lcpa.err"
# Standard error holds the program's own message and nothing else.
grep -qx "vesk-cli: [0-9]* page(s) written to $work/lcpa.pdf" "$work/lcpa.err" || fail "vesk-cli report lcpa did not say what it wrote"
grep -vx "vesk-cli: [0-9]* page(s) written to $work/lcpa.pdf" "$work/lcpa.err" >&2 && fail "vesk-cli report lcpa wrote more on standard error"
ls "$work"/kestrova-runtime-* >/dev/null 2>&1 && fail "a runtime folder was left behind"

echo "== A user's own files are kept"
echo "the user's own file" >"$userhome/reportdir/LCPA.mrp"
run vesk-cli --version
run vesk-cli info --inventory "$demo" >/dev/null 2>&1 || true
[ "$(cat "$userhome/reportdir/LCPA.mrp")" = "the user's own file" ] || fail "a user's file was replaced"
run vesk-cli --help | grep -q "Program home in use: $userhome (the user's data folder" || fail "--help does not name the per-user home"

snapshot >"$work/share.after"
diff -u "$work/share.before" "$work/share.after" >&2 || fail "files under the installed share/kestrova/ changed"
echo "check-package: the package installs and runs from a fresh root"
