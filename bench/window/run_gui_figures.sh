#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The send path, idle and start-up figures, the GUI ones on a virtual X
# display with Qt's xcb platform: bash bench/window/run_gui_figures.sh
# (needs build/ built; run it on an otherwise idle machine).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench="$root/build/bench"
"$bench/serial/serial_enqueue_bench"
bash "$root/bench/on_xvfb.sh" "$bench/window/startup_bench" 10
bash "$root/bench/on_xvfb.sh" "$bench/window/window_figures_bench" 10 50
