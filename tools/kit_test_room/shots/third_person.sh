#!/usr/bin/env bash
# The kit room seen from behind the player (walk, crouch, lie down and crawl): the room with its
# camera controller switched to third person, written beside the built content.
# Usage: tools/kit_test_room/shots/third_person.sh OUT.png [FRAME=60] [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=$1
frame=${2:-60}
build=${3:-$root/build}
python3 - "$root/content/scenes/demo_kit_room.json" "$build/content/scenes/demo_kit_room_tp.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
def walk(o):
    for c in o.get("components", []):
        if c["type"] == "CameraController":
            c.update(thirdPerson=True, currentDistance=2.6)
    for ch in o.get("children", []):
        walk(ch)
walk(scene["objects"][0])
json.dump(scene, open(sys.argv[2], "w"))
PY
data=$(mktemp -d)
"$build/app/afterhours" --headless --scene demo_kit_room_tp --frames $((frame + 2)) \
  --input-script "$root/tools/kit_test_room/shots/third_person.json" --screenshot "$out" --at-frame "$frame" \
  --data-dir "$data"
rm -rf "$data"
