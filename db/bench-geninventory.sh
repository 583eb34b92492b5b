#!/bin/sh
# Times vesk-geninventory at a few scales and prints the rows it wrote.
# usage: db/bench-geninventory.sh [BUILD_DIR]   (default: build)
set -e
build=${1:-build}
tool="$build/tools/vesk-geninventory"
[ -x "$tool" ] || { echo "no $tool: build the target vesk-geninventory first" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for scale in 1 10 30; do
  echo "== --scale $scale --pollutants 5"
  "$tool" --output "$dir/inventory.db" --scale "$scale" --pollutants 5 | grep -E "written|As_rates|Emfa_asz|Lps_rates"
  ls -l "$dir/inventory.db" | awk '{ printf "  file size: %.1f MB\n", $5 / 1048576 }'
  rm -f "$dir/inventory.db"
done
