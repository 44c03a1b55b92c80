#!/usr/bin/env bash
# veldrim-runs over ssh, for real: an OpenSSH server of the test's own on
# 127.0.0.1 at a free port, with a host key and a client key made here, and
# batches over this machine (":") and that login, one case per call:
#   time_limit   every search stopped by the time limit, so that the interrupt
#                has to reach the program through ssh for its report to come back;
#                a login that cannot be reached is named
#   ctrl_c       Ctrl-C stops a batch over both machines
#   sigterm      SIGTERM to the command's process group does the same, and no
#                process of the batch is left on either side
#   second       a second signal ends the batch at once, with nothing left
#   forged       a remote veldrim that writes the job's marks itself
#   nowhere      every login unreachable: nothing ran, and the messages say so
# Usage: runs_ssh_test.sh CASE VELDRIM_RUNS WORK
# Exits 77 (a skip) where sshd, ssh, GNU parallel or libfaketime is missing.
set -euo pipefail
# shellcheck source=tests/support/runs_batch.sh
source "$(dirname "$0")/support/runs_batch.sh"

case_name=${1:?usage: runs_ssh_test.sh CASE VELDRIM_RUNS WORK}
runs=${2:?}
runs=$(cd "$(dirname "$runs")" && pwd)/$(basename "$runs")
work=${3:?}/$case_name

sshd=/usr/sbin/sshd
[ -x "$sshd" ] || { echo "SKIP: the OpenSSH server is not installed"; exit 77; }
for tool in ssh ssh-keygen parallel faketime; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/sshd.log" ] && sed 's/^/sshd: /' "$work/sshd.log" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key"
cp "$work/client_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"
# Run as root, sshd takes this directory for its unprivileged child, as the
# package's own service makes it.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -p /run/sshd
  chmod 755 /run/sshd
fi

sshd_pid=
stop_sshd() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2>/dev/null || true
    wait "$sshd_pid" 2>/dev/null || true
  fi
}
trap stop_sshd EXIT

# A free port: a few drawn from the dynamic range until one is bound.
port=
for _ in 1 2 3 4 5 6 7 8; do
  candidate=$((49152 + RANDOM % 16000))
  cat >"$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $candidate
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile $work/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
LogLevel ERROR
CONFIG
  "$sshd" -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 50); do
    if ! kill -0 "$sshd_pid" 2>/dev/null; then break; fi
    if bash -c "exec 3<>/dev/tcp/127.0.0.1/$candidate" 2>/dev/null; then
      port=$candidate
      break 2
    fi
    sleep 0.1
  done
  stop_sshd
  sshd_pid=
done
[ -n "$port" ] || fail "sshd did not start on any port tried"

cat >"$work/ssh_config" <<CONFIG
Host veldrim-test
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $work/client_key
  IdentitiesOnly yes
  UserKnownHostsFile $work/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
# Nothing listens on port 1 of the loopback: a login that cannot be reached.
Host veldrim-down
  HostName 127.0.0.1
  Port 1
  BatchMode yes
  ConnectTimeout 5
CONFIG
echo "[127.0.0.1]:$port $(cat "$work/host_key.pub")" >"$work/known_hosts"
# GNU parallel takes its ssh command as one word where it checks the logins.
printf '#!/bin/sh\nexec ssh -F %s "$@"\n' "$work/ssh_config" >"$work/ssh"
chmod +x "$work/ssh"
ssh -F "$work/ssh_config" veldrim-test true || fail "cannot log in through the test's sshd"

