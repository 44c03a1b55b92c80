#!/usr/bin/env bash
# The README's install of the Python module, on this machine as it stands: a
# virtual environment made from Debian's Python 3 that sees its packages, pip's
# build of python/ into it with no package index, and the README's line run in
# it, from outside the source tree. Prints that line's output.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$work/env"
if ! "$work/env/bin/python3" -m pip install --no-build-isolation --no-index ./python \
  >"$work/pip.log" 2>&1; then
  cat "$work/pip.log"
  echo "check-install: pip could not install python/ (the whole log is above)" >&2
  exit 1
fi
said=$(cd "$work" && "$work/env/bin/python3" -c 'import veldrim; print(veldrim.search(7, 7, 21, 1000, seed=1))')
echo "$said"
first=${said%%$'\n'*}
expected="7 x 7 design with 21 ones, seed 1: Q = 0, Q* = 0, optimal; the bound met after 1 sweep"
if [ "$first" != "$expected" ]; then
  echo "check-install: the installed module printed '$first', not '$expected'" >&2
  exit 1
fi
