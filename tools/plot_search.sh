#!/usr/bin/env bash
# A picture of a search: reads a run's output (the program's standard output, as
# saved with `veldrim > run.txt` or `veldrim | tee run.txt`), takes its progress
# lines
#   it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d
# and draws with gnuplot, per sweep, Q of the working matrix, bestQ of the best
# matrix recorded so far, and the line of the bound Q*, into a PNG image.
#
# Usage: tools/plot_search.sh RUN_OUTPUT [IMAGE]
#   IMAGE defaults to RUN_OUTPUT with its extension replaced by .png.
#   PLOT_TABLE=FILE also writes the points gnuplot drew, as gnuplot read them
#   (its "set table" output: sweep and value, one curve after the other).
set -euo pipefail

run=${1:-}
if [ -z "$run" ]; then
  echo "usage: tools/plot_search.sh RUN_OUTPUT [IMAGE]   (make plot RUN=RUN_OUTPUT [PNG=IMAGE])" >&2
  exit 2
fi
[ -r "$run" ] || { echo "plot: cannot read $run" >&2; exit 1; }
image=${2:-${run%.*}.png}
command -v gnuplot >/dev/null || { echo "plot: gnuplot is not installed (Debian: gnuplot-nox)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The six numbers of each progress line, in the order of the line. A line may
# carry text before its "it=" (a terminal's ^C), which is skipped.
awk '
  match($0, /it= *-?[0-9]+, updts= *-?[0-9]+, nmins= *-?[0-9]+, Q= *-?[0-9]+, bestQ= *-?[0-9]+, Q\*= *-?[0-9]+/) {
    line = substr($0, RSTART, RLENGTH)
    gsub(/[a-zA-Z*]+=|,/, " ", line)
    split(line, f, " ")
    print f[1], f[2], f[3], f[4], f[5], f[6]
  }' "$run" >"$work/sweeps.dat"
sweeps=$(wc -l <"$work/sweeps.dat")
if [ "$sweeps" -eq 0 ]; then
  # Why there is nothing to draw, from what the file holds.
  if [ ! -s "$run" ]; then
    echo "plot: $run is empty: the command that saved the run wrote nothing to it; see what it" >&2
    echo "said on standard error (a missing command, such as faketime, or the program's message)" >&2
  elif ! grep -q 'GENERATION OF VELDRIMs' "$run"; then
    echo "plot: $run is not a veldrim run's output: it has no banner and no progress line" >&2
  elif ! grep -q '^diss([0-9-]*,[0-9-]*,[0-9-]*) ' "$run"; then
    echo "plot: $run ends in the dialogue, before the search (its input ended before the" >&2
    echo "fourth answer): it has no bound line diss(v,b,u) and no progress line" >&2
  else
    echo "plot: no progress lines in $run (a run with Niter 0 or less, or whose starting" >&2
    echo "matrix already meets the bound, has none)" >&2
  fi
  exit 1
fi

# The title: the shape from the bound line, and how the run ended.
shape=$(grep -o -m 1 'diss([0-9]*,[0-9]*,[0-9]*)' "$run" |
  sed -e 's/diss(\(.*\))/\1/' -e 's/,/, /g' -e 's/^/v, b, u = /' || true)
read -r last_it _ _ _ last_best qstar < <(tail -n 1 "$work/sweeps.dat")
if [ "$last_best" -eq "$qstar" ]; then
  ending="bestQ met the bound Q* = $qstar at sweep $last_it"
else
  ending="bestQ $last_best after $last_it sweeps; the bound Q* is $qstar"
fi
title="${shape:+$shape: }$ending"
# What the pale band of Q is: the search restarts from the cyclic matrix after
# every sweep that applies no interchange, and each descent from there is drawn.
restarts=$(awk '$2 == 0 { n++ } END { print n + 0 }' "$work/sweeps.dat")
band="Q: the working matrix after each sweep; it starts again from the cyclic matrix at each of"
band="$band the $restarts restarts (after a sweep that finds no move)"

# The frame holds the bound, every Q and every bestQ below the starting matrix's:
# bestQ keeps the cyclic matrix's Q until the first minimum, often many times the
# rest, and would flatten them; that start is then named in the picture instead,
# with the last sweep at which bestQ still held it.
read -r bottom top start until < <(awk '
  NR == 1 { bottom = $6; top = $4; start = $5 }
  {
    if ($6 < bottom) bottom = $6
    if ($4 < bottom) bottom = $4
    if ($4 > top) top = $4
    if ($5 == start) until = $1; else if ($5 > top) top = $5
  }
  END { print bottom, top, start, until }' "$work/sweeps.dat")
[ "$top" -gt "$bottom" ] || top=$((bottom + 1))
pad=$(((top - bottom) / 12 + 1))
# The last sweep stands inside the frame, not on its edge: some room is left to
# its right before the frame, which ends on a whole tick.
room=$((last_it / 40 + 1))
clipped=
if [ "$start" -gt $((top + pad)) ]; then
  clipped="set label 1 'starting matrix: bestQ = $start until sweep $until, above the frame' at graph 0.02, graph 0.95"
fi

{
  if [ -n "${PLOT_TABLE:-}" ]; then
    echo "set table '$PLOT_TABLE'"
    echo "plot '$work/sweeps.dat' using 1:4 with lines, '' using 1:5 with lines, '' using 1:6 with lines"
    echo "unset table"
  fi
  cat <<EOF
set terminal pngcairo size 1000,560 font 'Sans,11'
set output '$image'
set title "$title\n{/*0.85 $band}" enhanced
set xlabel 'sweep (it)'
set ylabel 'Q'
set key outside below horizontal noenhanced
set xrange [0:*]
set offsets 0, $room, 0, 0
set rmargin 6
set grid
set yrange [$((bottom - pad)):$((top + pad))]
$clipped
plot '$work/sweeps.dat' using 1:4 with steps lw 1 lc rgb '#9fb6cd' title 'Q (working matrix)', \
     '' using 1:5 with steps lw 2.5 lc rgb '#1f4e9a' title 'bestQ (best matrix so far)', \
     '' using 1:6 with lines lw 2 dt 2 lc rgb '#c0392b' title 'Q* (bound)'
EOF
} | gnuplot
echo "plot: $sweeps sweeps drawn into $image"
