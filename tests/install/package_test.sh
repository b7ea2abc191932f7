#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the build folder BUILD with CPack, into the
# folder WORK, and checks it with tools/check_package.sh. Exits 77 (skipped)
# where the package tools are not installed: tools/setup.sh --test installs
# them.
set -euo pipefail
build="$1"
work="$2"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in dpkg-shlibdeps lintian appstreamcli desktop-file-validate man; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/setup.sh --test installs it)"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
bash "$source_dir/tools/check_package.sh" "$(ls "$work"/quilvane_*_amd64.deb)"
