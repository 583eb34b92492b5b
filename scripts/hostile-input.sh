#!/usr/bin/env bash
# Tries the programs as an attacker or an unlucky user would: output paths that name inputs,
# an inventory that another program changes during a calculation, concurrent exports into one
# file, damaged and empty inputs, files that are no files. Each case prints "OK" or "FAIL"
# with what it saw; the exit status is 1 when any case failed.
#
#   scripts/hostile-input.sh [BUILD_DIR]      (default: build)
# VESK_CLI, RAVELIN and MRPTOOL name other programs to try (an older build, for comparison).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cli=${VESK_CLI:-$build/home/vesk-cli}
ravelin=${RAVELIN:-$build/home/ravelin}
mrptool=${MRPTOOL:-$build/home/mrptool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

ok() { echo "OK    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
# expect NAME STATUS WANTED-STATUS STDERR-FILE TEXT: the status and a text on standard error.
expect() {
    local name=$1 status=$2 wanted=$3 errfile=$4 text=$5
    if [ "$status" = "$wanted" ] && grep -qF -- "$text" "$errfile"; then
        ok "$name"
    else
        fail "$name: exit $status (wanted $wanted); stderr: $(head -c 400 "$errfile")"
    fi
}

# A program home of its own (root data and templates of the build) and a copy of the demo.
home=$work/home
mkdir -p "$home"
cp "$build/home/Kestrova_III.db" "$home/"
cp -r "$build/home/reportdir" "$build/home/ExcelDir" "$home/"
inv=$work/inv.db
demo=$build/home/demo/demo_inventory_v4.db
cp "$demo" "$inv"
run() { "$cli" --home "$home" "$@"; }
# Each part starts from a fresh copy of the demo (a failing part may have destroyed it).
fresh() { cp "$demo" "$inv"; rm -f "$inv-journal" "$inv-wal" "$inv-shm"; }

echo "== 1. An output path that names an input"
sum_before=$(sha256sum "$inv" "$home/Kestrova_III.db" "$home/reportdir/LCPA.mrp" "$home/ExcelDir/NFRsheets.xlsx")
for args in "calc --form crf --csv $inv" "table --table 1s --csv $inv" "inventory-xml --out $inv" \
            "crf-xml --tables 1s --out $inv" "nfr-xlsx --out $inv" "report lcpa --pdf $inv" "check --html $inv" \
            "calc --form crf --csv $home/Kestrova_III.db" "report lcpa --pdf $home/reportdir/LCPA.mrp" \
            "nfr-xlsx --out $home/ExcelDir/NFRsheets.xlsx"; do
    # shellcheck disable=SC2086
    run --inventory "$inv" $args 2> "$work/err" > /dev/null
    status=$?
    # (The workbook export refuses its own template in its own words.)
    if [ "$status" != 0 ] && grep -qE "it is not overwritten|cannot be filled" "$work/err"; then
        ok "refused: $args"
    else
        fail "$args: exit $status"
    fi
done
[ "$sum_before" = "$(sha256sum "$inv" "$home/Kestrova_III.db" "$home/reportdir/LCPA.mrp" "$home/ExcelDir/NFRsheets.xlsx")" ] \
    && ok "every input is unchanged" || fail "an input was changed"

fresh
echo "== 2. A calculation reads a moving inventory"
python3 - "$inv" "$work/doubled.db" <<'EOF'
import shutil, sqlite3, sys
shutil.copy(sys.argv[1], sys.argv[2])
db = sqlite3.connect(sys.argv[2])
db.execute("UPDATE As_rates SET asrat_val=asrat_val*2")
db.execute("UPDATE Lps_rates SET lpsrat_val=lpsrat_val*2")
db.commit()
EOF
run --inventory "$inv" calc --form crf --csv "$work/state-a.csv" 2> /dev/null
run --inventory "$work/doubled.db" calc --form crf --csv "$work/state-b.csv" 2> /dev/null
# Another program doubles and halves every rate, one transaction each, over and over.
python3 - "$inv" "$work/writer.stop" <<'EOF' &
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=30)
factor = 2.0
while not os.path.exists(sys.argv[2]):
    db.execute("BEGIN IMMEDIATE")
    db.execute("UPDATE As_rates SET asrat_val=asrat_val*?", (factor,))
    db.execute("UPDATE Lps_rates SET lpsrat_val=lpsrat_val*?", (factor,))
    db.commit()
    factor = 1 / factor
EOF
writer=$!
mixed=0
runs=0
for i in $(seq 1 12); do
    if run --inventory "$inv" calc --form crf --csv "$work/moving.csv" 2> "$work/err"; then
        runs=$((runs + 1))
        cmp -s "$work/moving.csv" "$work/state-a.csv" || cmp -s "$work/moving.csv" "$work/state-b.csv" || mixed=$((mixed + 1))
    fi
done
touch "$work/writer.stop"
wait "$writer"
if [ "$mixed" = 0 ] && [ "$runs" -gt 0 ]; then ok "$runs calculations, each of one state"; else fail "$mixed of $runs calculations mixed two states"; fi

fresh
echo "== 3. A damaged Access file"
# One zeroed 4 KB page: the usage map of Snapgrp (page 54) or Emfa_lps (page 182) of the
# demo in Access form, the usage map of SNAP_link (page 84) of the root data in Access form.
zero_page() { cp "$1" "$3"; dd if=/dev/zero of="$3" bs=4096 seek="$2" count=1 conv=notrunc status=none; }
for case in "54 Snapgrp" "182 Emfa_lps"; do
    set -- $case
    zero_page tests/fixtures/jet/demo_inventory_v4.mdb "$1" "$work/damaged.mdb"
    run --inventory "$work/damaged.mdb" calc --form crf --csv "$work/damaged.csv" 2> "$work/err"; status=$?
    expect "inventory with table $2 damaged" "$status" 1 "$work/err" "table $2 of"
done
zero_page tests/fixtures/jet/Kestrova_III.mdb 84 "$work/aux-damaged.mdb"
sum_aux=$(sha256sum < "$home/Kestrova_III.db")
run import-aux "$work/aux-damaged.mdb" 2> "$work/err"; status=$?
expect "import-aux of root data with SNAP_link damaged" "$status" 1 "$work/err" "table SNAP_link of"
[ "$sum_aux" = "$(sha256sum < "$home/Kestrova_III.db")" ] && ok "the auxiliary database is unchanged" || fail "the auxiliary database was replaced"

fresh
echo "== 4. Damaged or empty root data"
cp -r "$home" "$work/home4"
h4=$work/home4
# Each change with a table that reads what it spoils.
while IFS='|' read -r change table; do
    cp "$home/Kestrova_III.db" "$h4/Kestrova_III.db"
    sqlite3 "$h4/Kestrova_III.db" "$change"
    rm -f "$work/x.xml" "$work/t.csv"
    "$cli" --home "$h4" --inventory "$inv" crf-xml --tables 1s,1Aa --out "$work/x.xml" 2> "$work/err"; s1=$?
    "$cli" --home "$h4" --inventory "$inv" table --table "$table" --csv "$work/t.csv" 2> "$work/err2"; s2=$?
    if [ "$s1" = 1 ] && [ "$s2" = 1 ] && [ ! -e "$work/x.xml" ] && [ ! -e "$work/t.csv" ]; then
        ok "$change: stops, nothing written ($(head -n1 "$work/err" | cut -c1-100))"
    else
        fail "$change: crf-xml exit $s1, table $table exit $s2"
    fi
done <<'CASES'
UPDATE SNAP_link SET contrib='half' WHERE snap_id='010101'|1s
UPDATE Koefs SET kvalue='six'|1s
UPDATE Pol_link SET koef='x' WHERE rowid=(SELECT min(rowid) FROM Pol_link)|1s
DELETE FROM SNAP_link|1s
DROP TABLE VESK|1s
DROP TABLE Table_text|1s
DELETE FROM Unfccc_table|1s
DROP TABLE CRF_fuel_1a|1Aa
DROP TABLE Koefs|1s
CASES
cp "$home/Kestrova_III.db" "$h4/Kestrova_III.db"
sqlite3 "$h4/Kestrova_III.db" "DELETE FROM SNAP_link"
"$cli" --home "$h4" --inventory "$inv" check > /dev/null 2> "$work/err"; status=$?
expect "check on an empty SNAP_link cannot run" "$status" 2 "$work/err" "SNAP_link"

fresh
echo "== 5. A plant listed twice"
sqlite3 "$inv" "CREATE TABLE Lps_def_copy AS SELECT * FROM Lps_def; DROP TABLE Lps_def;
                ALTER TABLE Lps_def_copy RENAME TO Lps_def;
                INSERT INTO Lps_def SELECT * FROM Lps_def WHERE lps_id='PP01';"
run --inventory "$inv" calc --form crf --csv "$work/twice.csv" 2> "$work/err"; status=$?
expect "Lps_def without a key lists PP01 twice" "$status" 1 "$work/err" "Plant PP01 is listed twice in table Lps_def"

echo "== 6. An invalid inventory year"
for change in "DELETE FROM Strings WHERE name='CY'" "UPDATE Strings SET texts=NULL WHERE name='CY'" \
              "UPDATE Strings SET texts='20x4' WHERE name='CY'"; do
    fresh
    sqlite3 "$inv" "$change"
    rm -f "$work/x.xml"
    run --inventory "$inv" crf-xml --tables 1s --out "$work/x.xml" 2> "$work/err"; status=$?
    if [ "$status" = 1 ] && grep -q "CY" "$work/err" && [ ! -e "$work/x.xml" ]; then ok "$change: no CRF XML"; else fail "$change: exit $status"; fi
done

fresh
echo "== 7. Concurrent exports into one file"
lost=0
for round in 1 2 3; do
    run --inventory "$inv" crf-xml --tables 4s --out "$work/shared.xml" 2> /dev/null
    run --inventory "$inv" crf-xml --existing --tables 1s --out "$work/shared.xml" 2> "$work/err1" &
    first=$!
    run --inventory "$inv" crf-xml --existing --tables 2s --out "$work/shared.xml" 2> "$work/err2" &
    second=$!
    wait "$first"; s1=$?
    wait "$second"; s2=$?
    for table in 1s 2s 4s; do
        run --inventory "$inv" crf-xml --tables "$table" --out "$work/only-$table.xml" 2> /dev/null
    done
    want=$(( $(grep -c '<Variable ' "$work/only-1s.xml") + $(grep -c '<Variable ' "$work/only-2s.xml") + $(grep -c '<Variable ' "$work/only-4s.xml") ))
    have=$(grep -c '<Variable ' "$work/shared.xml")
    if [ "$s1" != 0 ] || [ "$s2" != 0 ] || [ "$have" != "$want" ]; then lost=$((lost + 1)); fi
done
[ "$lost" = 0 ] && ok "two exports at once keep both, three rounds" || fail "$lost of 3 rounds lost records or failed"

fresh
echo "== 8. import-aux keeps what the log of the old root data holds"
cp -r "$home" "$work/home8"
python3 - "$work/home8/Kestrova_III.db" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA journal_mode=WAL")
db.execute("PRAGMA wal_autocheckpoint=0")
db.execute("UPDATE Koefs SET kvalue=0.65 WHERE name='NMVOC'")
db.commit()
os._exit(0)  # the change stays in the log, as after a crash of the program that made it
PY
"$cli" --home "$work/home8" import-aux tests/fixtures/jet/Kestrova_III.mdb 2> "$work/err"; status=$?
backup=$(ls "$work"/home8/Kestrova_III-*.db 2>/dev/null | head -1)
if [ "$status" = 0 ] && [ -n "$backup" ] && [ "$(sqlite3 "$backup" "SELECT kvalue FROM Koefs WHERE name='NMVOC'")" = 0.65 ]; then
    ok "the backup holds the change that was only in the log"
else
    fail "import-aux with a log: exit $status, backup '${backup}': $(head -c 300 "$work/err")"
fi

fresh
echo "== 9. Files that are no files"
mkfifo "$work/fifo"
timeout 20 "$cli" --home "$home" info --inventory "$work/fifo" 2> "$work/err"; status=$?
expect "a FIFO as the inventory" "$status" 1 "$work/err" "not a file"
timeout 20 "$cli" --home "$home" check --inventory "$inv" --previous "$work/fifo" > /dev/null 2> "$work/err"; status=$?
expect "a FIFO as the previous inventory" "$status" 2 "$work/err" "not a file"

timeout 20 "$cli" --home "$home" info --inventory "$work" 2> "$work/err"; status=$?
expect "a folder as the inventory" "$status" 1 "$work/err" "is a folder, not a file"
# Report templates and the workbook template that are no files, or too large.
cp -r "$home" "$work/home9"
h9=$work/home9
mv "$h9/reportdir/LCPA.mrp" "$work/LCPA.keep"; mkfifo "$h9/reportdir/LCPA.mrp"
timeout 20 "$cli" --home "$h9" report lcpa --inventory "$inv" --pdf "$work/a.pdf" 2> "$work/err"; status=$?
expect "a FIFO as the report template" "$status" 1 "$work/err" "is a FIFO"
rm "$h9/reportdir/LCPA.mrp"; mkdir "$h9/reportdir/LCPA.mrp"
timeout 20 "$cli" --home "$h9" report lcpa --inventory "$inv" --pdf "$work/a.pdf" 2> "$work/err"; status=$?
expect "a folder as the report template" "$status" 1 "$work/err" "is a folder"
rmdir "$h9/reportdir/LCPA.mrp"; cp "$work/LCPA.keep" "$h9/reportdir/LCPA.mrp"; truncate -s 600M "$h9/reportdir/LCPA.mrp"
timeout 60 "$cli" --home "$h9" report lcpa --inventory "$inv" --pdf "$work/a.pdf" 2> "$work/err"; status=$?
expect "a 600 MB report template" "$status" 1 "$work/err" "larger than the 64 MiB"
mv "$work/LCPA.keep" "$h9/reportdir/LCPA.mrp"
mv "$h9/ExcelDir/NFRsheets.xlsx" "$work/NFR.keep"; mkfifo "$h9/ExcelDir/NFRsheets.xlsx"
timeout 20 "$cli" --home "$h9" nfr-xlsx --inventory "$inv" --out "$work/n.xlsx" 2> "$work/err"; status=$?
expect "a FIFO as the workbook template" "$status" 1 "$work/err" "is a FIFO"
rm "$h9/ExcelDir/NFRsheets.xlsx"; mv "$work/NFR.keep" "$h9/ExcelDir/NFRsheets.xlsx"
mkfifo "$work/existing.xlsx"
timeout 20 "$cli" --home "$h9" nfr-xlsx --inventory "$inv" --out "$work/existing.xlsx" --existing 2> "$work/err"; status=$?
expect "a FIFO as the existing workbook" "$status" 1 "$work/err" "is a FIFO"
# (Table 1B comes after 1A: its bad row must stop the job before 1A is written too.)
for case in "1A|exnrow = 2000000000" "1A|exncol = 2000000000" "1A|exrow = -2147483648" "1B|exncol = 2000000000"; do
    table=${case%%|*}
    change=${case#*|}
    cp "$home/Kestrova_III.db" "$h9/Kestrova_III.db"
    sqlite3 "$h9/Kestrova_III.db" "UPDATE NFR_Excel SET $change WHERE rowid = (SELECT min(rowid) FROM NFR_Excel WHERE table_id='$table')"
    rm -f "$work/n.xlsx"
    timeout 60 "$cli" --home "$h9" nfr-xlsx --inventory "$inv" --out "$work/n.xlsx" 2> "$work/err"; status=$?
    expect "NFR_Excel row of $table with $change" "$status" 1 "$work/err" "The NFR_Excel row of table $table"
    [ ! -e "$work/n.xlsx" ] || fail "NFR_Excel row of $table with $change: a workbook was written"
done
cp "$home/Kestrova_III.db" "$h9/Kestrova_III.db"
cat > "$work/pic.json" <<'JSON'
{"regions": [{"name": "RH", "top": 0, "bottom": 200}], "objects": [{"class": "CMRECTANGLE", "region": "RH", "name": "logo", "rect": [0, 0, 100, 100], "picture": 1, "pictureSize": 100, "pictureData": "AAAA"}]}
JSON
timeout 20 "$mrptool" build "$work/pic.json" "$work/pic.mrp" 2> "$work/err"; status=$?
expect "mrptool build of a picture whose size does not match its bytes" "$status" 1 "$work/err" "picture size 100"

fresh
echo "== 10. Reports that would print nonsense"
python3 - "$h9/reportdir/IPPC.mrp" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
# Box names are strings with their length in front: the new name keeps the length.
open(path, 'wb').write(data.replace(b'\x09IPPC_code', b'\x09IPPC_kod_'))
PY
rm -f "$work/ippc.pdf"
"$cli" --home "$h9" report ippc --inventory "$inv" --pdf "$work/ippc.pdf" 2> "$work/err"; status=$?
expect "a template without the box IPPC_code" "$status" 1 "$work/err" 'has no field "IPPC_code"'
[ ! -e "$work/ippc.pdf" ] || fail "a PDF was written from a template without IPPC_code"
sqlite3 "$inv" "UPDATE Lps_stack SET lpsst_tmp = 9e999, lpsst_he = 1e15 WHERE rowid = (SELECT min(rowid) FROM Lps_stack)"
run report lcpb --lcp new+old --inventory "$inv" --pdf "$work/b.pdf" 2> "$work/err"; status=$?
pdftotext "$work/b.pdf" "$work/b.txt" 2> /dev/null
if [ "$status" = 1 ] && grep -q 'holds inf' "$work/err" && grep -q '####' "$work/b.txt" && ! grep -qw inf "$work/b.txt" \
   && ! grep -q '000000000000.000' "$work/b.txt"; then
    ok "an infinite temperature and a height of 1e15 print as #### and are listed"
else
    fail "stack report with inf and 1e15: exit $status"
fi
fresh
for table in Emfa_asz Emfa_lps As_rates Lps_rates Act_area Act_stack Lps_stack Lps_parts Lps_def Snap Snapsbgr Snapgrp; do
    sqlite3 "$inv" "DELETE FROM $table" 2> /dev/null
done
echo "last year" > "$work/inv.xml"
run --inventory "$inv" inventory-xml --out "$work/inv.xml" 2> "$work/err"; status=$?
expect "inventory-xml of an empty inventory" "$status" 1 "$work/err" "nothing to write"
[ "$(cat "$work/inv.xml")" = "last year" ] || fail "inventory-xml of an empty inventory replaced last year's file"

fresh
echo "== 11. Smaller ones"
run --inventory "$inv" crf-xml --tables 1s,1s,1s --out "$work/thrice.xml" 2> /dev/null
run --inventory "$inv" crf-xml --tables 1s --out "$work/once.xml" 2> /dev/null
[ "$(grep -c '<Variable ' "$work/thrice.xml")" = "$(grep -c '<Variable ' "$work/once.xml")" ] \
    && ok "repeated table ids are written once" || fail "repeated table ids are written more than once"
if [ "$(id -u)" = 0 ]; then
    echo "SKIP  a read-only auxiliary database (file permissions do not bind the superuser)"
else
    chmod 0444 "$home/Kestrova_III.db"
    run --inventory "$inv" info > /dev/null 2> "$work/err"; status=$?
    [ "$status" = 0 ] && ok "a read-only auxiliary database serves info" || fail "read-only auxiliary database: exit $status: $(cat "$work/err")"
    chmod 0644 "$home/Kestrova_III.db"
fi
run --inventory "$inv" crf-xml --tables "$(head -c 100000 /dev/zero | tr '\0' Q)" --out "$work/x.xml" 2> "$work/err"
[ "$(wc -c < "$work/err")" -lt 1000 ] && ok "a 100,000-character code is cut in the message" || fail "a long code is echoed whole"

sqlite3 "$inv" "UPDATE As_rates SET asrat_val=-asrat_val WHERE rowid=(SELECT min(rowid) FROM As_rates WHERE asrat_val>0)"
run --inventory "$inv" check > "$work/out" 2> /dev/null; status=$?
[ "$status" = 1 ] && grep -qi "negative" "$work/out" && ok "check reports a negative activity rate" || fail "negative activity rate: exit $status"
timeout 20 "$mrptool" render "$home/reportdir/LCPA.mrp" "$work/r.pdf" --rows 99999999999 2> "$work/err"; status=$?
[ "$status" = 2 ] && ok "mrptool render --rows 99999999999 is a usage error" || fail "mrptool --rows 99999999999: exit $status"
: > "$work/empty.db"
run --inventory "$work/empty.db" info 2> "$work/err"; status=$?
expect "a 0-byte inventory" "$status" 1 "$work/err" "is not a Kestrova inventory database (the file is empty)"
"$ravelin" --convert "$work/empty.db" "$work/new.db" 2> "$work/err"; status=$?
expect "Ravelin on a 0-byte source" "$status" 1 "$work/err" "is not a Kestrova inventory database (the file is empty)"
"$ravelin" --convert "$home/Kestrova_III.db" "$work/new.db" 2> "$work/err"; status=$?
expect "Ravelin on a database that is no inventory" "$status" 1 "$work/err" "(it lacks table Strings)"
"$ravelin" --convert "$work" "$work/new.db" 2> "$work/err"; status=$?
expect "Ravelin on a folder" "$status" 1 "$work/err" "is a folder, not a file"

echo
if [ "$failures" = 0 ]; then echo "All cases OK"; else echo "$failures case(s) FAILED"; fi
[ "$failures" = 0 ]
