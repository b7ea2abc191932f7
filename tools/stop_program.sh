# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts that start a program and must end it without hanging.
# stop_program PID NAME [GRACE_SECONDS] sends SIGTERM (which closes
# Quilvane's window as its close button does, saving the settings), waits up
# to GRACE_SECONDS (default 5) for PID to end, and then sends SIGKILL and says
# so on standard error. Returns 0 when the program ended on SIGTERM, 1 when it
# had to be killed. PID must be a child of the calling shell.
stop_program() {
  local pid="$1" name="$2" grace="${3:-5}"
  kill -TERM "$pid" 2>/dev/null || true
  local tenths=$((grace * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run: $name did not end within $grace s of SIGTERM, so it was killed (SIGKILL)" >&2
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
  fi
  wait "$pid" 2>/dev/null || true
  return 0
}
