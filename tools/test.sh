#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
# Usage: tools/test.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
bash "$root/tools/build.sh" "$build" "$@"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