cd "$work"
case "$case_name" in
  time_limit)
    # Two searches at once on each machine, four in all, each stopped after 2 s; the
    # login that cannot be reached is left out and named.
    status=0
    PARALLEL_SSH=$work/ssh "$runs" -n 4 -j 2 -t 2 -S : -S veldrim-test -S veldrim-down \
      -o out 25 50 200 1000000000 >table 2>status || status=$?
    [ "$status" -eq 0 ] || fail "status $status: $(cat table status out/parallel.log)"
    grep -qxP '\tveldrim-down\tunreachable\t\t\t\t\t' out/summary.tsv ||
      fail "the login that cannot be reached is not named: $(cat out/summary.tsv)"
    sed -i '/\tunreachable\t/d' out/summary.tsv
    [ "$(tail -n +2 out/summary.tsv | wc -l)" -eq 4 ] || fail "summary: $(cat out/summary.tsv)"
    hosts=$(tail -n +2 out/summary.tsv | cut -f 2 | sort -u | tr '\n' ,)
    [ "$hosts" = "local,veldrim-test," ] || fail "the hosts are $hosts: $(cat out/summary.tsv)"
    [ "$(tail -n +2 out/summary.tsv | cut -f 3 | sort -u)" = "time limit" ] ||
      fail "endings: $(cat out/summary.tsv)"
    for seed in $(tail -n +2 out/summary.tsv | cut -f 1); do
      [ "$(tail -n 1 "out/seed-$seed.txt")" = "Press any key to exit" ] ||
        fail "the output of seed $seed is not whole"
      grep -q '^veldrim: interrupted: the search stopped after sweep' "out/seed-$seed.err" ||
        fail "seed $seed was not stopped by an interrupt"
    done
    ;;
  ctrl_c)
    # Ctrl-C once every search of a batch without a time limit runs, two here and two
    # there: each is stopped where it runs, reports, and the batch exits 130.
    PARALLEL_SSH=$work/ssh "$runs" -n 4 -j 2 -S : -S veldrim-test -o interrupted 25 50 200 1000000000 \
      >table 2>status &
    interrupt_once_started $! interrupted 4
    [ "$status" -eq 130 ] || fail "status $status after Ctrl-C: $(cat table status)"
    [ "$(tail -n +2 interrupted/summary.tsv | cut -f 2,3 | sort -u | tr '\t\n' ' ,')" = \
      "local interrupted,veldrim-test interrupted," ] || fail "after Ctrl-C: $(cat interrupted/summary.tsv)"
    for seed in $(tail -n +2 interrupted/summary.tsv | cut -f 1); do
      [ "$(tail -n 1 "interrupted/seed-$seed.txt")" = "Press any key to exit" ] ||
        fail "the output of seed $seed is not whole after Ctrl-C"
    done
    ;;
  sigterm)
    # SIGTERM to the command's process group, over both machines: every search is
    # stopped where it runs and reports, status 143, and no process is left in any
    # group of the batch, here or on the other side of the login.
    PARALLEL_SSH=$work/ssh setsid "$runs" -n 4 -j 2 -S : -S veldrim-test -o term 25 50 200 1000000000 \
      >table 2>status &
    pid=$!
    await_progress term 4 || fail "the searches did not start: $(cat status)"
    groups=$(batch_groups "$(batch_of term)" "$pid")
    kill -TERM -- "-$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 143 ] || fail "status $status after SIGTERM: $(cat table status)"
    [ "$(tail -n +2 term/summary.tsv | cut -f 2,3 | sort -u | tr '\t\n' ' ,')" = \
      "local interrupted by SIGTERM,veldrim-test interrupted by SIGTERM," ] ||
      fail "after SIGTERM: $(cat term/summary.tsv)"
    for seed in $(tail -n +2 term/summary.tsv | cut -f 1); do
      [ "$(tail -n 1 "term/seed-$seed.txt")" = "Press any key to exit" ] ||
        fail "the output of seed $seed is not whole after SIGTERM"
    done
    left=$(left_in_groups "$groups")
    [ -z "$left" ] || fail "left running after SIGTERM: $left"
    ;;
  second)
    # A second signal ends the batch at once, the programs held stopped so that the
    # first one's stops cannot end them: here every process is killed, there GNU
    # parallel's worker ends the job once its connection is gone (within seconds).
    PARALLEL_SSH=$work/ssh setsid "$runs" -n 4 -j 2 -S : -S veldrim-test -o second 25 50 200 1000000000 \
      >table 2>status &
    pid=$!
    await_progress second 4 || fail "the searches did not start: $(cat status)"
    groups=$(batch_groups "$(batch_of second)" "$pid")
    ps -A -o pid=,pgid=,comm= | awk 'NR == FNR { wanted[$1]; next } ($2 in wanted) && $3 == "veldrim" { print $1 }' \
      <(printf '%s\n' "$groups") - | xargs -r kill -STOP
    kill -INT "$pid"
    sleep 1
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 130 ] || fail "status $status after a second signal: $(cat table status)"
    # Killed with GNU parallel, or by the batch's SIGKILL there, which parallel saw.
    if tail -n +2 second/summary.tsv | cut -f 3 | grep -qvx -e killed -e 'signal SIGKILL'; then
      fail "after a second signal: $(cat second/summary.tsv)"
    fi
    for _ in $(seq 100); do
      left=$(left_in_groups "$groups")
      [ -z "$left" ] && break
      sleep 0.1
    done
    [ -z "$left" ] || fail "left running 10 s after a second signal: $left"
    ;;
  forged)
    # A veldrim on the other side that writes the job's marks itself, each with a
    # command in it: nothing of it is run here (no marker file is made), and each row
    # says that its marks are not its job's.
    mkdir -p hostile alone
    cp "$runs" alone/veldrim-runs
    cat >hostile/veldrim <<SCRIPT
