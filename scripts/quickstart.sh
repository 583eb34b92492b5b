#!/usr/bin/env bash
# Installs what is needed, builds everything into build/ and runs the main job on the
# bundled demo inventory.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja ${KESTROVA_CMAKE_ARGS:-}
cmake --build build
echo
echo "== vesk-cli info on the demo inventory"
build/home/vesk-cli info --inventory build/home/demo/demo_inventory_v4.db
