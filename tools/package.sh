#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package in build-deb/ and checks it:
#   bash tools/package.sh   ->  build-deb/quilvane_<version>_amd64.deb
# A release build without the tests, compiled with the flags Debian builds its
# own packages with (dpkg-buildflags: hardening, optimisation), put together
# by CPack; then tools/check_package.sh takes the package apart and checks it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh" --package
build="$root/build-deb"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/quilvane_*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
deb="$(ls "$build"/quilvane_*_amd64.deb)"
"$root/tools/check_package.sh" "$deb"
echo "package: $deb"
