#!/usr/bin/env bash
# make bench: builds the program of an earlier commit, to be timed side by side
# with this build. The commit's tree is taken from git (git archive) into
# SOURCE once, then configured in BUILD with the given compiler and the flags of
# make build (Release), and built. Where git or the commit is missing, or the
# build fails, it says so on standard error, leaves no program in BUILD and
# exits with 0: make bench then runs without the comparison and its table says
# that the build before is not available. The build's whole log is in
# BUILD.log.
#
# Usage: bench/build_before.sh COMMIT SOURCE BUILD CXX_COMPILER
set -uo pipefail

commit=${1:?usage: bench/build_before.sh COMMIT SOURCE BUILD CXX_COMPILER}
source=${2:?}
build=${3:?}
compiler=${4:?}
log=$build.log

rm -f "$build/veldrim"
if ! git rev-parse -q --verify "$commit^{commit}" >/dev/null 2>&1; then
  echo "bench: git or its commit $commit is not here: no build before to time against" >&2
  exit 0
fi
mkdir -p "$(dirname "$log")"
: >"$log"
# The tree of a commit never changes: once taken, it is kept.
if [ "$(cat "$source/.commit" 2>/dev/null)" != "$commit" ]; then
  rm -rf "$source"
  mkdir -p "$source"
  if ! git archive "$commit" | tar -x -C "$source" 2>>"$log"; then
    rm -rf "$source"
    echo "bench: taking the tree of $commit from git failed (log: $log)" >&2
    exit 0
  fi
  echo "$commit" >"$source/.commit"
fi
echo "Building veldrim of $commit in $build/ ..."
if ! { cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_COMPILER="$compiler" && cmake --build "$build" --target veldrim; } >>"$log" 2>&1; then
  rm -f "$build/veldrim"
  echo "bench: the build of $commit failed (log: $log)" >&2
fi
exit 0
