#!/usr/bin/env bash
# Builds the program and runs the receive flood benchmark on a virtual X
# server (Xvfb) with Qt's xcb platform, as a user's desktop would run it:
# every run writes the receive log (QV_FLOOD_LOG=0 leaves it off). Then the
# line-rate run again on a desktop that runs the AT-SPI bus with no screen
# reader (Qt turns its accessibility on when the root window names the bus),
# and the floor.
# Usage: bench/receive/flood_bench.sh [text-bytes] [hex-bytes] [paced-seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/setup.sh" --virtual-display >/dev/null
display=":$((90 + RANDOM % 100))"
# -noreset: the root window keeps its properties between the clients.
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
bus=
trap 'kill $xvfb ${bus:-} 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export QV_FLOOD_LOG="${QV_FLOOD_LOG:-1}"
bench="$root/build/bench/receive/receive_flood_bench"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench" "${1:-16777216}" "${2:-4194304}" "${3:-60}" "$xvfb"

# A bus of its own, as the session bus and named on the root window as the
# accessibility bus, as a desktop's session has them; no screen reader.
exec 3< <(dbus-daemon --session --nofork --print-address=1 2>/dev/null)
bus=$!
read -r address <&3
xprop -display "$display" -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address"
echo "again at the line rate with the AT-SPI bus named on the root window"
DISPLAY="$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="$address" \
  "$bench" 0 0 "${3:-60}" "$xvfb"
xprop -display "$display" -root -remove AT_SPI_BUS
kill "$bus" 2>/dev/null || true
bus=

# The floor: what repainting an area of that size every frame costs at all.
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$root/build/bench/receive/receive_paint_floor_bench" 10
