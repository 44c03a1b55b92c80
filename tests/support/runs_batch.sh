# shellcheck shell=bash
# Shared by the shell tests of veldrim-runs; sourced, not run.

# Ctrl-C to a batch that runs in the background: once COUNT of the outputs in
# DIR hold a progress line (at most 15 s), one SIGINT to the batch PID, then its
# end awaited. Leaves the batch's exit status in `status`.
# shellcheck disable=SC2034  # status is read by the caller
interrupt_once_started() {
  local pid=$1 dir=$2 count=$3
  for _ in $(seq 150); do
    [ "$(grep -l '^it=' "$dir"/seed-*.txt 2>/dev/null | wc -l)" -eq "$count" ] && break
    sleep 0.1
  done
  kill -INT "$pid"
  status=0
  wait "$pid" || status=$?
}
