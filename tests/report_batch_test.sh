#!/usr/bin/env bash
# veldrim-report on a real veldrim-runs folder: one line per run, best first,
# the folder's other files passed over with one note, and the exit status of the
# worst run, before and after one run's report is damaged.
# Usage: report_batch_test.sh VELDRIM_REPORT VELDRIM_RUNS WORK
set -euo pipefail

report=${1:?usage: report_batch_test.sh VELDRIM_REPORT VELDRIM_RUNS WORK}
runs=${2:?}
work=${3:?}

command -v parallel >/dev/null || { echo "SKIP: GNU parallel is not installed"; exit 77; }
command -v faketime >/dev/null || { echo "SKIP: libfaketime is not installed"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# In 1000 sweeps seed 1 meets the bound of 31, 31, 186 and seeds 3 and 2 end
# above it, each at its own Q.
"$runs" --all --seeds 1-3 -o out 31 31 186 1000 >runs.table 2>runs.status ||
  fail "veldrim-runs ended with status $?: $(cat runs.status)"

status=0
"$report" out >table 2>note || status=$?
[ "$status" -eq 0 ] || fail "status $status on a folder whose runs all hold: $(cat note)"
# The header, then best.txt and seed-1.txt to seed-3.txt.
[ "$(wc -l <table)" -eq 5 ] || fail "the table has not 5 lines: $(cat table)"
best_q=$(tail -n +2 out/summary.tsv | cut -f 5 | sort -n | head -n 1)
best_seed=$(tail -n +2 out/summary.tsv | head -n 1 | cut -f 1)
# The first two runs are best.txt and the best seed's own output, at the least Q.
for place in 2 3; do
  line=$(sed -n "${place}p" table)
  [ "$(echo "$line" | awk '{print $5}')" = "$best_q" ] || fail "run $place is not at Q = $best_q: $line"
  case $line in
    out/best.txt* | "out/seed-$best_seed.txt"*) ;;
    *) fail "run $place is neither best.txt nor seed $best_seed's output: $line" ;;
  esac
done
# Q never decreases down the table, the seeds stand in summary.tsv's order, and
# every run holds.
tail -n +2 table | awk '{print $5}' | sort -c -n || fail "the runs are not best first: $(cat table)"
[ "$(grep -o 'seed-[0-9]*' table | tr '\n' ,)" = \
  "$(tail -n +2 out/summary.tsv | cut -f 1 | sed 's/^/seed-/' | tr '\n' ,)" ] ||
  fail "the seeds are not in summary.tsv's order: $(cat table)"
[ "$(tail -n +2 table | grep -c '  holds; ')" -eq 4 ] || fail "not every run holds: $(cat table)"
grep -q "^out/seed-$best_seed.txt .* holds; a BIBD, (v, b, r, k, lambda) = (31, 31, 6, 6, 1)\$" table ||
  fail "the best seed's run is not named a BIBD: $(cat table)"
grep -q '^veldrim-report: passed over, not the output of a run: .*out/parallel.log' note ||
  fail "the note does not pass over parallel.log: $(cat note)"
grep -q 'out/summary.tsv' note || fail "the note does not pass over summary.tsv: $(cat note)"
grep -q 'out/seed-1.err' note || fail "the note does not pass over seed-1.err: $(cat note)"
[ "$(wc -l <note)" -eq 1 ] || fail "more than one note: $(cat note)"

# One concurrence changed in the best seed's report: that run does not hold, and
# comes after those that do.
line=$(grep -n '^ [01] [01]' "out/seed-$best_seed.txt" | head -n 1 | cut -d: -f1)
sed -i "${line}s/\([0-9]\)\$/9/" "out/seed-$best_seed.txt"
status=0
"$report" out >table 2>note || status=$?
[ "$status" -eq 1 ] || fail "status $status with a damaged run"
tail -n 1 table | grep -q "^out/seed-$best_seed.txt .* does not hold: line $line: " ||
  fail "the damaged run is not last, named by its line $line: $(cat table)"
echo "veldrim-report on a veldrim-runs folder: one line per run, best first"
