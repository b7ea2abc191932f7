#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the program's own
# sources (not the tests and benchmarks), from the compile commands of a
# configured build folder (default build/). Any finding fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# gcc's warning options are unknown to clang: they are not findings.
run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
  -extra-arg=-Wno-unknown-warning-option \
  "$root/(app|dgus|layout|platform|receive|res|send|serial|settings|tools)/" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
if grep -E -A3 '(warning|error): ' "$log"; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: no findings in $(grep -c '^clang-tidy' "$log" || true) source files"
