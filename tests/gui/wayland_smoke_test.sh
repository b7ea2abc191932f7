#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window on Wayland: Weston's headless compositor on a socket of its
# own, the device simulator in talker mode as COM1, and the window session
# (qv_wayland_session) on Qt's wayland platform: the window maps, the port
# opens and a line arrives. Exits 77 (skipped) where Weston or Qt's Wayland
# platform is not installed: tools/setup.sh --test installs them.
# Usage: wayland_smoke_test.sh SESSION_PROGRAM DEVSIM_PROGRAM
set -euo pipefail
session="$1"
devsim="$2"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$source_dir/tools/stop_program.sh"
if ! command -v weston >/dev/null; then
  echo "skipped: weston is not installed (tools/setup.sh --test installs it)"
  exit 77
fi
if ! compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so' >/dev/null; then
  echo "skipped: Qt's Wayland platform (qt6-wayland) is not installed"
  exit 77
fi

runtime="$(mktemp -d /tmp/qv-wayland-XXXXXX)"
chmod 700 "$runtime"
weston_pid=
simulator_pid=
cleanup() {
  if [ -n "$simulator_pid" ]; then kill "$simulator_pid" 2>/dev/null || true; fi
  if [ -n "$weston_pid" ]; then stop_program "$weston_pid" weston 5 || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT

socket="qv-smoke-$$"
XDG_RUNTIME_DIR="$runtime" weston --no-config --backend=headless-backend.so \
  --width=1600 --height=1200 --socket="$socket" --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "Weston's headless compositor did not start:"
  cat "$runtime/weston.log"
  exit 1
fi

coproc SIMULATOR { exec "$devsim" talker 2>/dev/null; }
simulator_pid=$SIMULATOR_PID
if ! read -r -t 10 device <&"${SIMULATOR[0]}"; then
  echo "the device simulator did not start"
  exit 1
fi

status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  QUILVANE_PORTS="COM1=$device" \
  timeout -s KILL 120 "$session" >"$runtime/session.out" 2>"$runtime/session.err" || status=$?
cat "$runtime/session.out"
failed=
for expected in 'platform: wayland' 'window mapped: 1' 'port open: 1'; do
  grep -qxF "$expected" "$runtime/session.out" || failed+=" '$expected'"
done
grep -qE '^line: .+' "$runtime/session.out" && ! grep -qx 'line: (none)' "$runtime/session.out" ||
  failed+=" a line from the device"
if [ "$status" -ne 0 ] || [ -n "$failed" ]; then
  echo "the Wayland session failed (status $status), missing:$failed"
  echo "its standard error:"
  cat "$runtime/session.err"
  echo "Weston's log:"
  cat "$runtime/weston.log"
  exit 1
fi
echo "Wayland smoke test: the window mapped on Weston, COM1 opened and a line arrived"
