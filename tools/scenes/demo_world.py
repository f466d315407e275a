#!/usr/bin/env python3
"""Writes content/scenes/demo_world.json: the house's objects on one floor with the player's rig.

A toilet door locked with key 2 (the key lies on a table), a corridor locker, a vent cover held by
four screws (the screwdriver on a second table), a storeroom door guarded by a keypad (code 2580),
and a soldier whose body is a rag doll carrying a pistol. The player mover's places 8 to 12 stand
in front of each station, for bots and tests.

Run from the repository root: python3 tools/scenes/demo_world.py
"""
import json

M = "MeshRenderer"


def box(name, pos, scale, material, collider=True, **extra):
    comps = [{"type": M, "mesh": "primitive:box", "materials": [material]}]
    if collider:
        comps.append({"type": "BoxCollider"})
    o = {"name": name, "position": pos, "scale": scale, "components": comps}
    o.update(extra)
    return o


def visual(name, pos, scale, material, **extra):
    return box(name, pos, scale, material, collider=False, **extra)


def rig():
    player = {
        "type": "FPSPlayer",
        "levelLoadFadeObj": "Templates/Fader", "nullobj": "Spawn/Player/Hand",
        "buttondrop": "Hud/Drop", "buttonhidden": "Hud/Leave", "walkbutton": "Hud/Walk",
        "buttoncrouch": "Hud/Crouch", "posdropobj": "DropMarker",
        "healthGuiObj": "Templates/Health", "hungerGuiObj": "Templates/Hunger",
        "thirstGuiObj": "Templates/Thirst", "CrosshairGuiObj": "Templates/Crosshair",
        "hitmarkerGuiObj": "Templates/Hitmarker", "showHelpText": False,
        "lifebar": "Hud/LifeBar", "lose": "Hud/Lose", "textinit": "Hud/Intro", "textaimobj": "Hud/Hint",
        "painLittle": "sounds/pain_small.wav", "painBig": "sounds/pain_big.wav",
        "painDrown": "sounds/breathing.wav", "gasp": "sounds/heartbeat.wav",
        "die": "sounds/wood_break.wav", "dieDrown": "sounds/land_water.wav",
        "hitMarker": "sounds/metal_hit.wav",
        "enterBulletTimeFx": "sounds/thunder.wav", "exitBulletTimeFx": "sounds/tv_static.wav",
        "aimingReticle": "textures/reticle_aim.png", "aimingReticle2": "textures/reticle_dot.png",
        "pickupReticle": "textures/reticle_hand.png", "swapReticle": "textures/reticle_swap.png",
        "noPickupReticle": "textures/reticle_no.png", "move": "textures/grass.png",
        "stop": "textures/dirt.png", "hitmarkerReticle": "textures/reticle_hit.png",
        "crosshairSize": 0.03,
    }
    pistol = {"name": "M1911", "layer": 8, "components": [
        {"type": "Weapon", "kind": "hitscan", "displayName": "M1911", "owned": True, "damage": 25,
         "ammo": 56, "magazineSize": 7, "bulletsInMagazine": 7, "fireRate": 0.18, "reloadTime": 1.4,
         "spreadDegrees": 0, "aimSpreadDegrees": 0, "zoomFov": 50,
         "fireSound": "sounds/pistol_shot.wav", "reloadSound": "sounds/reload_mag.wav",
         "emptySound": "sounds/dry_fire.wav", "aimOffset": [-0.25, 0.09, -0.05]},
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0}],
        "children": [
            visual("Slide", [0, 0.03, 0.06], [0.035, 0.035, 0.2], "kit_gunmetal", layer=8),
            visual("Grip", [0, -0.05, -0.02], [0.032, 0.1, 0.045], "kit_grip", layer=8)]}
    places = ["Places/P%d" % i for i in range(1, 16)]
    return [
        {"name": "touch kit", "components": [{"type": "VirtualButtons"}]},
        {"name": "Touch", "components": [{"type": "TouchManager"}]},
        {"name": "Spawn", "children": [
            {"name": "Player", "tag": "Player", "layer": 8, "components": [
                {"type": "CharacterMover", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": "InputController"},
                {"type": "Walker", "crouchedStateObj": "Spawn/Player/Crouched",
                 "standingStateObj": "Spawn/Player/Standing"},
                {"type": "AimingController"},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
                player],
             "children": [{"name": "Crouched", "active": False}, {"name": "Standing"},
                          {"name": "Hand", "position": [0.25, 1.3, 0.45]}]}]},
        {"name": "FpsCamera", "position": [0, 1.6, 0], "components": [
            {"type": "MouseLook", "playerBody": "Spawn/Player"}, {"type": "KitMenu", "enabled": False, "pauseWhileShown": True},
            {"type": "PlayerMover", "positions": places}],
         "children": [
             {"name": "Main Camera", "tag": "MainCamera", "components": [
                 {"type": "Camera", "fieldOfView": 65, "nearClipPlane": 0.03, "farClipPlane": 60,
                  "clearFlags": "SolidColor", "backgroundColor": [0.01, 0.012, 0.02, 1]},
                 {"type": "AudioListener"},
                 {"type": "CameraController", "playerObj": "Spawn/Player",
                  "weaponObj": "FpsCamera/Main Camera/Weapons"}],
              "children": [
                  {"name": "Weapons", "components": [
                      {"type": "WeaponInventory", "weaponOrder": ["./Pivot/WeaponHand/M1911"]},
                      {"type": "WeaponEffects", "fleshImpacts": ["sounds/bullet_impact.wav"]}],
                   "children": [{"name": "Pivot", "components": [{"type": "WeaponPivot"}],
                                 "children": [{"name": "WeaponHand", "position": [0.22, -0.2, 0.42], "children": [pistol]}]}]},
                  {"name": "Torch", "position": [0.2, -0.2, 0.1], "components": [
                      {"type": "Light", "lightType": "Spot", "color": [1.0, 0.94, 0.82, 1],
                       "intensity": 6, "range": 16, "spotAngle": 50}]}]}]},
        {"name": "Templates", "children": [
            {"name": "Health", "active": False, "components": [
                {"type": "OverlayText", "pixelOffset": [24, 40]}, {"type": "VitalLabel"}]},
            {"name": "Hunger", "active": False, "components": [{"type": "OverlayText"}, {"type": "VitalLabel"}]},
            {"name": "Thirst", "active": False, "components": [{"type": "OverlayText"}, {"type": "VitalLabel"}]},
            {"name": "Crosshair", "active": False, "position": [0.5, 0.5, 1], "components": [{"type": "OverlayImage"}]},
            {"name": "Hitmarker", "active": False, "position": [0.5, 0.5, 2], "components": [{"type": "OverlayImage"}]},
            {"name": "Fader", "active": False, "position": [0, 0, -100],
             "components": [{"type": "FadingLevelLoader"}]},
            {"name": "PistolPickup", "active": False, "tag": "Usable", "components": [
                {"type": "BoxCollider", "size": [0.05, 0.14, 0.22]},
                {"type": "RigidBody", "mass": 1},
                {"type": "WeaponPickup", "weaponNumber": 0, "ammo": 14}],
             "children": [visual("Slide", [0, 0.03, 0.02], [0.035, 0.035, 0.2], "kit_gunmetal"),
                          visual("Grip", [0, -0.04, -0.05], [0.032, 0.1, 0.045], "kit_grip")]},
            {"name": "MonsterCorpse", "active": False}]},
        {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
            {"name": "LifeBar", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                 "anchoredPosition": [24, 76], "sizeDelta": [220, 10]},
                {"type": "Image", "imageType": "Filled", "color": [0.75, 0.12, 0.1, 0.9]}]},
            {"name": "Hint", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -90], "sizeDelta": [900, 40]},
                {"type": "Text", "fontSize": 24, "alignment": "MiddleCenter", "color": [0.9, 0.9, 0.85, 1]}]},
            {"name": "Lose", "active": False}, {"name": "Intro", "active": False},
            {"name": "Drop", "active": False}, {"name": "Leave", "active": False},
            {"name": "Walk"}, {"name": "Crouch"}]},
        {"name": "DropMarker"},
        {"name": "MenuPause", "active": False},
    ]


