#!/usr/bin/env bash
# Headless screenshots of the shooter levels as a player sees them: an arena in combat, the
# level end after a real run (the player's rifle on the trigger through the input layer kills
# the level's five gangsters, lined up on the range), the soldier against the robots, and both
# shop pages at three screen shapes.
# Usage: tools/arenas/shots/shots.sh OUT_DIR [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=$1
build=${2:-$root/build}
app="$build/app/afterhours"
data=$(mktemp -d)
mkdir -p "$out"
# Stores the given integer keys in a fresh data folder's preferences (made by a first short run).
prefs() {
  local dir=$1; shift
  "$app" --no-render --scene Menu --frames 2 --data-dir "$dir" >/dev/null
  python3 - "$dir/prefs.sqlite" "$@" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for pair in sys.argv[2:]:
    key, value = pair.split("=")
    db.execute("INSERT INTO prefs(key, kind, value) VALUES(?, 0, ?) ON CONFLICT(key) DO UPDATE SET kind=0, value=excluded.value",
               (key, int(value)))
db.commit()
PY
}

# Combat: level 3 in the car park, the AK47 bought and fired as the first wave closes in.
prefs "$data/combat" Level=3 Map=0 Weapon=5 Weapon2=1
"$app" --headless --scene parking --frames 620 --seed 7 --data-dir "$data/combat" --input-script "$here/fire.json" \
  --screenshot "$out/arena_combat.png" --at-frame 600

# The range: the car park with its first wave standing in a line before the player, who holds
# the trigger; the fifth kill ends level 1 and the panel shows its buttons five seconds later.
python3 - "$build/content/scenes/parking.json" "$build/content/scenes/parking_range.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
objs = scene["objects"]
for o in objs:
    if o.get("name") == "Gangster":
        for c in o["components"]:
            if c["type"] == "GameNpcController":
                c["huntPlayer"] = False
                c.pop("waypointGroup", None)
            if c["type"] == "GameNpcAttack":
                c["damage"] = 0
line = {"name": "RangeSpawner", "position": [0, 0, 0], "components": [
    {"type": "NpcSpawner", "templates": ["Gangster"], "perWave": [5], "spawnInterval": 0.3, "waveManager": "WaveManager"}],
    "children": [{"name": f"P{i}", "position": [0.15 * (i % 2), 0, -4 + 2.5 * i], "rotation": [0, 180, 0]} for i in range(5)]}
objs.append(line)
for o in objs:
    if o.get("name") == "WaveManager":
        o["components"][0]["spawners"] = ["RangeSpawner"]
json.dump(scene, open(sys.argv[2], "w"))
PY
prefs "$data/range" Level=1 Map=0 Weapon=5 Weapon2=1 LevelUnlock=1
"$app" --headless --scene parking_range --frames 1520 --seed 7 --data-dir "$data/range" --input-script "$here/fire.json" \
  --screenshot "$out/level_end.png" --at-frame 1500 > "$out/level_end.log" 2>&1 || true
python3 - "$data/range/prefs.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print("after the range run:", dict(db.execute("SELECT key, value FROM prefs WHERE key IN ('EndLevel','LevelUnlock','GoldLevel','Gold')")))
PY

# The soldier at the player's side against the last police stage, the robots, out from the start.
python3 - "$build/content/scenes/parking.json" "$build/content/scenes/parking_robots.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
for o in scene["objects"]:
    if o.get("name") == "robots":
        o["active"] = True
json.dump(scene, open(sys.argv[2], "w"))
PY
prefs "$data/robots" Level=3 Map=0 Weapon=5 Weapon2=1 Soldier=1
"$app" --headless --scene parking_robots --frames 560 --seed 7 --data-dir "$data/robots" \
  --screenshot "$out/arena_robots.png" --at-frame 540 > /dev/null 2>&1

# The shop's two pages with the gold of a few levels, on a wide, a squarer and a tall screen.
prefs "$data/shop" Gold=6400 Shotgun=1 M1911Ammo=20 Bow=1
"$app" --headless --scene Weapons --frames 12 --data-dir "$data/shop" --screenshot "$out/shop_weapons.png" --at-frame 10
"$app" --headless --scene Weapons2 --frames 12 --data-dir "$data/shop" --screenshot "$out/shop_weapons2.png" --at-frame 10
for shape in 1024x768 720x1280; do
  "$app" --headless --windowed $shape --scene Weapons --frames 12 --data-dir "$data/shop" \
    --screenshot "$out/shop_weapons_$shape.png" --at-frame 10
  "$app" --headless --windowed $shape --scene Weapons2 --frames 12 --data-dir "$data/shop" \
    --screenshot "$out/shop_weapons2_$shape.png" --at-frame 10
done
rm -rf "$data"
