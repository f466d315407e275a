#!/usr/bin/env bash
# Headless screenshots of the school as a player sees it: the start panel (English, Chinese),
# a dark corridor in the torch, a wall close up, a locker from inside, the teacher's capture and
# the finished panel. Usage: tools/school_shots/shots.sh OUT_DIR [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
build=${2:-$root/build}
app="$build/app/afterhours"
layout="$root/content/layouts/mansion.json"
data=$(mktemp -d)
mkdir -p "$out"
view() { "$build/tools/ah_levelgen" --layout "$layout" --out "$build/content" --view "$1" --as "$2" >/dev/null; }

# The first level start of a run opens on the classroom television, its start button held over
# the play button; the start panel's clicks (start.json: "choose skin", then the first skin) lead
# to the mode panel.
"$app" --headless --scene mansion --frames 242 --data-dir "$data/intro" --screenshot "$out/intro.png" --at-frame 240
"$app" --headless --scene mansion --frames 30 --data-dir "$data/en" --input-script "$here/start.json" --screenshot "$out/start_en.png" --at-frame 28
"$app" --headless --scene mansion --frames 30 --data-dir "$data/zh" --language zh_CN --input-script "$here/start.json" --screenshot "$out/start_zh.png" --at-frame 28

# Later starts go straight into the level.
"$app" --no-render --scene mansion --frames 3 --data-dir "$data/run" >/dev/null
view DarkCorridor_View mansion_corridor
"$app" --headless --scene mansion_corridor --frames 130 --data-dir "$data/run" --screenshot "$out/corridor.png" --at-frame 120
# Walked up against the corridor's wall (wall.json): the torch still lights what is in front of
# the player's face.
view WallCloseUp_View mansion_wall
"$app" --headless --scene mansion_wall --frames 130 --data-dir "$data/run" --input-script "$here/wall.json" --screenshot "$out/wall.png" --at-frame 120
view Locker1_View mansion_locker
"$app" --headless --scene mansion_locker --frames 160 --data-dir "$data/run" --input-script "$here/hide.json" --screenshot "$out/locker.png" --at-frame 150
view GymCapture_View mansion_capture
"$app" --headless --scene mansion_capture --frames 330 --data-dir "$data/run" --screenshot "$out/jumpscare.png" --at-frame 320
# The ending, a scripted shortcut: the ball is moved from the roof to the porch in front of the
# player; finish.json takes it (the use key) and walks onto the yard's dirt, where the level's own
# rule shows the panel. Its time is that of this short run, a couple of seconds.
view Porch_View mansion_finish
python3 - "$build/content/scenes/mansion_finish.json" <<'PY'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
def pull(o):
    for i, c in enumerate(o.get("children", [])):
        if c.get("name") == "SoccerBall":
            return o["children"].pop(i)
        found = pull(c)
        if found:
            return found
ball = next(b for b in (pull(o) for o in scene["objects"]) if b)
ball["position"] = [0, 1.6, 113.4]
scene["objects"].append(ball)
json.dump(scene, open(path, "w"))
PY
"$app" --headless --scene mansion_finish --frames 470 --data-dir "$data/run" --input-script "$here/finish.json" --screenshot "$out/finished.png" --at-frame 460
rm -rf "$data"
