#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up, builds, and starts Quilvane.
# - No serial device here (QUILVANE_PORTS unset, no USB or ACM adapter): COM1
#   is the device simulator in talker mode for this run.
# - No display here ($DISPLAY and $WAYLAND_DISPLAY unset): the program runs a
#   few seconds on a virtual display (Xvfb), a picture of the display is
#   saved, and the script ends without waiting for anyone.
# Runs as root or as an ordinary user: a user's missing packages are
# installed through sudo, and the build and the program run as the user.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$root/build/app/quilvane"
simulator="$root/build/tools/device_simulator/qv_devsim"

headless=
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
"$root/tools/setup.sh" ${headless:+--virtual-display}

# On-board ttyS ports rarely have anything attached, so only USB and ACM
# adapters count as a device; the ttyS ports follow the simulator from COM2 on.
if [ -z "${QUILVANE_PORTS:-}" ] && ! compgen -G '/dev/ttyUSB*' >/dev/null &&
  ! compgen -G '/dev/ttyACM*' >/dev/null; then
  # The simulator ends by itself when its parent (this script, or the
  # program that replaces it) exits.
  coproc SIMULATOR { exec "$simulator" talker 2>/dev/null; }
  if ! read -r -t 5 device <&"${SIMULATOR[0]}"; then
    echo "run: the device simulator did not start" >&2
    exit 1
  fi
  simulator_out=${SIMULATOR[0]}
  exec {simulator_out}<&-
  export QUILVANE_PORTS="COM1=$device"
  echo "run: no USB or ACM serial device found, so COM1 is the device simulator for this run"
  echo "run: (talker mode on $device: a line every 200 ms once you press 打开串口)"
fi

if [ -z "$headless" ]; then
  exec "$program" "$@"
fi

# No display: a virtual one, the program on it for a few seconds, a picture.
picture="$root/build/quilvane-screen.png"
work="$(mktemp -d)"
virtual_display_pid=
app=
cleanup() {
  if [ -n "$app" ]; then kill -KILL "$app" 2>/dev/null || true; fi
  if [ -n "$virtual_display_pid" ]; then kill "$virtual_display_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source "$root/tools/virtual_display.sh"
source "$root/tools/stop_program.sh"
if ! start_virtual_display "$work"; then
  echo "run: no virtual display" >&2
  exit 1
fi
seconds=4
echo "run: no display here, so Quilvane runs ${seconds} s on a virtual one ($DISPLAY)"
QT_QPA_PLATFORM=xcb "$program" "$@" &
app=$!
sleep "$seconds"
if ! kill -0 "$app" 2>/dev/null; then
  status=0
  wait "$app" || status=$?
  app=
  echo "run: Quilvane ended by itself (status $status) on the virtual display" >&2
  exit 1
fi
save_display_picture "$picture"
stop_program "$app" Quilvane 5 || true
app=
echo "run: a picture of the display: $picture"
echo "run: on a desktop, the same command starts Quilvane in a window: bash tools/run.sh"
echo "run: (or the program itself: $program)"
