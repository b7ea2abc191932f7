#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the files, when a C++ source differs from what clang-format
# (the repository's .clang-format) makes of it, or when a source file does
# not name its licence in its first line (tools/license-check.sh). Run from
# anywhere.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(find app bench dgus files layout line platform plot receive res send serial settings tests tools transfer \
  -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "format-check: ${#files[@]} files as clang-format makes them"
"$root/tools/license-check.sh"
