#!/usr/bin/env bash
# A headless screenshot of a level from one of its layout's view anchors (fixtures named *_View).
# Usage: tools/view.sh VIEW OUT.png [LEVEL=mansion] [FRAMES=10] [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
view=$1
out=$2
level=${3:-mansion}
frames=${4:-10}
build=${5:-$root/build}
"$build/tools/ah_levelgen" --layout "$root/content/layouts/$level.json" --out "$build/content" \
  --view "$view" --as "${level}_view" >/dev/null
"$build/app/afterhours" --headless --scene "${level}_view" --frames "$frames" --screenshot "$out"
