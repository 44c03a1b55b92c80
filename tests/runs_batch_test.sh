#!/usr/bin/env bash
# Real batches of veldrim-runs on small designs with short time limits, one case
# per call: runs_batch_test.sh CASE VELDRIM_RUNS WORK
# Each case runs the built command (GNU parallel, libfaketime and the built
# program underneath) in a fresh folder under WORK and checks what it left.
# Exits 77 (a skip) where GNU parallel or libfaketime is missing.
set -euo pipefail
# shellcheck source=tests/support/runs_batch.sh
source "$(dirname "$0")/support/runs_batch.sh"

case_name=${1:?usage: runs_batch_test.sh CASE VELDRIM_RUNS WORK}
runs=${2:?}
work=${3:?}/$case_name

command -v parallel >/dev/null || { echo "SKIP: GNU parallel is not installed"; exit 77; }
command -v faketime >/dev/null || { echo "SKIP: libfaketime is not installed"; exit 77; }

# A small file system that a case killed at its time limit left mounted.
umount "$work/mnt" 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# The column "ended" of summary.tsv, one line per search.
endings() { tail -n +2 "$1/summary.tsv" | cut -f 3; }

# Every search's output ends with the report's closing line, and every seed of
# the summary is distinct and has its output.
check_outputs_whole() {
  local dir=$1 rows=$2 seed
  [ "$(tail -n +2 "$dir/summary.tsv" | wc -l)" -eq "$rows" ] || fail "summary.tsv has not $rows rows"
  [ "$(tail -n +2 "$dir/summary.tsv" | cut -f 1 | sort -u | wc -l)" -eq "$rows" ] ||
    fail "the seeds of summary.tsv are not distinct"
  for seed in $(tail -n +2 "$dir/summary.tsv" | cut -f 1); do
    [ "$(tail -n 1 "$dir/seed-$seed.txt")" = "Press any key to exit" ] ||
      fail "the output of seed $seed is not whole"
  done
}

# The line "best:" names best.txt, written, and the command printed after it
# repeats best.txt byte for byte.
check_repeat() {
  local dir=$1 table=$2 repeat
  grep -q "^best: seed [0-9]*, bestQ [0-9]* (Q\* [0-9]*), in $dir/best.txt; it repeats with\$" "$table" ||
    fail "the best search's line: $(grep '^best: ' "$table")"
  repeat=$(grep -A1 '^best: ' "$table" | tail -n 1)
  [ -n "$repeat" ] || fail "no repeat command in the table"
  bash -c "$repeat" | cmp - "$dir/best.txt" || fail "'$repeat' does not repeat best.txt"
}

# GNU parallel's log is named on standard error only where it holds something.
check_log_named() {
  local dir=$1 status=$2
  if grep -q "parallel.log" "$status" && [ ! -s "$dir/parallel.log" ]; then
    fail "an empty parallel.log named: $(cat "$status")"
  fi
}

# A tmpfs with the given mount options at ./mnt, unmounted when the case ends;
# a case that needs one is skipped (77) where it cannot be mounted (not root).
mount_small_tmpfs() {
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting a small file system needs root"; exit 77; }
  mkdir mnt
  mount -t tmpfs -o "$1" veldrim-runs-test mnt 2>/dev/null ||
    { echo "SKIP: a tmpfs cannot be mounted here"; exit 77; }
  trap 'cd / && umount "$work/mnt"' EXIT
}

# The processes under a process, children first.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}