def room():
    walls = [
        box("Floor", [0, -0.25, 3], [16, 0.5, 16], "classroom_floor"),
        box("Ceiling", [0, 3.05, 3], [16, 0.1, 16], "classroom_ceiling"),
        box("WallWest", [-8.05, 1.5, 3], [0.1, 3, 16], "classroom_wall"),
        box("WallEast", [8.05, 1.5, 3], [0.1, 3, 16], "classroom_wall"),
        box("WallSouth", [0, 1.5, -5.05], [16, 3, 0.1], "classroom_wall"),
        box("WallNorth", [0, 1.5, 11.05], [16, 3, 0.1], "classroom_wall"),
        # The wall of the two doors (gaps at x -3.6..-2.4 and 2.4..3.6).
        box("DoorWallWest", [-5.8, 1.5, 6], [4.4, 3, 0.2], "classroom_wall"),
        box("DoorWallMiddle", [0, 1.5, 6], [4.8, 3, 0.2], "classroom_wall"),
        box("DoorWallEast", [5.8, 1.5, 6], [4.4, 3, 0.2], "classroom_wall"),
        box("DoorHeadWest", [-3, 2.6, 6], [1.2, 0.8, 0.2], "classroom_wall"),
        box("DoorHeadEast", [3, 2.6, 6], [1.2, 0.8, 0.2], "classroom_wall"),
    ]
    walls[0]["components"].append({"type": "NavMeshGeometry", "size": [1, 1, 1]})
    lights = [
        {"name": "Lamp", "position": [0, 2.8, 1], "components": [
            {"type": "Light", "color": [0.8, 0.85, 1.0, 1], "intensity": 3.0, "range": 14}]},
        {"name": "LampBack", "position": [0, 2.8, 9], "components": [
            {"type": "Light", "color": [0.9, 0.8, 0.7, 1], "intensity": 2.5, "range": 12}]},
    ]
    return walls + lights


