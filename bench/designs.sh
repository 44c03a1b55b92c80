#!/usr/bin/env bash
# make designs: the program on classical balanced incomplete block designs, run
# as a user runs it, through veldrim-runs. Each design (v points as rows, b blocks
# as columns, u = b*k ones) is one batch of veldrim-runs with a few fixed seeds
# and a budget of sweeps too large to be spent: each search is the real program,
# answered through standard input, its clock started at the seed's second by
# libfaketime, so that every run can be repeated byte for byte. Every search runs
# to its own end (--all); one that has not printed " OPTIMAL" when the time limit
# comes is stopped as a user stops it, by SIGINT (Ctrl-C): the search ends after
# the sweep under way and the report of the best matrix follows.
#
# Prints one table row per design: for each seed the wall time to " OPTIMAL"
# (the search's start to its end, with the sweeps it took), or the best Q
# against the bound Q* when the limit came first.
#
# Usage: bench/designs.sh VELDRIM_RUNS
#   DESIGN_TIME   seconds each run may search (default 60)
#   DESIGN_SEEDS  the clock seconds, one run each (default "1 2 3")
#   DESIGN_JOBS   runs side by side (default: the number of processors)
#   DESIGNS       the designs to run, as "v,b,u v,b,u ..." (default: the list below)
#   DESIGN_OUT    directory that keeps each design's batch (default: a temporary one)
set -euo pipefail

runs=${1:?usage: bench/designs.sh VELDRIM_RUNS}
[ -x "$runs" ] || { echo "designs: no veldrim-runs at $runs" >&2; exit 1; }
runs=$(cd "$(dirname "$runs")" && pwd)/$(basename "$runs")

# Classical designs: projective and affine planes, Steiner triple systems,
# biplanes and other symmetric designs, and a few resolvable ones.
default_designs="7,7,21 9,12,36 13,13,52 13,26,78 15,35,105 16,20,80 21,21,105 31,31,186
11,11,55 16,16,96 19,57,171 10,15,60 21,70,210 25,30,150 25,50,200 28,63,252 37,37,333
57,57,456 73,73,657 45,99,495"
designs=${DESIGNS:-$default_designs}
limit=${DESIGN_TIME:-60}
seeds=${DESIGN_SEEDS:-1 2 3}
jobs=${DESIGN_JOBS:-$(nproc 2>/dev/null || echo 2)}
seed_list=$(echo "$seeds" | tr -s ' ' ',')
nseeds=$(echo "$seeds" | wc -w)

if [ -n "${DESIGN_OUT:-}" ]; then
  out=$DESIGN_OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

# One batch per design, as many batches side by side as keep DESIGN_JOBS
# searches running. A batch's folder must be new or empty: a kept DESIGN_OUT
# loses that design's earlier batch.
batches=$(( jobs / nseeds > 0 ? jobs / nseeds : 1 ))
# shellcheck disable=SC2016  # the batch's script expands its own arguments
for design in $designs; do
  echo "$design"
done | xargs -P "$batches" -I '{}' bash -c '
  IFS=, read -r v b u <<<"$1"
  dir="$2/$v-$b-$u"
  rm -rf "$dir"
  "$3" --all --seeds "$4" -j "$5" -t "$6" -o "$dir" "$v" "$b" "$u" 2147483647 \
    >"$2/$v-$b-$u.table" 2>"$2/$v-$b-$u.status" || true
' batch '{}' "$out" "$runs" "$seed_list" "$nseeds" "$limit"

# The table: per design its block size k, replication r and index lambda (from
# v, b and u: r = u / v, k = u / b, lambda = r (k - 1) / (v - 1)), the bound, and
# one cell per seed, from the batch's summary.tsv (seed, host, ended, sweeps,
# bestQ, reached, Q*, seconds).
# This run's results, a line per design: v b u, then per seed its row's ended,
# sweeps, bestQ, Q* and seconds, with "_" for blanks in the ending.
results() {
  local v b u seed row
  for design in $designs; do
    IFS=, read -r v b u <<<"$design"
    printf '%s %s %s' "$v" "$b" "$u"
    for seed in $seeds; do
      row=$(awk -F '\t' -v s="$seed" '$1 == s { gsub(/ /, "_", $3); print $3, $4, $5, $7, $8 }' \
        "$out/$v-$b-$u/summary.tsv" 2>/dev/null || true)
      printf ' %s' "${row:-missing 0 ? ? 0}"
    done
    echo
  done
}
results | awk -v limit="$limit" -v seeds="$seeds" '
  BEGIN {
    n = split(seeds, s, " ")
    printf "| %-13s | %-10s | %4s |", "v, b, u", "k, r, lam", "Q*"
    for (i = 1; i <= n; i++) printf " %-16s |", "clock second " s[i]
    printf "\n|%s|%s|%s|", "---------------", "------------", "-----:"
    for (i = 1; i <= n; i++) printf "%s|", "-----------------:"
    printf "\n"
  }
  {
    v = $1; b = $2; u = $3; qstar = $7
    r = u / v; k = u / b; lam = r * (k - 1) / (v - 1)
    printf "| %-13s | %-10s | %4s |", v ", " b ", " u, k ", " r ", " lam, qstar
    for (i = 0; i < n; i++) {
      ended = $(4 + 5 * i); sweeps = $(5 + 5 * i); best = $(6 + 5 * i); seconds = $(8 + 5 * i)
      if (ended == "bound") cell = sprintf(seconds < 1 ? "%.3f s (%d)" : "%.1f s (%d)", seconds, sweeps)
      else if (ended == "time_limit") cell = sprintf("Q %d (%d)", best, sweeps)
      else cell = "no report"
      printf " %16s |", cell
    }
    printf "\n"
  }'
echo
echo "Each cell: the time from start to \" OPTIMAL\" (the sweeps in brackets), or, where the"
echo "limit of $limit s came first, the best Q found (Q* stands in its column) after the sweeps"
echo "in brackets."

# A run that did not come to its report (killed, or failed) spoils the table.
broken=$(results | awk '{ for (i = 4; i <= NF; i += 5) if ($i != "bound" && $i != "time_limit") n++ }
  END { print n + 0 }')
if [ "$broken" -ne 0 ]; then
  echo "designs: $broken runs did not come to the end of their report (see the batches in $out)" >&2
  exit 1
fi
