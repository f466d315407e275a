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
trap 'rm -rf "$data"' EXIT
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
# The ending from a real game: the bot plays from the main menu in easy mode on a seed it escapes
# on (about 13 minutes of play, under a minute of wall time: only the last frames are drawn), and
# the picture is of the finished panel once the adverts it brings are closed.
seed=${AH_SHOTS_SEED:-9}
"$app" --headless --scene Main --autoplay --seed "$seed" --data-dir "$data/end" --screenshot "$out/finished.png" \
  --at-end >"$data/end.log" 2>&1 || true
if ! grep -q "autoplay: escaped in" "$data/end.log"; then
  grep "autoplay:" "$data/end.log" | tail -3 >&2
  echo "shots.sh: the bot did not escape on seed $seed (AH_SHOTS_SEED picks another)" >&2
  exit 1
fi
grep -E "autoplay: (escaped in|the panel reads)" "$data/end.log"