def door(name, x, keynumber, locked):
    return {"name": name, "tag": "Door", "position": [x, 0, 6], "components": [
        {"type": "Animation", "clips": ["doors/classroom/Door_open", "doors/classroom/Door_locked"],
         "playAutomatically": False},
        {"type": "DoorScript", "keynumber": keynumber, "keySystem": {"enabled": locked},
         "ammoPickupReticle": "textures/reticle_hand.png", "ammoPickupReticle2": "textures/reticle_no.png",
         "doorSounds": {"open": "sounds/door_creak.wav", "close": "sounds/door_close.wav",
                        "closed": "sounds/door_rattle.wav", "unlock": "sounds/unlock_click.wav"}},
        # The key-check box (on only for a tenth after a use) reaches the hand of a player
        # within arm's length; the sphere is what characters walk into.
        {"type": "BoxCollider", "isTrigger": True, "enabled": False, "center": [0, 1.25, 0],
         "size": [3, 2.5, 5]},
        {"type": "SphereCollider", "isTrigger": True, "center": [0, 1, 0], "radius": 1.0},
        {"type": "NavMeshGeometry", "kind": "doorway", "center": [0, 1, 0], "size": [1.2, 2, 0.6]}],
        "children": [
            {"name": "Hinge", "position": [-0.6, 0, 0], "components": [
                {"type": "RigidBody", "isKinematic": True, "useGravity": False}],
             "children": [
                 {"name": "Leaf", "tag": "Usable", "position": [0.6, 1.03, 0], "scale": [1.18, 2.06, 0.05],
                  "components": [{"type": M, "mesh": "primitive:box", "materials": ["door_wood"]},
                                 {"type": "BoxCollider"}]},
                 visual("Handle", [1.05, 1.0, -0.05], [0.12, 0.03, 0.06], "steel")]}]}


def table(name, x, z):
    return box(name, [x, 0.37, z], [0.9, 0.74, 0.6], "desk_wood")


def item(name, pos, scale, material, **fields):
    pickup = {"type": "AmmoPickup", "key": True, "fullSound": "sounds/key_drop.wav",
              "ammoPickupReticle": "textures/reticle_hand.png", "FPSMainCamera": "FpsCamera"}
    pickup.update(fields)
    return {"name": name, "tag": "Usable", "position": pos, "components": [
        {"type": "BoxCollider", "size": scale}, {"type": "RigidBody", "mass": 0.2}, pickup],
        "children": [visual("Mesh", [0, 0, 0], scale, material)]}


def locker():
    return {"name": "Locker_1", "position": [-6.5, 0, 5.5], "children": [
        box("SideLeft", [-0.45, 1.0, 0], [0.05, 2.0, 0.8], "kit_metal"),
        box("SideRight", [0.45, 1.0, 0], [0.05, 2.0, 0.8], "kit_metal"),
        box("Top", [0, 2.02, 0], [0.95, 0.05, 0.8], "kit_metal"),
        {"name": "Locker1_Hide", "tag": "Usable", "position": [0, 1.05, 0], "components": [
            {"type": "BoxCollider", "center": [0, -0.1, -0.35], "size": [0.85, 1.8, 0.05]},
            {"type": "AmmoPickup", "locker1": True, "FPSMainCamera": "FpsCamera",
             "loockscript1": "Locker_1/Locker1_DoorFX",
             "locker1door": "Locker_1/Locker1_DoorFX/Locker1_DoorShut",
             "locker1door2": "Locker_1/Locker1_DoorFX/Locker1_DoorOpen"}]},
        {"name": "Locker1_DoorFX", "position": [0, 0, -0.4], "components": [
            {"type": "DoorScript", "locker": True, "lockerobj": "Locker_1/Locker1_DoorFX/Locker1_DoorOpen",
             "doorSounds": {"open": "sounds/door_creak.wav", "closed": "sounds/locker_shut.wav"}}],
         "children": [
             visual("Locker1_DoorShut", [0, 1.0, 0], [0.9, 1.95, 0.03], "kit_metal", active=False),
             visual("Locker1_DoorOpen", [-0.45, 1.0, -0.42], [0.03, 1.95, 0.9], "kit_metal")]}]}


