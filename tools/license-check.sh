#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file we wrote (C++, CMake, shell, Python) names its licence in
# its first line, or in its second after a "#!" line:
#   // SPDX-License-Identifier: GPL-3.0-or-later      (C++)
#   # SPDX-License-Identifier: GPL-3.0-or-later       (CMake, shell, Python)
# Fails, naming the files, when one does not. With --add it writes the line
# into the files that lack it instead (run it after adding files).
# Run from anywhere.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tag='SPDX-License-Identifier: GPL-3.0-or-later'

# The sources: the project's folders and the top CMakeLists.txt, never a
# build folder or what the fuzzers keep.
mapfile -t files < <(
  {
    echo CMakeLists.txt
    find app bench cmake dgus files layout line platform plot receive res send serial settings tests tools transfer \
      -path tests/fuzz/corpus -prune -o -type f \
      \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' -o -name 'CMakeLists.txt' \
      -o -name '*.cmake' -o -name '*.sh' -o -name '*.py' \) -print
  } | sort
)

comment_for() {
  case "$1" in
    *.cpp | *.h | *.h.in) echo "// $tag" ;;
    *) echo "# $tag" ;;
  esac
}

# The line where the tag belongs: the first, or the second after "#!".
tag_line_number() {
  if head -c2 "$1" | grep -q '^#!'; then echo 2; else echo 1; fi
}

missing=()
for file in "${files[@]}"; do
  line="$(comment_for "$file")"
  at="$(tag_line_number "$file")"
  [ "$(sed -n "${at}p" "$file")" = "$line" ] && continue
  if [ "${1:-}" = "--add" ]; then
    if [ "$at" = 1 ]; then
      sed -i "1i $line" "$file"
    else
      sed -i "1a $line" "$file"
    fi
  else
    missing+=("$file")
  fi
done
if ((${#missing[@]})); then
  for file in "${missing[@]}"; do
    echo "license-check: no \"$tag\" line at the top of $file" >&2
  done
  echo "license-check: tools/license-check.sh --add writes it" >&2
  exit 1
fi
echo "license-check: ${#files[@]} files name their licence"
