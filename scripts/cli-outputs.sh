#!/usr/bin/env bash
# Runs every vesk-cli command on the demo inventory (SQLite and Access) and keeps what each one
# writes, so that two builds can be compared file by file: run it once per build and
# `diff -r` the two folders. Export times in XML files and printing times in PDF files are
# replaced by fixed texts; a PDF file is kept as its text (pdftotext), a workbook unzipped;
# standard output, standard error and the exit status of each command are kept beside them.
#
# usage: scripts/cli-outputs.sh [--home DIR] OUT
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
home=$root/build/home
if [ "${1:-}" = --home ]; then home=$2; shift 2; fi
[ $# -eq 1 ] || { echo "usage: $0 [--home DIR] OUT" >&2; exit 2; }
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private copy of the program home: import-aux replaces its auxiliary database.
cp -a "$home" "$work/home"
home=$work/home
cli=$home/vesk-cli

# run NAME ARGS...: runs vesk-cli with ARGS and keeps its output streams and exit status.
run() {
  local name=$1; shift
  (cd "$work" && "$cli" --home "$home" "$@" > "$out/$name.stdout" 2> "$out/$name.stderr")
  echo $? > "$out/$name.status"
  # The program home is a temporary folder: its path is replaced by a fixed text.
  sed -i "s#$work#(work)#g" "$out/$name.stdout" "$out/$name.stderr"
}

# keep NAME FILE: keeps a written file with its times replaced.
keep() {
  local name=$1 file=$2
  [ -e "$file" ] || return 0
  case $file in
    *.xml)
      sed -E 's/(LastModified|date|Date|time|Time)="[^"]*"/\1="(time)"/g' "$file" > "$out/$name" ;;
    *.pdf)
      # The page content is compared as text; the printing time on each page is replaced.
      pdftotext -layout "$file" - 2>/dev/null |
        sed -E 's/[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}/(time)/g' > "$out/$name.txt" ;;
    *.xlsx)
      python3 -m zipfile -e "$file" "$out/$name.d"
      find "$out/$name.d" -name core.xml -exec sed -i -E 's#<dcterms:(created|modified)([^>]*)>[^<]*<#<dcterms:\1\2>(time)<#g' {} + ;;
    *) cp "$file" "$out/$name" ;;
  esac
  [ -f "$out/$name" ] && sed -i "s#$work#(work)#g" "$out/$name"
  rm -f "$file"
}

for inventory in "$home/demo/demo_inventory_v4.db" "$root/tests/fixtures/jet/demo_inventory_v4.mdb"; do
  tag=$(basename "$inventory" | tr . _)
  inv=(--inventory "$inventory" --yes-to-all)
  run "$tag-info" "${inv[@]}" info
  for form in crf fuel nfr; do
    run "$tag-calc-$form" "${inv[@]}" calc --form "$form" --csv "$work/f.csv"; keep "$tag-calc-$form.csv" "$work/f.csv"
  done
  for id in 1Aa 1C 1s 1sM 1As 1Bs 1B1 1B2 2 2s 2IIs1 2IIs2 2IA-G 2IICE 3s 3A-D 4s 4A 4Ba 4Bb 5s 6s 6A 6B 6C 1A 1B 2B 2D; do
    run "$tag-table-$id" "${inv[@]}" table --table "$id" --csv "$work/f.csv"; keep "$tag-table-$id.csv" "$work/f.csv"
  done
  for ids in 1s 4A 1Aa,1s,2,6s; do
    run "$tag-crf-xml-$ids" "${inv[@]}" crf-xml --tables "$ids" --out "$work/f.xml"; keep "$tag-crf-xml-$ids.xml" "$work/f.xml"
  done
  run "$tag-inventory-xml" "${inv[@]}" inventory-xml --out "$work/f.xml"; keep "$tag-inventory.xml" "$work/f.xml"
  run "$tag-nfr-xlsx" "${inv[@]}" nfr-xlsx --out "$work/f.xlsx"; keep "$tag-nfr.xlsx" "$work/f.xlsx"
  for report in lcpa lcpb lcpc ippc nace; do
    run "$tag-report-$report" "${inv[@]}" report "$report" --pdf "$work/f.pdf"; keep "$tag-report-$report.pdf" "$work/f.pdf"
  done
  run "$tag-explain-1s" "${inv[@]}" explain --table 1s --category 1A1 --column CO2
  run "$tag-explain-1A" "${inv[@]}" explain --table 1A --category 1A1a --column NOx --csv "$work/f.csv"; keep "$tag-explain-1A.csv" "$work/f.csv"
  run "$tag-check" "${inv[@]}" check --html "$work/f.html"; keep "$tag-check.html" "$work/f.html"
  run "$tag-usage-error" "${inv[@]}" table --table nosuch
done
run import-aux import-aux "$root/tests/fixtures/jet/Kestrova_III.mdb"
sqlite3 "$home/Kestrova_III.db" .dump > "$out/import-aux.dump" 2>&1
echo "outputs in $out"
