#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and runs the receive flood benchmark on a virtual X
# server (Xvfb) with Qt's xcb platform, as a user's desktop would run it:
# every run writes the receive log (QV_FLOOD_LOG=0 leaves it off). Then the
# line-rate run again on a desktop that runs the AT-SPI bus with
# accessibility on and no screen reader, and the floor.
# Usage: bench/receive/flood_bench.sh [text-bytes] [hex-bytes] [paced-seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/setup.sh" --virtual-display >/dev/null
display=":$((90 + RANDOM % 100))"
# -noreset: the root window keeps its properties between the clients.
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
bus=
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export QV_FLOOD_LOG="${QV_FLOOD_LOG:-1}"
bench="$root/build/bench/receive/receive_flood_bench"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench" "${1:-16777216}" "${2:-4194304}" "${3:-60}" "$xvfb"

# A session bus of its own with the AT-SPI bus launcher on it and the
# desktop's accessibility switched on (org.a11y.Status IsEnabled), as GNOME,
# KDE, Xfce and MATE sessions have it with accessibility on: Qt then turns its
# accessibility on; no screen reader runs. (The AT_SPI_BUS name on the root
# window alone does not: Qt 6.4 misses the change it makes.)
exec 3< <(dbus-daemon --session --nofork --print-address=1 2>/dev/null)
bus=$!
read -r address <&3
DBUS_SESSION_BUS_ADDRESS="$address" /usr/libexec/at-spi-bus-launcher --launch-immediately \
  >/dev/null 2>&1 &
launcher=$!
trap 'kill $xvfb ${bus:-} ${launcher:-} 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  DBUS_SESSION_BUS_ADDRESS="$address" dbus-send --session --print-reply --dest=org.a11y.Bus \
    /org/a11y/bus org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
    string:IsEnabled variant:boolean:true >/dev/null 2>&1 && break
  sleep 0.1
done
echo "again at the line rate on a desktop with accessibility on (the AT-SPI bus) and no screen reader"
DISPLAY="$display" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="$address" \
  "$bench" 0 0 "${3:-60}" "$xvfb"
kill "$launcher" "$bus" 2>/dev/null || true
launcher=
bus=

# The floor: what repainting an area of that size every frame costs at all.
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$root/build/bench/receive/receive_paint_floor_bench" 10
