#!/usr/bin/env bash
# make library-bench: the library's searches on threads against searches in
# processes, measured side by side in one run on this machine.
#  1. Total sweeps per second of K full-size searches (75 100 3750, distinct
#     seeds, stopped after LIB_TIME seconds) for K = 1, 2, 4, 8 and the number of
#     processors: K threads of one process (veldrim_search_many) against K
#     processes of one search each (the same program, the same library), the two
#     taken in turn LIB_ROUNDS times for each K, medians. The total is the sweeps
#     of all K over the seconds they took.
#  2. The time to the first " OPTIMAL" on 31 31 186 and 25 30 150 with one
#     search and one per processor, medians over LIB_BATCHES batches of distinct
#     seeds: in-process (the call of veldrim_search_many; the winner's search
#     alone; and the winner's own seconds among the same K searches, each on a
#     thread of its own) against veldrim-runs (the whole command, and the
#     winner's own seconds as its summary gives them).
#  3. A full-size search of LIB_SWEEPS sweeps with the library built by GCC
#     against the one built by clang, taken in turn, medians of LIB_REPEATS.
#
# Usage: bench/library_scaling.sh CLANG_BENCH GCC_BENCH VELDRIM_RUNS
#   the library_bench programs of the two builds, and veldrim-runs ("" for none)
set -euo pipefail

clang_bench=${1:?usage: bench/library_scaling.sh CLANG_BENCH GCC_BENCH VELDRIM_RUNS}
gcc_bench=${2:?}
runs=${3-}
time_each=${LIB_TIME:-3}
rounds=${LIB_ROUNDS:-3}
batches=${LIB_BATCHES:-5}
sweeps=${LIB_SWEEPS:-400}
repeats=${LIB_REPEATS:-7}
procs=$(nproc 2>/dev/null || echo 2)
# The machine's load as the run starts and ends: others' work on a shared machine
# takes processors from the widest rows.
load() { cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown; }
echo "load average at the start: $(load)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "1. Full-size searches side by side (75 100 3750, $time_each s each, $procs processors),"
echo "   medians of $rounds rounds, threads and processes in turn:"
echo
echo "|  K | K threads: sweeps/s | K processes: sweeps/s | threads / processes | each round: threads / processes | per processor second: threads / processes |"
echo "|---:|--------------------:|----------------------:|--------------------:|---------------------------------|-------------------------------------------|"
for k in 1 2 4 8 "$procs"; do
  threaded=()
  processes=()
  threaded_cpu=()
  processes_cpu=()
  for _ in $(seq 1 "$rounds"); do
    read -r sweeps_done seconds used < <("$clang_bench" rate "$k" "$time_each" 1)
    threaded+=("$(awk -v s="$sweeps_done" -v t="$seconds" 'BEGIN { printf "%.0f", s / t }')")
    threaded_cpu+=("$(awk -v s="$sweeps_done" -v u="$used" 'BEGIN { printf "%.0f", s / u }')")
    pids=()
    for i in $(seq 1 "$k"); do
      "$clang_bench" rate 1 "$time_each" "$i" >"$out/process-$i" &
      pids+=("$!")
    done
    wait "${pids[@]}"
    processes+=("$(cat "$out"/process-* | awk '{ s += $1 / $2 } END { printf "%.0f", s }')")
    processes_cpu+=("$(cat "$out"/process-* | awk '{ s += $1; u += $3 } END { printf "%.0f", s / u }')")
    rm -f "$out"/process-*
  done
  awk -v k="$k" -v r="$(printf '%s\n' "${threaded[@]}" | median)" \
    -v p="$(printf '%s\n' "${processes[@]}" | median)" -v all="${threaded[*]} / ${processes[*]}" \
    -v rc="$(printf '%s\n' "${threaded_cpu[@]}" | median)" \
    -v pc="$(printf '%s\n' "${processes_cpu[@]}" | median)" \
    'BEGIN { printf "| %2d | %19.0f | %21.0f | %19.3f | %s | %.0f / %.0f = %.3f |\n", k, r, p, r / p, all, rc, pc, rc / pc }'
done

echo
echo "2. Time to the first \" OPTIMAL\", medians of $batches batches of distinct seeds:"
echo
echo "| design    | searches | in-process call | winner alone | winner in a crowd | call - crowd winner | veldrim-runs command | its winner's own |"
echo "|-----------|---------:|----------------:|-------------:|------------------:|--------------------:|---------------------:|-----------------:|"
for design in "31 31 186" "25 30 150"; do
  for k in 1 "$procs"; do
    calls=()
    alones=()
    crowds=()
    gaps=()
    commands=()
    owns=()
    for batch in $(seq 0 $((batches - 1))); do
      first=$((1000 + batch * k))
      # shellcheck disable=SC2086  # the design is three words
      read -r call _ alone _ own < <("$clang_bench" first $design "$k" "$first")
      calls+=("$call")
      alones+=("$alone")
      crowds+=("$own")
      gaps+=("$(awk -v c="$call" -v a="$own" 'BEGIN { printf "%.6f", c - a }')")
      if [ -n "$runs" ]; then
        dir=$out/first-${design// /-}-$k-$batch
        start=$EPOCHREALTIME
        # shellcheck disable=SC2086
        "$runs" --seeds "$first-$((first + k - 1))" -j "$k" -t 120 -o "$dir" $design 2147483647 \
          >/dev/null 2>&1 || true
        end=$EPOCHREALTIME
        commands+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')")
        owns+=("$(tail -n +2 "$dir/summary.tsv" | awk -F '\t' '$3 == "bound" && (m == "" || $7 < m) { m = $7 }
          END { print (m == "" ? "none" : m) }')")
      fi
    done
    ms() { median | awk '{ printf "%.1f ms", $1 * 1000 }'; }
    runs_command="-"
    runs_own="-"
    if [ -n "$runs" ]; then
      runs_command=$(printf '%s\n' "${commands[@]}" | ms)
      runs_own=$(printf '%s\n' "${owns[@]}" | grep -v none | ms)
    fi
    printf '| %-9s | %8d | %15s | %12s | %17s | %19s | %20s | %16s |\n' "$design" "$k" \
      "$(printf '%s\n' "${calls[@]}" | ms)" "$(printf '%s\n' "${alones[@]}" | ms)" \
      "$(printf '%s\n' "${crowds[@]}" | ms)" "$(printf '%s\n' "${gaps[@]}" | ms)" \
      "$runs_command" "$runs_own"
  done
done

echo
echo "3. One full-size search of $sweeps sweeps (seed 1), medians of $repeats, taken in turn:"
echo
for _ in $(seq 1 "$repeats"); do
  "$clang_bench" fixed "$sweeps" 1 >>"$out/clang"
  "$gcc_bench" fixed "$sweeps" 1 >>"$out/gcc"
done
clang_median=$(median <"$out/clang")
gcc_median=$(median <"$out/gcc")
awk -v c="$clang_median" -v g="$gcc_median" 'BEGIN {
  printf "| library built by | seconds | ratio to clang |\n|---|---:|---:|\n"
  printf "| clang | %.3f | 1.000 |\n| GCC | %.3f | %.3f |\n", c, g, g / c }'
echo
echo "load average at the end: $(load)"
