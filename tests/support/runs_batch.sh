# shellcheck shell=bash
# Shared by the shell tests of veldrim-runs; sourced, not run.

# Waits until COUNT of the outputs in DIR hold a progress line (at most 15 s);
# fails (status 1) when they do not.
await_progress() {
  local dir=$1 count=$2
  for _ in $(seq 150); do
    [ "$(grep -l '^it=' "$dir"/seed-*.txt 2>/dev/null | wc -l)" -ge "$count" ] && return 0
    sleep 0.1
  done
  return 1
}

# Ctrl-C to a batch that runs in the background: once COUNT of the outputs in
# DIR hold a progress line, one SIGINT to the batch PID, then its end awaited.
# Leaves the batch's exit status in `status`.
# shellcheck disable=SC2034  # status is read by the caller
interrupt_once_started() {
  local pid=$1 dir=$2 count=$3
  await_progress "$dir" "$count" || true
  kill -INT "$pid"
  status=0
  wait "$pid" || status=$?
}

# The number of the batch whose jobs marked their start in DIR.
batch_of() {
  sed -n 's/^veldrim-runs: start \([0-9]*\) .*/\1/p' "$1"/seed-*.err 2>/dev/null | head -n 1
}

# The process groups of a running batch, one a line: the groups given, and the
# group of every process whose words hold "veldrim-runs-job BATCH " (GNU
# parallel and each job, on this machine and, through a loopback login, on the
# other side too).
batch_groups() {
  local batch=$1
  shift
  {
    printf '%s\n' "$@"
    ps -A -ww -o pgid=,args= | awk -v b="$batch" 'index($0, "veldrim-runs-job " b " ") { print $1 }'
  } | sort -u
}

# The processes still in any of the process groups GROUPS (one a line), as ps
# lists them; nothing when none is left.
left_in_groups() {
  ps -A -o pgid=,pid=,args= | awk 'NR == FNR { wanted[$1]; next } ($1 in wanted)' <(printf '%s\n' "$1") -
}
