#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the programs.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  libgl-dev
  libsqlite3-dev sqlite3
  mdbtools mdbtools-dev libglib2.0-dev
  libzip-dev libpugixml-dev
  googletest libgtest-dev libgmock-dev
  python3 python3-openpyxl poppler-utils libxml2-utils
  fonts-liberation2
  xvfb xauth
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build and test packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
