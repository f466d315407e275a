#!/usr/bin/env bash
# Builds the game and plays it: a window when a display is there, headless otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh" "$root/build"
exec "$root/build/app/afterhours" "$@"
