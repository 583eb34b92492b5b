#!/usr/bin/env bash
# Installs what is needed, builds everything into build/ and runs the main job on the
# bundled demo inventory: the emission calculation, its result grid written as CSV.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja ${KESTROVA_CMAKE_ARGS:-}
cmake --build build
demo=build/home/demo/demo_inventory_v4.db
echo
echo "== The demo inventory"
build/home/vesk-cli info --inventory "$demo"
echo
echo "== Emissions per SNAP code (UNFCCC CRF calculation) -> build/demo_crf_emissions.csv"
build/home/vesk-cli calc --form crf --inventory "$demo" --csv build/demo_crf_emissions.csv
head -n 4 build/demo_crf_emissions.csv
