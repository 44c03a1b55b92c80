#!/usr/bin/env bash
# make niter-table: the README's table of the time per sweep ("Choosing Niter"),
# measured again. Each shape runs as a user runs it, answers through standard
# input and output to a file, with the clock fixed at one second by libfaketime
# (so that every run of a shape takes the same sweeps); a budget of sweeps that
# takes about a second, and the sweeps actually run read from the last progress
# line. The best of three runs of each shape is kept. Prints the processor as it
# names itself, then the table in the README's form.
#
# Usage: bench/niter_table.sh PROGRAM
#   NITER_RUNS   runs of each shape, the best kept (default 3)
set -euo pipefail

program=${1:?usage: bench/niter_table.sh PROGRAM}
[ -x "$program" ] || { echo "niter-table: no program at $program" >&2; exit 1; }
runs=${NITER_RUNS:-3}

libfaketime=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
  /usr/local/lib/faketime/libfaketime.so.1; do
  [ -f "$candidate" ] && { libfaketime=$candidate; break; }
done
[ -n "$libfaketime" ] || { echo "niter-table: libfaketime not found (Debian: apt-get install faketime)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shapes of the table, each with a budget of about a second of sweeps.
shapes="75,100,3750,3000 73,73,657,10000 50,60,1200,10000 45,99,495,12000 30,40,400,40000
25,50,200,60000 10,15,45,400000 5,6,18,2000000"

name=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)
cores=$(nproc 2>/dev/null || echo "?")
mhz=$(sed -n 's/^cpu MHz[[:space:]]*: *\([0-9]*\).*/\1/p' /proc/cpuinfo 2>/dev/null | head -n 1)
echo "processor: ${name:-unknown}, $cores processors${mhz:+, $mhz MHz as /proc/cpuinfo gives it}"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
echo
echo "| v, b, u        | ms per sweep | sweeps per minute |"
echo "|----------------|-------------:|------------------:|"
for shape in $shapes; do
  IFS=, read -r v b u niter <<<"$shape"
  best=
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    printf '%s %s %s %s\n\n' "$v" "$b" "$u" "$niter" |
      env LD_PRELOAD="$libfaketime" FAKETIME="@1970-01-01 00:00:01" TZ=UTC0 \
        FAKETIME_DONT_FAKE_MONOTONIC=1 "$program" >"$work/run.out"
    end=$(date +%s%N)
    ns=$((end - start))
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
  done
  sweeps=$(grep '^it=' "$work/run.out" | tail -n 1 | sed 's/^it= *\([0-9]*\),.*/\1/')
  if [ -z "$sweeps" ] || [ "$sweeps" -eq 0 ]; then
    echo "niter-table: no sweeps on $v, $b, $u" >&2
    exit 1
  fi
  awk -v v="$v" -v b="$b" -v u="$u" -v ns="$best" -v sweeps="$sweeps" '
    # Two significant figures, as the README gives them.
    function sig2(x,   e) {
      e = int(log(x) / log(10)); if (x < 1) e = e - 1
      return sprintf("%.*f", (1 - e > 0 ? 1 - e : 0), x)
    }
    function grouped(n,   s, out) {
      s = sprintf("%d", n)
      out = ""
      while (length(s) > 3) {
        out = "," substr(s, length(s) - 2) out
        s = substr(s, 1, length(s) - 3)
      }
      return s out
    }
    BEGIN {
      ms = ns / 1e6 / sweeps
      perMinute = 60000 / ms
      p = 10 ^ int(log(perMinute) / log(10) - 1)
      printf "| %-14s | %12s | %17s |\n", v ", " b ", " u, sig2(ms), grouped(int(perMinute / p + 0.5) * p)
    }'
done