def vent():
    objs = [{"name": "VentCover", "position": [-7.95, 0.55, 2], "components": [
        {"type": M, "mesh": "primitive:box", "materials": ["kit_metal"]},
        {"type": "BoxCollider"}, {"type": "RigidBody", "isKinematic": True, "mass": 2}],
        "scale": [0.04, 0.5, 0.7]},
        {"name": "NoiseTarget_Toilets", "position": [-6, 0, 2]}]
    for i, (y, z) in enumerate([(0.35, 1.7), (0.75, 1.7), (0.35, 2.3), (0.75, 2.3)], 1):
        objs.append({"name": "Screw_%d" % i, "tag": "Usable", "position": [-7.9, y, z], "components": [
            {"type": "BoxCollider", "size": [0.06, 0.05, 0.05]},
            {"type": "RigidBody", "isKinematic": True, "mass": 0.02},
            {"type": "Ammo2pickup", "screw1": True, "tap1": "VentCover",
             "targettap1": "NoiseTarget_Toilets", "fullSound": "sounds/screw_drop.wav",
             "ammoPickupReticle": "textures/reticle_hand.png"}],
            "children": [visual("Head", [0, 0, 0], [0.03, 0.03, 0.03], "steel")]})
    return objs


RIGHT_CODE = "sounds/code_right.wav"
WRONG_CODE = "sounds/code_wrong.wav"


