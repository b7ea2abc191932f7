#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build needs (only what is missing), then configures
# build/ and builds the program and the device simulator there, incrementally.
# Usage: tools/setup.sh [--test | --virtual-display | --package]
#   --test: everything in build/ (tests and benchmarks too), warnings are
#           errors there, and two more builds are made:
#           build-tsan/ (gcc, ThreadSanitizer, no GUI: the engine, platform and
#           pure-rule tests) and build-asan/ (clang, AddressSanitizer and
#           UndefinedBehaviorSanitizer, every test including the GUI ones, and
#           the libFuzzer targets).
#           It also installs what the package test takes apart and checks
#           the Debian package with.
#           It also installs ser2net, the serial server the remote-port tests
#           start on 127.0.0.1, and lrzsz, the far side of the file
#           transfer tests.
#           And Weston with Qt's Wayland platform, for the smoke test that
#           runs the window on Weston's headless compositor.
#   --virtual-display: also what runs the program where no display is: Xvfb,
#           and xwd with netpbm to save a picture of the display as PNG; and
#           xprop with a D-Bus daemon, with which the flood benchmark plays a
#           desktop's accessibility bus.
#   --package: installs what tools/package.sh needs and builds nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  cmake g++ make
  qt6-base-dev qt6-translations-l10n   # Qt 6 Widgets and Qt's own Chinese texts
  qt6-qpa-plugins                      # Qt's X11 (xcb) platform: the window on a desktop
  libgtest-dev                         # GoogleTest
  fonts-wqy-microhei                   # a CJK font: the window's texts are Chinese
)
package_tools=(
  dpkg-dev                             # dpkg-shlibdeps: the package's dependencies
  lintian appstream desktop-file-utils # the checks of the package and its metadata
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    clang-format                       # the format check
    clang-tidy                         # the static analysis (tools/tidy.sh)
    clang-14 libclang-rt-14-dev        # the sanitizer and fuzzing build (libFuzzer)
    ser2net                            # a serial server on 127.0.0.1 for the remote-port tests
    lrzsz                              # sx/rx/sb/rb: the far side of the XMODEM and YMODEM tests
    dbus-daemon                        # dbus-run-session: a session bus for the AT-SPI status test
    weston qt6-wayland                 # the Wayland smoke test: Weston's headless compositor, Qt's wayland platform
    "${package_tools[@]}"
  )
fi
if [ "${1:-}" = "--package" ]; then
  packages+=("${package_tools[@]}")
fi
if [ "${1:-}" = "--virtual-display" ]; then
  packages+=(xvfb x11-apps netpbm x11-utils dbus-daemon at-spi2-core)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  # An ordinary user installs through sudo; sudo drops the environment, so
  # the frontend goes through env.
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: installing packages needs root, and sudo is not installed: run this as root" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

if [ "${1:-}" = "--package" ]; then exit 0; fi

jobs="$(nproc)"
# The test build treats warnings as errors; a plain run keeps what the build
# folder was configured with, so switching between the two rebuilds nothing.
werror=()
if [ "${1:-}" = "--test" ]; then werror=(-DQV_WERROR=ON); fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
if [ "${1:-}" != "--test" ]; then
  # Only what the first window needs: the test suites and benchmarks are most
  # of the build, and the test command builds them in this same folder.
  cmake --build "$root/build" -j "$jobs" --target quilvane qv_devsim
  exit 0
fi
cmake --build "$root/build" -j "$jobs"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_WITH_GUI=OFF -DQV_SANITIZE=thread -DQV_WERROR=ON >/dev/null
cmake --build "$root/build-tsan" -j "$jobs"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-asan" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=address,undefined -DQV_FUZZ=ON \
  -DQV_WERROR=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
