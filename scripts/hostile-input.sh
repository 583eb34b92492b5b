#!/usr/bin/env bash
# Tries the programs as an attacker or an unlucky user would: output paths that name inputs,
# an inventory that another program changes during a calculation, concurrent exports into one
# file, damaged and empty inputs, files that are no files. Each case prints "OK" or "FAIL"
# with what it saw; the exit status is 1 when any case failed.
#
#   scripts/hostile-input.sh [BUILD_DIR]      (default: build)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli=$PWD/$build/home/vesk-cli
ravelin=$PWD/$build/home/ravelin
mrptool=$PWD/$build/home/mrptool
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
cp "$build/home/demo/demo_inventory_v4.db" "$inv"
run() { "$cli" --home "$home" "$@"; }

echo "== 1. An output path that names an input"
sum_before=$(sha256sum "$inv" "$home/Kestrova_III.db" "$home/reportdir/LCPA.mrp" "$home/ExcelDir/NFRsheets.xlsx")
for args in "calc --form crf --csv $inv" "table --table 1s --csv $inv" "inventory-xml --out $inv" \
            "crf-xml --tables 1s --out $inv" "nfr-xlsx --out $inv" "report lcpa --pdf $inv" "check --html $inv" \
            "calc --form crf --csv $home/Kestrova_III.db" "report lcpa --pdf $home/reportdir/LCPA.mrp" \
            "nfr-xlsx --out $home/ExcelDir/NFRsheets.xlsx"; do
    # shellcheck disable=SC2086
    run --inventory "$inv" $args 2> "$work/err" > /dev/null
    status=$?
    if [ "$status" != 0 ] && grep -q "it is not overwritten" "$work/err"; then ok "refused: $args"; else fail "$args: exit $status"; fi
done
[ "$sum_before" = "$(sha256sum "$inv" "$home/Kestrova_III.db" "$home/reportdir/LCPA.mrp" "$home/ExcelDir/NFRsheets.xlsx")" ] \
    && ok "every input is unchanged" || fail "an input was changed"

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

echo "== 9. Files that are no files"
mkfifo "$work/fifo"
timeout 20 "$cli" --home "$home" info --inventory "$work/fifo" 2> "$work/err"; status=$?
expect "a FIFO as the inventory" "$status" 1 "$work/err" "not a file"
timeout 20 "$cli" --home "$home" check --inventory "$inv" --previous "$work/fifo" > /dev/null 2> "$work/err"; status=$?
expect "a FIFO as the previous inventory" "$status" 2 "$work/err" "not a file"

echo "== 11. Smaller ones"
run --inventory "$inv" crf-xml --tables 1s,1s,1s --out "$work/thrice.xml" 2> /dev/null
run --inventory "$inv" crf-xml --tables 1s --out "$work/once.xml" 2> /dev/null
[ "$(grep -c '<Variable ' "$work/thrice.xml")" = "$(grep -c '<Variable ' "$work/once.xml")" ] \
    && ok "repeated table ids are written once" || fail "repeated table ids are written more than once"
chmod 0444 "$home/Kestrova_III.db"
run --inventory "$inv" info > /dev/null 2> "$work/err"; status=$?
[ "$status" = 0 ] && ok "a read-only auxiliary database serves info" || fail "read-only auxiliary database: exit $status: $(cat "$work/err")"
chmod 0644 "$home/Kestrova_III.db"
run --inventory "$inv" crf-xml --tables "$(head -c 100000 /dev/zero | tr '\0' Q)" --out "$work/x.xml" 2> "$work/err"
[ "$(wc -c < "$work/err")" -lt 1000 ] && ok "a 100,000-character code is cut in the message" || fail "a long code is echoed whole"

echo
if [ "$failures" = 0 ]; then echo "All cases OK"; else echo "$failures case(s) FAILED"; fi
[ "$failures" = 0 ]