def keypad():
    keys = []
    labels = [("1", 0, 1), ("2", 0, 2), ("3", 0, 3), ("4", 1, 1), ("5", 1, 2), ("6", 1, 3),
              ("7", 2, 1), ("8", 2, 2), ("9", 2, 3), ("B", 3, 1), ("0", 3, 2), ("C", 3, 3)]
    for text, row, col in labels:
        kind = {"B": 1, "C": 2}.get(text, 0)
        value = int(text) if kind == 0 else 0
        keys.append({"name": "Key" + text, "position": [(col - 2) * 0.065, 0.06 - row * 0.055, -0.03],
                     "components": [
                         {"type": M, "mesh": "primitive:box", "materials": ["kit_black"]},
                         {"type": "BoxCollider"},
                         {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
                         {"type": "KeypadButton", "buttonType": kind, "buttonValue": value,
                          "numPadInteractObj": "Keypad", "numPadTextMesh": "Keypad/Display",
                          "pressNumButtonSound": "sounds/keypad_press.wav",
                          "rightCodeSound": RIGHT_CODE, "wrongCodeSound": WRONG_CODE},
                         # A beep, but the code's answer by name.
                         {"type": "CaptionSource", "caption": "keypad", "range": 6,
                          "clips": [RIGHT_CODE, WRONG_CODE], "clipCaptions": ["keypadAccepted", "keypadRefused"]}],
                     "scale": [0.05, 0.045, 0.02]})
    return {"name": "Keypad", "tag": "Usable", "position": [4.1, 1.35, 5.88], "components": [
        {"type": M, "mesh": "primitive:box", "materials": ["kit_gunmetal"]},
        {"type": "BoxCollider", "size": [0.24, 0.3, 0.03]},
        {"type": "Keypad", "code": "2580", "guarded": "Door_Storeroom", "view": "Keypad/Keys",
         "display": "Keypad/Display"}],
        "children": [
            {"name": "Display", "position": [0, 0.12, -0.03], "rotation": [0, 180, 0], "components": [
                {"type": "Text3D", "size": 0.035, "fontSize": 32, "color": [0.4, 1.0, 0.5, 1]}]},
            {"name": "Keys", "children": keys}]}


def soldier():
    bones = [("Chest", [0, 1.25, 0], [0.45, 0.55, 0.28], 1.0), ("Head", [0, 1.7, 0], [0.24, 0.26, 0.24], 2.5),
             ("Legs", [0, 0.45, 0], [0.4, 0.9, 0.26], 0.5)]
    children = []
    for name, pos, size, mult in bones:
        children.append({"name": name, "layer": 13, "position": pos, "components": [
            {"type": "BoxCollider", "size": size}, {"type": "RigidBody", "mass": 15},
            {"type": "LocationDamage", "AIComponent": "Soldier", "damageMultiplier": mult}],
            "children": [visual("Mesh", [0, 0, 0], size, "kit_olive")]})
    children.append({"name": "GunHand", "position": [0.3, 1.1, 0.25], "children": [
        visual("Pistol", [0, 0, 0], [0.04, 0.12, 0.2], "kit_gunmetal")]})
    return {"name": "Soldier", "position": [5, 0, 1], "rotation": [0, -90, 0], "components": [
        {"type": "NavMeshAgent", "radius": 0.3, "height": 1.9},
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
        {"type": "NpcController", "factionNumber": 1, "huntPlayer": False, "followOnUse": False},
        {"type": "CharacterDamage", "initialHitPoints": 50, "gunItem": "Templates/PistolPickup",
         "gunObj": "Soldier/GunHand/Pistol", "sloMoKillChance": 0, "sloMoDeathChance": 0,
         "dieSound": "sounds/pain_big.wav"}],
        "children": children}


def monster():
    # The characters scene's monster, patrolling the rooms behind the doors.
    with open("content/scenes/characters.json") as f:
        chars = json.load(f)
    m = next(o for o in chars["objects"] if o.get("name") == "Monster")
    m = json.loads(json.dumps(m))
    m["position"] = [-6, 0, 9.5]
    for c in m["components"]:
        if c["type"] == "GameNpcController":
            c["waypointGroup"] = "MonsterRoute"
    route = {"name": "MonsterRoute", "components": [{"type": "NpcWaypointGroup"}], "children": [
        {"name": "W0", "position": [-6, 0, 9.5]}, {"name": "W1", "position": [6, 0, 9.5]}]}
    return [m, route, {"name": "NPC Manager", "components": [{"type": "NpcRegistry"}]}]


def places():
    # 1-7 the hiding presets (the locker is 2), then one place in front of each station.
    pts = [([-6, 0, -4], 0)] * 7
    pts[1] = ([-6.5, 0, 5.5], 180)
    pts += [([-3, 0, 1.8], 0),     # 8: the key on its table
            ([-3, 0, 4.9], 0),     # 9: the toilet door
            ([-6.8, 0, 2], -90),   # 10: the vent (the screwdriver lies on the table behind)
            ([4.1, 0, 5.1], 0),    # 11: the keypad
            ([0, 0, 1], 90),       # 12: the soldier, across the room
            ([-6.5, 0, 4.4], 0),   # 13: in front of the locker
            ([3.7, 0, 1], 90),     # 14: beside the soldier
            ([-3, 0, 4.2], 0)]     # 15: a step back from the toilet door
    return {"name": "Places", "children": [
        {"name": "P%d" % i, "position": p, "rotation": [0, yaw, 0]} for i, (p, yaw) in enumerate(pts, 1)]}


scene = {
    "// ": "The house's objects on one floor: a locked toilet door and its key, a locker, a vent held by "
           "four screws, a keypad-guarded storeroom and a rag-doll soldier. Written by tools/scenes/demo_world.py.",
    "settings": {"render": {"fog": True, "fogMode": "Exponential", "fogColor": [0.012, 0.015, 0.03],
                            "fogDensity": 0.02, "ambientLight": [0.22, 0.22, 0.25]}},
    "objects": rig() + room() + [
        door("Door_Toilets", -3, 2, True),
        door("Door_Storeroom", 3, 4, True),
        table("KeyTable", -3, 3), item("ToiletKey", [-3, 0.77, 3], [0.12, 0.03, 0.05], "kit_gold", keynumber=2),
        table("ToolTable", -5, 2), item("Screwdriver", [-5, 0.76, 2], [0.22, 0.025, 0.03], "kit_red", screwdriver=True),
        locker(), keypad(), soldier(), places(),
    ] + vent() + monster() + [
        # The way back to the menu, as in the other demo rooms.
        {"name": "Dev", "components": [{"type": "back_to_menu4"}]},
    ],
}
# The mover's list names the places the scene holds.
scene["objects"][3]["components"][2]["positions"] = ["Places/P%d" % i for i in range(1, 16)]

with open("content/scenes/demo_world.json", "w") as f:
    json.dump(scene, f, indent=1, ensure_ascii=False)
    f.write("\n")
