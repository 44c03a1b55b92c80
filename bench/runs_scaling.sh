#!/usr/bin/env bash
# make runs-scaling: what many searches side by side give, measured in one run
# through veldrim-runs on this machine.
#  1. The total sweeps per second of K full-size searches (75 100 3750, distinct
#     seeds, each stopped after RUNS_TIME seconds) for K = 1, 2, 4, 8 and the
#     number of processors, as a ratio to K = 1. A search's rate is its sweeps over
#     its seconds; the total is the sum over the K searches.
#  2. The time to the first " OPTIMAL" on 31 31 186 and 25 30 150 with one search
#     and with as many as there are processors (the others stopped once one meets
#     the bound), as medians over RUNS_BATCHES batches of distinct seeds: the
#     search's own seconds from its start to its end, and the whole command's.
#
# Usage: bench/runs_scaling.sh VELDRIM_RUNS
#   RUNS_TIME     seconds of each full-size search (default 10)
#   RUNS_BATCHES  batches per case of the second measurement (default 5)
#   RUNS_LIMIT    time limit of each search of the second measurement (default 120)
set -euo pipefail

runs=${1:?usage: bench/runs_scaling.sh VELDRIM_RUNS}
[ -x "$runs" ] || { echo "runs_scaling: no veldrim-runs at $runs" >&2; exit 1; }
time_each=${RUNS_TIME:-10}
batches=${RUNS_BATCHES:-5}
limit=${RUNS_LIMIT:-120}
procs=$(nproc 2>/dev/null || echo 2)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Full-size searches side by side (75 100 3750, $time_each s each, $procs processors):"
echo
echo "|  K | total sweeps/s | per search | ratio to K = 1 |"
echo "|---:|---------------:|-----------:|---------------:|"
base=
for k in 1 2 4 8 "$procs"; do
  dir=$out/scale-$k
  "$runs" --all -n "$k" -j "$k" -t "$time_each" -o "$dir" 75 100 3750 2147483647 >/dev/null 2>&1
  total=$(tail -n +2 "$dir/summary.tsv" | awk -F '\t' '$8 > 0 { s += $4 / $8 } END { printf "%.0f", s }')
  [ -n "$base" ] || base=$total
  awk -v k="$k" -v t="$total" -v b="$base" \
    'BEGIN { printf "| %2d | %14d | %10.0f | %13.2fx |\n", k, t, t / k, t / b }'
done

echo
echo "Time to the first \" OPTIMAL\", median of $batches batches of distinct seeds:"
echo
echo "| design      | searches | search's seconds (median) | whole batch (median) | all batches' search seconds |"
echo "|-------------|---------:|--------------------------:|---------------------:|-----------------------------|"
for design in "31 31 186" "25 30 150"; do
  for k in 1 "$procs"; do
    firsts=()
    walls=()
    for batch in $(seq 0 $((batches - 1))); do
      first=$((1000 + batch * k))
      dir=$out/first-${design// /-}-$k-$batch
      start=$EPOCHREALTIME
      # shellcheck disable=SC2086  # the design is three words
      "$runs" --seeds "$first-$((first + k - 1))" -j "$k" -t "$limit" -o "$dir" $design 2147483647 \
        >/dev/null 2>&1
      end=$EPOCHREALTIME
      walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')")
      firsts+=("$(tail -n +2 "$dir/summary.tsv" | awk -F '\t' '$3 == "bound" && (m == "" || $8 < m) { m = $8 }
        END { print (m == "" ? "none" : m) }')")
    done
    printf '| %-11s | %8d | %25s | %20s | %s |\n' "$design" "$k" \
      "$(printf '%s\n' "${firsts[@]}" | grep -v none | median) s" \
      "$(printf '%s\n' "${walls[@]}" | median) s" "${firsts[*]}"
  done
done
