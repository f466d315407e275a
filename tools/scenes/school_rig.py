#!/usr/bin/env python3
"""Writes content/prefabs/SchoolRig.json: the kit's player rig with the game's player on it.

The school places it (and the PlayerInterface prefab it links to) from its layout and adds its
own links there: the monster's reset places, the mover's hiding places, the camera's reach.
Names follow the level's contract: PlayerRoot / Player (+ PlayerSensor) / FPSMainCamera /
"Main Camera" (+ HandAnchor, the hand that holds one item and nothing else).

Run from the repository root after the kit rig or the player's links change:
python3 tools/scenes/school_rig.py
"""
import copy
import importlib.util
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
PREFABS = ROOT / "content" / "prefabs"

spec = importlib.util.spec_from_file_location("player_room", ROOT / "tools" / "player_room" / "make.py")
player_room = importlib.util.module_from_spec(spec)
spec.loader.exec_module(player_room)


def child(obj, name):
    return next(c for c in obj["children"] if c["name"] == name)


def rig():
    r = copy.deepcopy(json.loads((PREFABS / "FpsRig.json").read_text()))
    r["name"] = "PlayerRoot"
    r["// "] = "Written by tools/scenes/school_rig.py from the kit's FpsRig: the game's player on the kit rig."
    player = child(r, "Player")
    comps = [c for c in player["components"] if c["type"] != "AudioSource"]
    # FPSPlayer takes its three sources in order: other sounds, hit marker, other sounds 2.
    comps += [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0} for _ in range(3)]
    comps.append(dict(player_room.PLAYER, nullobj="../FPSMainCamera/Main Camera/HandAnchor",
                      posdropobj="NoiseMarker"))
    player["components"] = comps
    # The kid's hint zone answers this sensor only, never the capsule's own tag.
    player["children"].append({"name": "PlayerSensor", "tag": "Player1", "layer": 8, "components": [
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.4, "center": [0, 1, 0]},
        {"type": "RigidBody", "isKinematic": True, "useGravity": False}]})

    camera = child(r, "FpsCamera")
    camera["name"] = "FPSMainCamera"
    for comp in camera["components"]:
        if comp["type"] == "KitMenu":
            comp["pauseWhileShown"] = False  # the game's player freezes the game itself
    main = child(camera, "Main Camera")
    main["children"].append({"name": "HandAnchor", "position": [0.22, -0.22, 0.45]})
    weapons = child(main, "Weapons")
    for comp in weapons["components"]:
        if comp["type"] == "WeaponEffects":
            comp["type"] = "GameWeaponEffects"  # hits on the apparition and the kid feed the hit bar
    return r


def main():
    (PREFABS / "SchoolRig.json").write_text(json.dumps(rig(), ensure_ascii=False, indent=1) + "\n")


if __name__ == "__main__":
    main()
