#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the checks in .clang-tidy over the program's own
# sources (not the tests and benchmarks), from the compile commands of a
# configured build folder (default build/). Any finding fails the run, and so
# does a run that checked nothing (no compile database, no source matched) or
# that did not finish (clang-tidy could not parse a file, or did not run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "clang-tidy: no $build/compile_commands.json: configure the build folder first" >&2
  exit 1
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# gcc's warning options are unknown to clang: they are not findings.
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
  -extra-arg=-Wno-unknown-warning-option \
  "$root/(app|dgus|files|layout|line|platform|plot|receive|res|send|serial|settings|tools|transfer)/" >"$log" 2>&1 ||
  status=$?
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
checked="$(grep -c '^clang-tidy' "$log" || true)"
if grep -E -A3 '(warning|error): ' "$log"; then
  echo "clang-tidy: findings above" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "clang-tidy: the run failed (exit status $status)" >&2
  exit 1
fi
if [ "$checked" -eq 0 ]; then
  cat "$log" >&2
  echo "clang-tidy: no source file was checked" >&2
  exit 1
fi
echo "clang-tidy: no findings in $checked source files"
