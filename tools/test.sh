#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up, builds (warnings are errors), checks the format of every
# source file, runs clang-tidy over the program's sources, and runs every test
# headless: the whole suite; the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz
# targets for a bounded time each; and the engine, platform and pure-rule
# tests under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" --test
export QT_QPA_PLATFORM=offscreen
status=0
echo "== format check =="
cmake --build "$root/build" --target format-check || status=1
echo "== static analysis (clang-tidy) =="
"$root/tools/tidy.sh" "$root/build" || status=1
echo "== tests =="
ctest --test-dir "$root/build" -j 2 --output-on-failure || status=1
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer, and fuzzing =="
ctest --test-dir "$root/build-asan" -j 2 --output-on-failure || status=1
echo "== tests under ThreadSanitizer =="
ctest --test-dir "$root/build-tsan" -j 2 --output-on-failure || status=1
exit $status
