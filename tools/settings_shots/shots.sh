#!/usr/bin/env bash
# Headless screenshots of the settings screen (English, Russian, Chinese), the controls page in
# Russian, the school's pause page in Russian on a wide and a tall screen, and a caption in play
# (the monster's steps in the story room). Usage: tools/settings_shots/shots.sh OUT_DIR [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
build=${2:-$root/build}
app="$build/app/afterhours"
data=$(mktemp -d)
mkdir -p "$out"

# The settings button sits at the foot of Main.
for lang in en ru zh_CN; do
  "$app" --headless --scene Main --frames 22 --language "$lang" --data-dir "$data/$lang" \
    --input-script "$here/open_settings.json" --screenshot "$out/settings_$lang.png" --at-frame 20
done
"$app" --headless --scene Main --frames 30 --language ru --data-dir "$data/controls" \
  --input-script "$here/open_controls.json" --screenshot "$out/controls_ru.png" --at-frame 28

# Later level starts go straight into play: no start panels.
"$app" --no-render --scene mansion --frames 3 --data-dir "$data/run" >/dev/null
"$app" --headless --scene mansion --frames 52 --language ru --data-dir "$data/run" \
  --input-script "$here/pause.json" --screenshot "$out/pause_ru.png" --at-frame 50
"$app" --headless --windowed 720x1280 --scene mansion --frames 52 --language ru --data-dir "$data/run" \
  --input-script "$here/pause.json" --screenshot "$out/pause_ru_tall.png" --at-frame 50
"$app" --headless --scene demo_story --frames 402 --data-dir "$data/run" --screenshot "$out/caption.png" --at-frame 400
rm -rf "$data"
