#!/usr/bin/env bash
# Sets everything up, builds, and starts Quilvane.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
exec "$root/build/app/quilvane" "$@"
