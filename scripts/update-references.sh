#!/usr/bin/env bash
# Writes the reference outputs of vesk-cli on the demo inventory: the grid of every table
# (table-ID.csv), the CRF XML records of every CRF table (crf-ID.xml, the export time replaced
# by a fixed text), the NFR workbook's mapped cells read back (nfr-workbook.txt, one
# "sheet!cell=value" line per cell), the inventory XML file (inventory.xml) and the result
# grid of each calculation form (calc-FORM.csv).
#
# Run it after a deliberate change of output and review the diff of tests/reporting/reference
# before committing it; the reporting tests regenerate these files and fail on any difference.
#
# usage: scripts/update-references.sh [--home DIR] [--out DIR]
#   --home DIR  program home holding vesk-cli, its databases and the demo (default: build/home)
#   --out DIR   where the files go (default: tests/reporting/reference)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
home=$root/build/home
out=$root/tests/reporting/reference
while [ $# -gt 0 ]; do
  case $1 in
    --home) home=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--home DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

cli=$home/vesk-cli
inventory=$home/demo/demo_inventory_v4.db
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3  # the interpreter python3-openpyxl installs into
for file in "$cli" "$inventory" "$home/Kestrova_III.db" "$home/ExcelDir/NFRsheets.xlsx"; do
  [ -e "$file" ] || { echo "$0: $file is missing: build first" >&2; exit 1; }
done

crf_tables="1Aa 1C 1s 1sM 1As 1Bs 1B1 1B2 2 2s 2IIs1 2IIs2 2IA-G 2IICE 3s 3A-D 4s 4A 4Ba 4Bb 5s 6s 6A 6B 6C"
nfr_tables="1A 1B 2B 2D"
calc_forms="crf fuel nfr"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs vesk-cli on the demo inventory; stops the script when the command fails. Its messages
# are shown, except the expected success message of an export.
cli_run() {
  if ! "$cli" --home "$home" --inventory "$inventory" "$@" 2> "$work/messages"; then
    cat "$work/messages" >&2
    echo "$0: vesk-cli $* failed" >&2
    exit 1
  fi
  grep -v -E '^Kestrova: Export into XML file was successful: ' "$work/messages" >&2 || true
}

mkdir -p "$out"
for id in $crf_tables $nfr_tables; do
  cli_run table --table "$id" --csv "$out/table-$id.csv"
done
for id in $crf_tables; do
  cli_run crf-xml --tables "$id" --out "$work/crf.xml"
  sed -E 's/LastModified="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.000"/LastModified="(export time)"/g' \
    "$work/crf.xml" > "$out/crf-$id.xml"
done
for form in $calc_forms; do
  cli_run calc --form "$form" --csv "$out/calc-$form.csv"
done
cli_run inventory-xml --out "$out/inventory.xml"

cli_run nfr-xlsx --out "$work/nfr.xlsx"
"$python" - "$work/nfr.xlsx" "$home/Kestrova_III.db" > "$out/nfr-workbook.txt" <<'EOF'
# Every worksheet cell that an NFR_Excel block maps, as "sheet!cell=value" sorted by sheet,
# row and column; numbers in the shortest form that reads back as the same double.
import sqlite3
import sys

import openpyxl
from openpyxl.utils import get_column_letter

book = openpyxl.load_workbook(sys.argv[1])
cells = set()
with sqlite3.connect(sys.argv[2]) as db:
    for sheet, exrow, excol, exnrow, exncol in db.execute(
            "SELECT sheet, exrow, excol, exnrow, exncol FROM NFR_Excel"):
        for i in range(int(exnrow)):
            for j in range(int(exncol)):
                cells.add((sheet, int(exrow) + i, int(excol) + j))
names = {name.lower(): name for name in book.sheetnames}
for sheet, row, col in sorted(cells, key=lambda c: (c[0].lower(), c[1], c[2])):
    value = book[names[sheet.lower()]].cell(row=row, column=col).value
    print(f"{names[sheet.lower()]}!{get_column_letter(col)}{row}={'' if value is None else value}")
EOF
