#!/usr/bin/env bash
# Installs what is missing, then configures and builds one build folder.
# Usage: tools/build.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
bash "$root/tools/setup.sh"
# Settings given on the command line are applied to an existing folder too.
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
fi
jobs=$(nproc)
cmake --build "$build" -j "$jobs"