case "$case_name" in
  stop_on_bound)
    # Seed 3 meets the bound on 31, 31, 186 in some 1900 sweeps, seed 2 only after
    # some 26000: it is stopped and reports. (Seed 1's 564 sweeps could end before
    # GNU parallel has started the other search on a loaded machine, which would
    # then never start.)
    status=0
    "$runs" --seeds 2,3 -t 20 -o out 31 31 186 1000000000 >table 2>status || status=$?
    [ "$status" -eq 0 ] || fail "status $status"
    check_outputs_whole out 2
    [ "$(endings out | tr '\n' ,)" = "bound,stopped, another met the bound," ] ||
      fail "endings: $(endings out | tr '\n' ,)"
    grep -qx ' OPTIMAL' out/best.txt || fail "best.txt has no OPTIMAL"
    cmp out/best.txt out/seed-3.txt || fail "best.txt is not seed 3's output"
    check_repeat out table
    grep -q '^veldrim-runs: 2 done, 0 running, 0 left; best Q 0 (Q\* 0) seed 3; ' status ||
      fail "no final status line"
    ;;
  all)
    "$runs" --all --seeds 1-3 -o out 31 31 186 1000000000 >table 2>status
    check_outputs_whole out 3
    [ "$(endings out | tr '\n' ,)" = "bound,bound,bound," ] || fail "endings: $(endings out | tr '\n' ,)"
    # Ranked by the sweeps: seeds 1, 3, 2 (564, 1879 and 26542 sweeps).
    [ "$(tail -n +2 out/summary.tsv | cut -f 1 | tr '\n' ,)" = "1,3,2," ] || fail "ranking"
    check_repeat out table
    ;;
  time_limit)
    # 25, 50, 200 is not met in a second: both searches are stopped by the limit.
    "$runs" -n 2 -j 2 -t 1 -o out 25 50 200 1000000000 >table 2>status
    check_outputs_whole out 2
    [ "$(endings out | sort -u)" = "time limit" ] || fail "endings: $(endings out | tr '\n' ,)"
    tail -n +2 out/summary.tsv | awk -F '\t' '$8 < 1 || $8 > 15 { exit 1 }' ||
      fail "seconds outside the limit: $(cut -f 8 out/summary.tsv | tr '\n' ' ')"
    grep -q 'veldrim: interrupted: the search stopped after sweep' "out/seed-$(sed -n 2p out/summary.tsv | cut -f 1).err" ||
      fail "no interrupt line"
    check_repeat out table
    ;;
  budget)
    # The starting matrix of 5, 3, 9 is a local minimum above the bound: 3 sweeps.
    "$runs" --seeds 4,5 -o out 5 3 9 3 >table 2>status
    check_outputs_whole out 2
    [ "$(tail -n +2 out/summary.tsv | cut -f 3-6 | sort -u)" = "$(printf 'sweeps spent\t3\t1\t0')" ] ||
      fail "rows: $(cat out/summary.tsv)"
    check_repeat out table
    ;;
  default_folder)
    # No -o: a new folder named after the design and the time; random seeds.
    # --all, so that every search runs: without it a search that GNU parallel has
    # not started when another meets the bound is never started (a row "not
    # started", with no output).
    "$runs" -n 3 --all 7 7 21 5 >table 2>status
    dirs=(veldrim-runs-7-7-21-*)
    if [ "${#dirs[@]}" -ne 1 ] || [ ! -d "${dirs[0]}" ]; then fail "no folder veldrim-runs-7-7-21-*"; fi
    check_outputs_whole "${dirs[0]}" 3
    check_repeat "${dirs[0]}" table
    ;;
  interrupt)
    "$runs" -n 3 -j 3 -o out 25 50 200 1000000000 >table 2>status &
    # Ctrl-C once every search has made its first sweeps.
    interrupt_once_started $! out 3
    [ "$status" -eq 130 ] || fail "status $status after Ctrl-C"
    check_outputs_whole out 3
    [ "$(endings out | sort -u)" = "interrupted" ] || fail "endings: $(endings out | tr '\n' ,)"
    [ -s out/best.txt ] || fail "no best.txt"
    check_repeat out table
    ;;
  ending_*)
    # Every way a batch can be ended, by a signal to the command or to its process
    # group (the command leads a group of its own, as in an interactive shell),
    # by timeout(1), or by a second signal: the status is 128 + the signal, every
    # running search was stopped as Ctrl-C stops one and reported (a second signal
    # ends them at once), the summary is written, and no process is left in any
    # group of the batch (the command's, GNU parallel's, each job's).
    how=${case_name#ending_}
    row=$(grep "^$how|" <<'TABLE'
int|INT|command|130|interrupted
term|TERM|command|143|interrupted by SIGTERM
hup|HUP|command|129|interrupted by SIGHUP
quit|QUIT|command|131|interrupted by SIGQUIT
int_group|INT|group|130|interrupted
term_group|TERM|group|143|interrupted by SIGTERM
hup_group|HUP|group|129|interrupted by SIGHUP
quit_group|QUIT|group|131|interrupted by SIGQUIT
timeout|TERM|timeout|124|interrupted by SIGTERM
second|INT|second|130|killed
TABLE
)
    [ -n "$row" ] || fail "no such ending"
    IFS='|' read -r _ signal target expected ending <<<"$row"
    if [ "$target" = timeout ]; then
      # timeout sends its signal to the command, then to the command's group.
      timeout 3 "$runs" -n 3 -j 3 -o out 25 50 200 1000000000 >table 2>status &
    else
      setsid "$runs" -n 3 -j 3 -o out 25 50 200 1000000000 >table 2>status &
    fi
    pid=$!
    await_progress out 3 || fail "the searches did not start"
    command_pid=$pid
    [ "$target" = timeout ] && command_pid=$(pgrep -P "$pid")
    batch=$(batch_of out)
    if [ -z "$batch" ] || [ -z "$command_pid" ]; then fail "no batch seen"; fi
    groups=$(batch_groups "$batch" "$(ps -o pgid= -p "$command_pid" | tr -d ' ')")
    [ "$(wc -l <<<"$groups")" -ge 5 ] || fail "the groups of the batch: $groups"
    case "$target" in
      command) kill -s "$signal" "$pid" ;;
      group) kill -s "$signal" -- "-$pid" ;;
      second)
        # The programs held stopped (SIGSTOP): the first signal's stops cannot end
        # them, and the batch waits until the second signal ends it at once.
        for p in $(descendants "$pid"); do
          [ "$(cat "/proc/$p/comm" 2>/dev/null)" = veldrim ] && kill -STOP "$p"
        done
        kill -s "$signal" "$pid"
        sleep 1
        kill -0 "$pid" || fail "the batch ended on the first signal with its programs held"
        kill -s TERM "$pid"
        ;;
    esac
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq "$expected" ] || fail "status $status, not $expected: $(cat status)"
    left=$(left_in_groups "$groups")
    [ -z "$left" ] || fail "left running: $left"
    [ "$(tail -n +2 out/summary.tsv | wc -l)" -eq 3 ] || fail "summary: $(cat out/summary.tsv)"
    [ "$(endings out | sort -u)" = "$ending" ] || fail "endings: $(endings out | tr '\n' ,)"
    if [ "$target" = second ]; then
      grep -qxF "no search came to its report; the outputs are in out" table || fail "$(cat table)"
    else
      check_outputs_whole out 3
      check_repeat out table
    fi
    ;;
  ranking)
    # Under a time limit the searches that ran fewest sweeps are the slowest, not
    # the best: seeds 2, 3 and 4 of 25, 50, 200 come down to bestQ 9 at sweeps
    # 16633, 35604 and 2802, and stay there until sweep 289310 at least (some 5 s
    # here, at 55000 sweeps a second). The best of equal bestQ is the one that
    # reached it first, and the status line names it too.
    "$runs" --seeds 2,3,4 -j 3 -t 3 -o out 25 50 200 1000000000 >table 2>status
    check_outputs_whole out 3
    # Each bestQ and the sweep that reached it, read plainly from each output.
    for seed in 2 3 4; do
      plain=$(awk -F '[=,]' '/^it=/ { if (best == "" || $10 + 0 < best) { best = $10 + 0; at = $2 + 0 } }
        END { print best "\t" at }' "out/seed-$seed.txt")
      [ "$(grep -P "^$seed\t" out/summary.tsv | cut -f 5,6)" = "$plain" ] ||
        fail "seed $seed has bestQ and its sweep $plain: $(cat out/summary.tsv)"
    done
    # A tie to rank: two searches at one bestQ, reached at different sweeps.
    [ "$(tail -n +2 out/summary.tsv | cut -f 5 | sort | uniq -d | wc -l)" -ge 1 ] ||
      fail "no two searches share a bestQ (a machine far slower or faster than 16633 to 289310 sweeps in 3 s): $(cat out/summary.tsv)"
    ranked=$(tail -n +2 out/summary.tsv | cut -f 1 | tr '\n' ,)
    expected=$(tail -n +2 out/summary.tsv | sort -t "$(printf '\t')" -k5,5n -k6,6n -k1,1n | cut -f 1 | tr '\n' ,)
    [ "$ranked" = "$expected" ] || fail "ranking $ranked, not $expected: $(cat out/summary.tsv)"
    best=${ranked%%,*}
    cmp out/best.txt "out/seed-$best.txt" || fail "best.txt is not seed $best's output"
    tail -n 1 status | grep -q "; best Q [0-9]* (Q\\* 0) seed $best; " || fail "status line: $(tail -n 1 status)"
    check_repeat out table
    ;;
  out_names)
    # --out is a folder name and nothing more: each name below gives a folder of
    # exactly that name, whole, and nothing else here.
    # shellcheck disable=SC2016  # each name is taken as it is
    names=("with blank" "it's" 'quo"ted' '$HOME' '$(touch made)' '`touch made`' 'semi;colon'
      $'line\nend' 'br{1}ace' '{}' '{#}' '{%}' '{= $_="x" =}' '{.}' '-dash' 'tab\there' "a\\b")
    for name in "${names[@]}"; do
      status=0
      "$runs" --seeds 4 -o "$name" 5 3 9 3 >table 2>status || status=$?
      [ "$status" -eq 0 ] || fail "--out '$name': status $status: $(cat status)"
      [ -d "./$name" ] || fail "--out '$name': no such folder: $(ls)"
      [ "$(find "./$name" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')" = \
        "best.txt parallel.log seed-4.err seed-4.txt summary.tsv " ] ||
        fail "--out '$name' holds $(ls "./$name")"
      cmp "./$name/best.txt" "./$name/seed-4.txt" || fail "--out '$name': best.txt"
      grep -qF "in $name/best.txt" table || fail "--out '$name': table $(cat table)"
      # Entries counted one byte each: a name may hold a line end.
      [ "$(find . -mindepth 1 -maxdepth 1 -printf x | wc -c)" -eq 3 ] || fail "--out '$name' left $(ls -A)"
      rm -rf "./$name"
    done
    ;;
  default_folders_together)
    # Batches of one design started in the same second: each has a folder of its
    # own and all finish, one after another and two at once.
    for i in 1 2 3; do
      "$runs" -n 2 7 7 21 10 >"table$i" 2>"status$i" || fail "batch $i: $(cat "status$i")"
    done
    "$runs" -n 2 7 7 21 10 >table4 2>status4 &
    first=$!
    "$runs" -n 2 7 7 21 10 >table5 2>status5 || fail "batch 5: $(cat status5)"
    wait "$first" || fail "batch 4: $(cat status4)"
    dirs=(veldrim-runs-7-7-21-*)
    [ "${#dirs[@]}" -eq 5 ] || fail "folders: ${dirs[*]}"
    for dir in "${dirs[@]}"; do check_outputs_whole "$dir" 2; done
    ;;
  at_most_one_here)
    # -S 1/: runs one search at a time on this machine, whatever -n and the
    # processors; the status line (one a change when redirected) shows it.
    "$runs" -S 1/: --seeds 1-3 -t 0.5 -o out 25 50 200 1000000000 >table 2>status
    check_outputs_whole out 3
    most=$(sed -n 's/.* done, \([0-9]*\) running.*/\1/p' status | sort -n | tail -n 1)
    [ "$most" -eq 1 ] || fail "$most at once: $(cat status)"
    ;;
  two_processors)
    # Under taskset -c 0-1 the defaults are 2 searches in the batch, 2 at once.
    command -v taskset >/dev/null || { echo "SKIP: no taskset here"; exit 77; }
    [ "$(nproc --all)" -ge 2 ] || { echo "SKIP: one processor"; exit 77; }
    taskset -c 0-1 "$runs" -t 1 -o out 25 50 200 1000000000 >table 2>status
    check_outputs_whole out 2
    grep -q ' 0 done, 2 running, 0 left' status || fail "not 2 at once: $(cat status)"
    taskset -c 0-1 "$runs" -n 5 -t 0.5 -o five 25 50 200 1000000000 >table 2>status
    check_outputs_whole five 5
    most=$(sed -n 's/.* done, \([0-9]*\) running.*/\1/p' status | sort -n | tail -n 1)
    [ "$most" -eq 2 ] || fail "$most at once: $(cat status)"
    ;;
  crash)
    # One search killed by a signal is a row with it; the other goes on to its limit.
    # SIGABRT, as a failed assertion raises it: the sanitized build's runtime turns
    # a SIGSEGV into a report and status 1, but leaves SIGABRT to kill.
    "$runs" --seeds 11,12 -t 3 -o out 25 50 200 1000000000 >table 2>status &
    pid=$!
    victim=
    for _ in $(seq 100); do
      if [ "$(grep -l '^it=' out/seed-*.txt 2>/dev/null | wc -l)" -eq 2 ]; then
        # The program of seed 11: the veldrim among the command's descendants
        # whose clock starts at second 11.
        for p in $(descendants "$pid"); do
          if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = veldrim ] &&
            tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx 'FAKETIME=1970-01-01 00:00:11'; then
            victim=$p
          fi
        done
        [ -n "$victim" ] && break
      fi
      sleep 0.1
    done
    [ -n "$victim" ] || fail "the search of seed 11 was not found"
    kill -ABRT "$victim"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 1 ] || fail "status $status with a crashed search"
    [ "$(grep -P '^11\t' out/summary.tsv | cut -f 3)" = "signal SIGABRT" ] || fail "row of 11: $(cat out/summary.tsv)"
    # Its seconds as GNU parallel counted them, though it wrote no end.
    grep -P '^11\t' out/summary.tsv | awk -F '\t' '$8 > 0 && $8 < 15 { ok = 1 } END { exit !ok }' ||
      fail "seconds of 11: $(cat out/summary.tsv)"
    check_log_named out status
    [ "$(grep -P '^12\t' out/summary.tsv | cut -f 3)" = "time limit" ] || fail "row of 12: $(cat out/summary.tsv)"
    cmp out/best.txt out/seed-12.txt || fail "best.txt is not seed 12's output"
    ;;
  write_error)
    # The summary cannot be written (its file ends on a full device, as on a full
    # disk): a clear error, status 1, and no summary.tsv that claims otherwise.
    [ -w /dev/full ] || { echo "SKIP: no /dev/full here"; exit 77; }
    "$runs" --seeds 5,6 -t 2 -o out 25 50 200 1000000000 >table 2>status &
    pid=$!
    for _ in $(seq 100); do
      [ -d out ] && break
      sleep 0.05
    done
    ln -s /dev/full out/summary.tsv.partial
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 1 ] || fail "status $status when the summary cannot be written"
    grep -qF "veldrim-runs: error writing out/summary.tsv: No space left on device" status ||
      fail "message: $(cat status)"
    [ ! -e out/summary.tsv ] || fail "a summary.tsv was left"
    [ ! -e out/summary.tsv.partial ] || fail "the partial summary was left"
    cmp out/best.txt "out/seed-$(grep -o '^best: seed [0-9]*' table | cut -d ' ' -f 3).txt" ||
      fail "best.txt is not the best search's output"
    ;;
  full_disk)
    # The output fills a small file system of its own (a tmpfs of 64 KiB, which
    # 3000 progress lines of 25, 50, 200 overflow twice): the search finds its
    # output unwritable, and the batch says so; nothing it writes or prints claims
    # an output, a summary or a best.txt that is not there. One search: a second
    # one started once the first had filled the device could not even write the
    # mark of its start, and would be a search not started.
    mount_small_tmpfs size=64k
    status=0
    "$runs" --seeds 5 -o mnt/out 25 50 200 3000 >table 2>status || status=$?
    [ "$status" -eq 1 ] || fail "status $status on a full disk"
    grep -qxF "veldrim-runs: mnt/out/seed-5.txt: the search of seed 5 could not write it whole: No space left on device" status ||
      fail "no message for the search: $(cat status)"
    grep -qE "^ +5 local +output not written " table || fail "table: $(cat table)"
    ! grep -q "parallel.log" status || fail "GNU parallel's log named for a full disk: $(cat status)"
    if [ -e mnt/out/summary.tsv ]; then
      [ "$(endings mnt/out | sort -u)" = "output not written: No space left on device" ] ||
        fail "summary rows: $(cat mnt/out/summary.tsv)"
    else
      grep -qxF "veldrim-runs: error writing mnt/out/summary.tsv: No space left on device" status ||
        fail "no summary.tsv, and no message: $(cat status)"
    fi
    [ ! -e mnt/out/best.txt ] || fail "a best.txt from outputs cut short"
    ! grep -q '^best: ' table || fail "a best search named: $(cat table)"
    grep -qxF "no search came to its report; the outputs are in mnt/out" table || fail "table: $(cat table)"
    ! ls mnt/out/*.partial >/dev/null 2>&1 || fail "a partial file was left"
    ;;
  full_before_start)
    # The device is full before the batch starts: GNU parallel starts each search,
    # which can write neither its mark nor its output. Its record of each job says
    # that they ran and failed: no row claims that a search was not started, and
    # GNU parallel's log, empty, is not named.
    mount_small_tmpfs size=64k
    head -c 70000 /dev/zero >mnt/filler 2>/dev/null || true
    status=0
    "$runs" --seeds 5,6 -o mnt/out 25 50 200 3000 >table 2>status || status=$?
    [ "$status" -eq 1 ] || fail "status $status on a full disk: $(cat table status)"
    [ "$(grep -cE '^ +[56] local +failed, status 1 ' table)" -eq 2 ] || fail "table: $(cat table)"
    ! grep -q "not started" table || fail "a search said not started: $(cat table)"
    check_log_named mnt/out status
    ;;
  best_unwritten)
    # best.txt cannot be created: the file system holding the folder has room
    # for its first six files alone (a tmpfs with six inodes: its root, the folder,
    # parallel.log, the output, its .err and summary.tsv). A clear error, status 1,
    # and the table names the output the best search left, not a best.txt.
    mount_small_tmpfs size=1m,nr_inodes=6
    status=0
    "$runs" --seeds 4 -o mnt/out 5 3 9 3 >table 2>status || status=$?
    [ "$status" -eq 1 ] || fail "status $status when best.txt cannot be written"
    grep -qxF "veldrim-runs: error writing mnt/out/best.txt: No space left on device" status ||
      fail "message: $(cat status)"
    if [ -e mnt/out/best.txt ] || [ -e mnt/out/best.txt.partial ]; then fail "a best.txt was left"; fi
    [ "$(endings mnt/out)" = "sweeps spent" ] || fail "summary: $(cat mnt/out/summary.tsv)"
    grep -qxF "best: seed 4, bestQ 1 (Q* 0), in mnt/out/seed-4.txt (best.txt could not be written); it repeats with" table ||
      fail "table: $(cat table)"
    [ "$(tail -n 1 mnt/out/seed-4.txt)" = "Press any key to exit" ] || fail "the output of seed 4 is not whole"
    ;;
  help)
    "$runs" --help >help 2>err
    grep -q '^Usage: veldrim-runs \[options\] V B U NITER' help || fail "--help"
    [ ! -s err ] || fail "--help wrote to standard error"
    "$runs" --version >version
    grep -Eq '^veldrim-runs [0-9]' version || fail "--version"
    ;;
  refused)
    # Each bad command line: status 2, a message that names the argument and how
    # to ask for help, and no folder left behind.
    mkdir full && touch full/kept
    mkdir alone && cp "$runs" alone/veldrim-runs
    touch stdout stderr
    while IFS='|' read -r env_path args message; do
      rm -rf out
      before=$(ls)
      status=0
      # shellcheck disable=SC2086  # the arguments are words of the table
      if [ -n "$env_path" ]; then
        PATH=$env_path ./alone/veldrim-runs $args >stdout 2>stderr || status=$?
      else
        "$runs" $args >stdout 2>stderr || status=$?
      fi
      [ "$status" -eq 2 ] || fail "'$args': status $status"
      grep -qF "veldrim-runs: $message" stderr || fail "'$args': message $(cat stderr)"
      grep -qF "Try 'veldrim-runs --help'" stderr || fail "'$args': no word of --help"
      [ ! -s stdout ] || fail "'$args' wrote to standard output"
      [ "$(ls)" = "$before" ] || fail "'$args' left $(ls)"
      [ "$(ls full)" = kept ] || fail "'$args' wrote into a full folder"
    done <<'TABLE'
|-o out 1 30 150 5|V (rows) must be a whole number from 2 to 75, not '1'
|-o out 25 101 150 5|B (columns) must be a whole number from 1 to 100, not '101'
|-o out 25 30 751 5|U (ones, at most V*B) must be a whole number from 0 to 750, not '751'
|-o out 25 x 150 5|B (columns) must be a whole number from 1 to 100, not 'x'
|-o out 25 30 150|missing argument NITER
|-o out --seeds 3,4,3 25 30 150 5|--seeds: the seed 3 is named twice
|-o out --seeds 3,four 25 30 150 5|--seeds: 'four' is no seed
|-o full 25 30 150 5|--out full exists and is not empty
|-o /proc/no-such-folder 25 30 150 5|cannot create the folder /proc/no-such-folder
|-o out -S box;touch 25 30 150 5|--sshlogin: 'box;touch' holds a quote, a shell character
|-o out -S 2/box,,far 25 30 150 5|--sshlogin: an empty login
|-o out --sshloginfile no-such-file 25 30 150 5|--sshloginfile no-such-file: No such file or directory
|-o out -j 0 25 30 150 5|-j must be a whole number from 1 to 1024, not '0'
/usr/bin:/bin|-o out 25 30 150 5|no veldrim to run
TABLE
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "$case_name: passed"
