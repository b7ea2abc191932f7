#!/usr/bin/env bash
# Builds the program and runs the receive flood benchmark on a virtual X
# server (Xvfb) with Qt's xcb platform, as a user's desktop would run it.
# Usage: bench/receive/flood_bench.sh [text-bytes] [hex-bytes] [paced-seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/setup.sh" --virtual-display >/dev/null
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$root/build/bench/receive/receive_flood_bench" \
  "${1:-16777216}" "${2:-4194304}" "${3:-60}" "$xvfb"
# The floor: what repainting an area of that size every frame costs at all.
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$root/build/bench/receive/receive_paint_floor_bench" 10
