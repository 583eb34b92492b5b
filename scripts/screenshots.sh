#!/usr/bin/env bash
# Takes the screenshot tour of the windowed program under a virtual display with a window
# manager: vesk starts over a temporary copy of the built program home, opens the demo inventory,
# visits every menu command and window and saves one whole-screen PNG per step into DIR (default
# app/manual/images, the pictures of the user manual), so a window left open beside the one a
# step shows is seen. The tour names such stray windows on its output. Builds nothing: run it
# after a build.
#   scripts/screenshots.sh [DIR]
# KESTROVA_DISPLAY chooses the display number of the virtual screen (default: the first free one
# from 90).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/app/manual/images}"
home_built="$root/build/home"

if [ ! -x "$home_built/vesk" ]; then
  echo "screenshots.sh: $home_built/vesk does not exist; build first (cmake --build build)" >&2
  exit 1
fi
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshots.sh: $tool is not installed (Debian packages xvfb and openbox)" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-tour.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -a "$home_built" "$work/kestrova"
# The tour opens the demo inventory itself; nothing remembered from earlier runs.
rm -f "$work/kestrova/kestrova.ini" "$work/kestrova/Kestrova.log"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
touch "$work/started"

# The virtual screen and its window manager, ended when the script ends.
display="${KESTROVA_DISPLAY:-}"
if [ -z "$display" ]; then
  display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
fi
xvfb_pid=""
wm_pid=""
stop_display() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap stop_display EXIT
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
if [ ! -e "/tmp/.X11-unix/X$display" ]; then
  echo "screenshots.sh: the virtual display :$display did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$display" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$work/kestrova/vesk" --home "$work/kestrova" --screenshots "$dir" || status=$?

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
