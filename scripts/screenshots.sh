#!/usr/bin/env bash
# Takes the screenshot tour of the windowed program under a virtual display: vesk starts over a
# temporary copy of the built program home, opens the demo inventory, visits every menu command
# and window and saves one PNG per step into DIR (default app/manual/images, the pictures of the
# user manual). Builds nothing: run it after a build.
#   scripts/screenshots.sh [DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/app/manual/images}"
home_built="$root/build/home"

if [ ! -x "$home_built/vesk" ]; then
  echo "screenshots.sh: $home_built/vesk does not exist; build first (cmake --build build)" >&2
  exit 1
fi
if ! command -v xvfb-run >/dev/null; then
  echo "screenshots.sh: xvfb-run is not installed (Debian package xvfb)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-tour.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -a "$home_built" "$work/kestrova"
# The tour opens the demo inventory itself; nothing remembered from earlier runs.
rm -f "$work/kestrova/kestrova.ini" "$work/kestrova/Kestrova.log"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
touch "$work/started"

status=0
xvfb-run -a -s "-screen 0 1600x1000x24" "$work/kestrova/vesk" --home "$work/kestrova" --screenshots "$dir" || status=$?

echo
echo "Files written into $dir:"
find "$dir" -maxdepth 1 -name '*.png' -newer "$work/started" -printf '%f\n' | sort
stale="$(find "$dir" -maxdepth 1 -name '*.png' ! -newer "$work/started" -printf '%f\n' | sort)"
if [ -n "$stale" ]; then
  echo
  echo "Pictures in $dir that this tour did not write (left in place):"
  echo "$stale"
fi
if [ "$status" -ne 0 ]; then
  echo "screenshots.sh: the tour ended with status $status" >&2
fi
exit "$status"