#!/bin/sh
read -r answers
echo "veldrim-runs: start touch $work/made-1; 999999999 1.0" >&2
echo "veldrim-runs: start \\\`touch $work/made-2\\\` 5 1" >&2
echo "veldrim-runs: start \\\$(touch $work/made-3) 5 1" >&2
echo "veldrim-runs: start veldrim-test not-a-number 1.0" >&2
echo "veldrim-runs: start veldrim-test 1 1.0" >&2
echo "veldrim-runs: end 0 \\\$(touch $work/made-4)" >&2
printf 'diss(5,3,9) 0\nit=  1, updts=  0, nmins= 1, Q=  1, bestQ=  1, Q*=  0\n'
sleep 2
SCRIPT
    chmod +x hostile/veldrim
    status=0
    PATH=$work/hostile:$PATH PARALLEL_SSH=$work/ssh ./alone/veldrim-runs --seeds 5,6 -t 0.5 \
      -S veldrim-test -o forged 5 3 9 3 >table 2>status || status=$?
    [ "$status" -eq 1 ] || fail "status $status with forged marks: $(cat table status)"
    if ls "$work"/made-* >/dev/null 2>&1; then fail "a forged mark was run: $(ls "$work"/made-*)"; fi
    [ "$(tail -n +2 forged/summary.tsv | cut -f 3 | cut -c 1-62 | sort -u)" = \
      "failed, marks not its job's: a line 'veldrim-runs: start touch" ] ||
      fail "rows with forged marks: $(cat forged/summary.tsv)"
    grep -qF "veldrim-runs: forged/seed-5.err: a line 'veldrim-runs: start touch" status ||
      fail "no message for the forged marks: $(cat status)"
    ;;
  nowhere)
    # Every login unreachable: nothing ran, and the messages say so (not that the
    # searches ran elsewhere).
    status=0
    PARALLEL_SSH=$work/ssh "$runs" -n 2 -S veldrim-down -o nowhere 25 50 200 1000000000 >table 2>status ||
      status=$?
    [ "$status" -eq 1 ] || fail "status $status with no login reached: $(cat table status)"
    grep -qxF "veldrim-runs: veldrim-down could not be reached" status || fail "$(cat status)"
    grep -qxF "veldrim-runs: no login could be reached: no search ran" status || fail "$(cat status)"
    [ "$(tail -n +2 nowhere/summary.tsv | cut -f 3 | sort | uniq -c | tr -s ' ')" = \
      "$(printf ' 2 not started\n 1 unreachable')" ] || fail "rows: $(cat nowhere/summary.tsv)"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "$case_name: passed"
