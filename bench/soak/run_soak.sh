#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The soak on a virtual X display: bash bench/soak/run_soak.sh [seconds]
# (default 600). Needs build/ built; prints every opening and a summary, and
# exits non-zero on a mismatch (1), a hang (3) or a crash.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-600}"
status=0
bash "$root/bench/on_xvfb.sh" "$root/build/bench/soak/soak" "$seconds" || status=$?
if [ "$status" -gt 128 ]; then
  echo "soak: ended by signal $((status - 128)) (crash)" >&2
fi
exit "$status"
