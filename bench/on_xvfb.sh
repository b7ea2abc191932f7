#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a fresh virtual X display (Xvfb) with Qt's xcb platform,
# and ends the display after it: on_xvfb.sh PROGRAM [ARGS...]. The exit
# status is the command's.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 PROGRAM [ARGS...]" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
virtual_display_pid=
cleanup() {
  if [ -n "$virtual_display_pid" ]; then kill "$virtual_display_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source "$root/tools/virtual_display.sh"
start_virtual_display "$work"
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
