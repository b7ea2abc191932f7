#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/stop_program.sh's stop_program: a program that ends on SIGTERM is
# waited for; one that ignores SIGTERM is killed after the grace time, with a
# word on standard error, instead of leaving the script waiting forever.
set -uo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# name | how the program treats SIGTERM | stop_program's status | words on stderr
cases=(
  "ends on SIGTERM|exec sleep 30|0|"
  "ignores SIGTERM|trap '' TERM; exec sleep 30|1|did not end within 1 s of SIGTERM, so it was killed (SIGKILL)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name program expected_status expected_words <<<"$case"
  # A guard far beyond the grace time: a stop that hangs fails here.
  timeout -s KILL 20 bash -c '
    source "$1/tools/stop_program.sh"
    (eval "$2") &
    pid=$!
    echo "$pid" >"$3/pid"
    sleep 0.2
    stop_program "$pid" Stubborn 1
    status=$?
    if kill -0 "$pid" 2>/dev/null; then echo "still running" >"$3/alive"; kill -KILL "$pid"; fi
    exit $status
  ' _ "$source_dir" "$program" "$work" 2>"$work/err"
  status=$?
  # A stop that hung (the guard killed it) leaves its program behind.
  if [ "$status" = 137 ]; then kill -KILL "$(cat "$work/pid")" 2>/dev/null || true; fi
  [ "$status" = "$expected_status" ] || fail "$name: status $status, expected $expected_status"
  [ ! -e "$work/alive" ] || fail "$name: the program was still running after stop_program"
  if [ -n "$expected_words" ]; then
    grep -qF "$expected_words" "$work/err" || fail "$name: stderr lacks '$expected_words': $(cat "$work/err")"
  else
    [ ! -s "$work/err" ] || fail "$name: unexpected stderr: $(cat "$work/err")"
  fi
  rm -f "$work/alive"
done
if ((failures)); then exit 1; fi
echo "stop_program: both cases as expected"
