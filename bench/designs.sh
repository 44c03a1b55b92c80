#!/usr/bin/env bash
# make designs: the program on classical balanced incomplete block designs, run
# as a user runs it. Each design (v points as rows, b blocks as columns, u = b*k
# ones) gets its answers through standard input with a budget of sweeps too large
# to be spent, and a few fixed clock seconds: the program seeds its generator
# from the calendar clock in whole seconds, and libfaketime (LD_PRELOAD) makes the
# clock start at that second, so the real program runs unchanged and every run can
# be repeated byte for byte. A run that has not printed " OPTIMAL" when the time
# limit comes is stopped as a user stops it, by SIGINT (Ctrl-C): the search ends
# after the sweep under way and the report of the best matrix follows.
#
# Prints one table row per design: for each seed the wall time to " OPTIMAL"
# (start of the process to its end, with the sweeps it took), or the best Q
# against the bound Q* when the limit came first.
#
# Usage: bench/designs.sh PROGRAM
#   DESIGN_TIME   seconds each run may search (default 60)
#   DESIGN_SEEDS  the clock seconds, one run each (default "1 2 3")
#   DESIGN_JOBS   runs side by side (default: the number of processors)
#   DESIGNS       the designs to run, as "v,b,u v,b,u ..." (default: the list below)
#   DESIGN_OUT    directory that keeps each run's output (default: a temporary one)
set -euo pipefail

program=${1:?usage: bench/designs.sh PROGRAM}
[ -x "$program" ] || { echo "designs: no program at $program" >&2; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

# Classical designs: projective and affine planes, Steiner triple systems,
# biplanes and other symmetric designs, and a few resolvable ones.
default_designs="7,7,21 9,12,36 13,13,52 13,26,78 15,35,105 16,20,80 21,21,105 31,31,186
11,11,55 16,16,96 19,57,171 10,15,60 21,70,210 25,30,150 25,50,200 28,63,252 37,37,333
57,57,456 73,73,657 45,99,495"
designs=${DESIGNS:-$default_designs}
limit=${DESIGN_TIME:-60}
seeds=${DESIGN_SEEDS:-1 2 3}
jobs=${DESIGN_JOBS:-$(nproc 2>/dev/null || echo 2)}

libfaketime=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
  /usr/local/lib/faketime/libfaketime.so.1; do
  [ -f "$candidate" ] && { libfaketime=$candidate; break; }
done
[ -n "$libfaketime" ] || { echo "designs: libfaketime not found (Debian: apt-get install faketime)" >&2; exit 1; }

if [ -n "${DESIGN_OUT:-}" ]; then
  out=$DESIGN_OUT
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

# One run: answers v b u and the largest Niter, the clock starting at the given
# second. Writes "v b u seed seconds sweeps bestQ Q* optimal ended" to its .result
# file, where ended says that the report came to its end.
# Run by xargs, whose children keep SIGINT at its default (a background job of a
# script would have it ignored), so that the limit's SIGINT stops the search.
run_one() {
  local v=$1 b=$2 u=$3 seed=$4 limit=$5 program=$6 lib=$7 out=$8
  local name="$out/$v-$b-$u-seed$seed"
  # "@" starts the clock at that time and lets it run on; the time is read in
  # the program's time zone, UTC here.
  local clock
  clock=$(TZ=UTC0 date -d "@$seed" '+%Y-%m-%d %H:%M:%S')
  local start=$EPOCHREALTIME
  printf '%s %s %s 2147483647\n\n' "$v" "$b" "$u" |
    timeout --foreground -s INT -k 30 "$limit" env LD_PRELOAD="$lib" FAKETIME="@$clock" TZ=UTC0 \
      FAKETIME_DONT_FAKE_MONOTONIC=1 "$program" >"$name.out" 2>"$name.err" || true
  local end=$EPOCHREALTIME
  local seconds
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
  awk -v v="$v" -v b="$b" -v u="$u" -v seed="$seed" -v seconds="$seconds" '
    /^diss\(/ { qstar = $2 }
    /^it=/ { line = $0 }
    /^ OPTIMAL$/ { optimal = 1 }
    /^Press any key to exit$/ { ended = 1 }
    END {
      sweeps = 0; best = "?"
      if (line != "") {
        gsub(/[=,]/, " ", line); split(line, f, " ")
        sweeps = f[2]; best = f[10]
      } else if (optimal) best = qstar
      printf "%s %s %s %s %s %s %s %s %d %d\n", v, b, u, seed, seconds, sweeps, best, qstar,
        optimal, ended
    }' "$name.out" >"$name.result"
}
export -f run_one

for design in $designs; do
  IFS=, read -r v b u <<<"$design"
  for seed in $seeds; do
    echo "$v $b $u $seed"
  done
done | xargs -P "$jobs" -L 1 bash -c 'run_one "$@" '"$limit"' "'"$program"'" "'"$libfaketime"'" "'"$out"'"' run_one

# The table: per design its block size k, replication r and index lambda (from
# v, b and u: r = u / v, k = u / b, lambda = r (k - 1) / (v - 1)), the bound, and
# one cell per seed.
# This run's results, a line per design with its seeds' results side by side;
# a DESIGN_OUT kept from other runs may hold more.
results() {
  for design in $designs; do
    IFS=, read -r v b u <<<"$design"
    for seed in $seeds; do cat "$out/$v-$b-$u-seed$seed.result"; done | tr '\n' ' '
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
    v = $1; b = $2; u = $3; qstar = $8
    r = u / v; k = u / b; lam = r * (k - 1) / (v - 1)
    printf "| %-13s | %-10s | %4s |", v ", " b ", " u, k ", " r ", " lam, qstar
    for (i = 0; i < n; i++) {
      seconds = $(5 + 10 * i); sweeps = $(6 + 10 * i); best = $(7 + 10 * i)
      optimal = $(9 + 10 * i); ended = $(10 + 10 * i)
      if (!ended) cell = "no report"
      else if (optimal) cell = sprintf(seconds < 1 ? "%.3f s (%d)" : "%.1f s (%d)", seconds, sweeps)
      else cell = sprintf("Q %d (%d)", best, sweeps)
      printf " %16s |", cell
    }
    printf "\n"
  }'
echo
echo "Each cell: the time from start to \" OPTIMAL\" (the sweeps in brackets), or, where the"
echo "limit of $limit s came first, the best Q found (Q* stands in its column) after the sweeps"
echo "in brackets."

# A run that did not come to its report (killed, or failed) spoils the table.
broken=$(results | awk '{ for (i = 10; i <= NF; i += 10) if ($i != 1) n++ } END { print n + 0 }')
if [ "$broken" -ne 0 ]; then
  echo "designs: $broken runs did not come to the end of their report (see the outputs in $out)" >&2
  exit 1
fi
