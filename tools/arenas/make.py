#!/usr/bin/env python3
"""Writes the three shooter arenas: content/scenes/parking.json, club.json and factory.json.

Each arena is its room (boxes with colliders, the floor and cover walkable for planning), two or
three lamps, the game's player with its interface (the player room's rig), the gold displays,
the wave manager with its spawners of gangsters and police, the police reinforcements, the kill
popups and the level-end panel. The characters are the characters scene's bodies, recoloured.

Run from the repository root: python3 tools/arenas/make.py
"""
import copy
import importlib.util
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "content" / "scenes"

spec = importlib.util.spec_from_file_location("player_room", ROOT / "tools" / "player_room" / "make.py")
ui = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ui)

IFACE = "PlayerInterface"
HAND = "FpsRig/FpsCamera/Main Camera/Weapons/Pivot/Hand/"


def room(width, depth, height, floor, wall):
    """The floor and the four walls that close it, 0.2 thick, meeting at the corners."""
    x, z, y = width / 2 + 0.1, depth / 2 + 0.1, height / 2
    return [("Floor", [0, -0.1, 0], [width, 0.2, depth], floor),
            ("WallNorth", [0, y, z], [width + 0.4, height, 0.2], wall),
            ("WallSouth", [0, y, -z], [width + 0.4, height, 0.2], wall),
            ("WallEast", [x, y, 0], [0.2, height, depth], wall),
            ("WallWest", [-x, y, 0], [0.2, height, depth], wall)]


ARENAS = {
    "parking": {
        "note": "Map 0: an underground car park; gangsters come from the ramps, police from the lifts.",
        "ambient": [0.16, 0.16, 0.18], "background": [0.02, 0.02, 0.03, 1],
        "player": [0, 0, -12], "player_yaw": 0,
        "lights": [("Lamp", [0, 3.5, 0], [1.0, 0.85, 0.6, 1], 1.6, 30),
                   ("Lamp2", [9.0, 3.5, 9.0], [0.6, 0.65, 0.8, 1], 0.8, 18.0)],
        "boxes": [
            *room(30, 30, 4, "arena_concrete", "arena_concrete"),
            ("Pillar0", [-7, 2, -7], [0.8, 4, 0.8], "arena_concrete"),
            ("Pillar1", [7, 2, -7], [0.8, 4, 0.8], "arena_concrete"),
            ("Pillar2", [-7, 2, 7], [0.8, 4, 0.8], "arena_concrete"),
            ("Pillar3", [7, 2, 7], [0.8, 4, 0.8], "arena_concrete"),
            ("Car1", [-3, 0.6, 4], [1.8, 1.2, 4.2], "arena_metal"),
            ("Car2", [4, 0.6, -3], [1.8, 1.2, 4.2], "arena_metal"),
            ("Car3", [-10, 0.6, -2], [4.2, 1.2, 1.8], "arena_metal"),
            ("Barrier", [8, 0.5, -8], [4, 1.0, 0.4], "arena_concrete"),
        ],
        "gangsters": [[-12, 0, 12], [12, 0, 12], [0, 0, 13]],
        "police": [[-13, 0, 0], [13, 0, 0]],
    },
    "club": {
        "note": "Map 1: a low club room with a bar and crates; gangsters from the back, police at the doors.",
        "ambient": [0.14, 0.1, 0.14], "background": [0.02, 0.01, 0.03, 1],
        "player": [0, 0, -6], "player_yaw": 0,
        "lights": [("Lamp", [0, 3.0, 0], [0.9, 0.3, 0.6, 1], 1.6, 20),
                   ("Lamp2", [6.0, 3.0, 4.8], [0.6, 0.65, 0.8, 1], 0.8, 12.0)],
        "boxes": [
            *room(20, 16, 3.5, "arena_tiles", "arena_plaster"),
            ("Bar", [0, 0.55, 5.4], [10, 1.1, 1], "arena_crate"),
            ("Crate1", [-6, 0.5, -4], [1, 1, 1], "arena_crate"),
            ("Crate2", [5, 0.5, -2], [1, 1, 1], "arena_crate"),
            ("Booth1", [-8, 0.6, 2], [2.4, 1.2, 0.5], "arena_crate"),
            ("Booth2", [8, 0.6, 1], [2.4, 1.2, 0.5], "arena_crate"),
        ],
        "gangsters": [[-8, 0, 7], [8, 0, 7], [0, 0, 7]],
        "police": [[-9, 0, -6], [9, 0, -6]],
    },
    "factory": {
        "note": "Map 3: a factory hall with machine blocks; gangsters from the loading bays, police from the offices.",
        "ambient": [0.15, 0.16, 0.18], "background": [0.02, 0.02, 0.03, 1],
        "player": [0, 0, -10], "player_yaw": 0,
        "lights": [("Lamp", [0, 6.5, 0], [0.8, 0.9, 1.0, 1], 1.6, 36),
                   ("Lamp2", [10.8, 6.5, 7.2], [0.6, 0.65, 0.8, 1], 0.8, 21.6)],
        "boxes": [
            *room(36, 24, 7, "arena_concrete", "arena_brick"),
            ("Machine1", [-8, 1.5, 0], [4, 3, 6], "arena_metal"),
            ("Machine2", [8, 1.5, 4], [4, 3, 6], "arena_metal"),
            ("Crate1", [0, 0.5, -6], [1, 1, 1], "arena_crate"),
            ("Crate2", [-3, 0.5, 5], [2, 1, 1], "arena_crate"),
            ("Crate3", [12, 0.5, -6], [1, 1, 2], "arena_crate"),
        ],
        "gangsters": [[-16, 0, 10], [16, 0, 10], [0, 0, 10]],
        "police": [[-16, 0, -4], [16, 0, -4]],
    },
}


def box(name, pos, scale, material):
    node = {"name": name, "position": pos, "scale": scale, "components": [
        {"type": "MeshRenderer", "mesh": "primitive:box", "materials": [material]},
        {"type": "BoxCollider"}]}
    # The walls bound the mesh; the floor and the cover are what planning walks and walks round.
    if not name.startswith("Wall"):
        node["components"].append({"type": "NavMeshGeometry"})
    return node


# What each side carries and drops: the weapon number the pickup gives and its rounds.
DROPS = {"Gangster": ("AK47", 5, 30), "Police": ("MP5", 4, 30), "Robot": ("M4", 6, 30)}


def gun_pickup(owner):
    """The usable copy of a character's gun: left where the rag doll lets go of it."""
    label, number, ammo = DROPS[owner]
    return {"name": owner + "Gun", "active": False, "tag": "Usable", "position": [0, -30, 0], "components": [
        {"type": "BoxCollider", "size": [0.12, 0.18, 0.6]}, {"type": "RigidBody", "mass": 3},
        {"type": "WeaponPickup", "weaponNumber": number, "ammo": ammo, "removeOnUse": True,
         "sound": "sounds/key_pickup.wav"}],
        "children": [{"name": "Model", "scale": [0.08, 0.14, 0.55], "components": [
            {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_gunmetal"]}]},
            {"name": "Tag", "position": [0, 0.22, 0], "components": [
                {"type": "Text3D", "text": label, "size": 0.12, "fontSize": 32, "color": [1, 1, 1, 1],
                 "alignment": "Center"}]}]}


def view_child(c):
    """Child 3 of every character that is not a kid: the view a capture switches to. Nobody is
    caught in these levels, so it stays inactive, its camera off and without the scare's light."""
    jump = next(ch for ch in c["children"] if ch["name"] == "JumpScare")
    view = copy.deepcopy(jump)
    view["name"] = "View"
    view["active"] = False
    view["components"] = [dict(comp, enabled=False) for comp in view["components"] if comp["type"] == "Camera"]
    # Glow stays an empty point, so the view keeps its place as the fourth child.
    c["children"] = [ch for ch in c["children"] if ch["name"] != "JumpScare"] + [view]
    assert [ch["name"] for ch in c["children"]].index("View") == 3


def aim_with_rifle(c):
    """Ranged fighters shoot from the shoulder: the clip holds the gun arm level, not swung up."""
    for comp in c["components"]:
        if comp["type"] == "Animation" and "npc/fire" not in comp["clips"]:
            comp["clips"] = comp["clips"] + ["npc/fire"]
        if comp["type"] == "GameNpcController":
            comp["attackAnim"] = "fire"


def character(name, base, material, mafia, ranged, machine=False):
    """A character template from the characters scene's body, with hit parts and its reward."""
    c = copy.deepcopy(base)
    c["name"] = name
    c["active"] = False
    c["position"] = [0, -30, 0]
    for comp in c["components"]:
        if comp["type"] == "GameNpcController":
            comp["factionNumber"] = 3
            # Out of sight behind cover, they walk the arena's round until they see the player.
            comp["waypointGroup"] = "Route"
            # They shoot; catching the player is the school's monster's.
            comp["captures"] = False
            # They come looking: the whole arena is in sight, whatever the facing.
            comp["attackRange"] = 40
            comp["fieldOfView"] = 220
            comp["footstepFx"] = ["sounds/step_concrete_1.wav", "sounds/step_concrete_2.wav"] \
                if (ROOT / "content" / "sounds" / "step_concrete_1.wav").exists() else comp["footstepFx"]
            # A machine does not flinch when hit.
            comp["mech"] = machine
        if comp["type"] == "GameNpcAttack":
            comp.update({"melee": not ranged, "range": (16 if mafia else 10) if ranged else 1.6, "damage": 6 if ranged else 10,
                         "attackInterval": 1.6, "spread": 4 if ranged else 0})
    c["components"] += [
        {"type": "CharacterDamage", "AIComponent": ".", "initialHitPoints": 100, "mafia": mafia,
         "sloMoKillChance": 0, "gunObj": "./Model/ShoulderR/Gun", "gunItem": name + "Gun",
         "gunStayTime": 30, "removeBody": True},
        # Corpses go after a while, so a long level does not fill with bodies.
        {"type": "BodyRemover", "delay": 8},
        {"type": "KillReward", "popup": "Popups/Score", "headshotPopup": "Popups/Headshot",
         "head": "./Model/Head"}]

    def recolour(node):
        for comp in node.get("components", []):
            if comp["type"] == "MeshRenderer" and comp.get("materials") == ["npc_monster"]:
                comp["materials"] = [material]
        for ch in node.get("children", []):
            recolour(ch)
    recolour(c)
    model = next(ch for ch in c["children"] if ch["name"] == "Model")
    head = next(ch for ch in model["children"] if ch["name"] == "Head")
    torso = next(ch for ch in model["children"] if ch["name"] == "Torso")
    # Head shots hit a sphere tagged for the kit's hit reaction, which marks the headshot.
    head.update({"layer": 13, "tag": "Brian"})
    head["components"] = head.get("components", []) + [
        {"type": "SphereCollider", "radius": 0.17},
        {"type": "LocationDamage", "AIComponent": "../..", "damageMultiplier": 2.5},
        {"type": "HeadshotMark"}]
    torso["layer"] = 13
    torso["components"] += [{"type": "BoxCollider"},
                            {"type": "LocationDamage", "AIComponent": "../..", "damageMultiplier": 1.0}]
    # Head and torso are the rag doll's bones: held by the animation while it lives, let go on
    # death; the body falls over with them.
    for bone, mass in ((head, 5), (torso, 30)):
        bone["components"].append({"type": "RigidBody", "mass": mass, "isKinematic": True})
    for comp in c["components"]:
        if comp["type"] == "RigidBody":
            comp["useGravity"] = True
    arm = next(ch for ch in model["children"] if ch["name"] == "ShoulderR")
    arm.setdefault("children", []).append(
        # Along the arm, so the raised arm aims it.
        {"name": "Gun", "position": [0, -0.78, 0.06], "scale": [0.07, 0.5, 0.12], "components": [
            {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_gunmetal"]}]})
    if ranged:
        aim_with_rifle(c)
    view_child(c)
    if machine:
        robot_look(model)
    return c


def robot_look(model):
    """The police's last resort: a steel body a head taller, with a visor glowing across the face."""
    model["scale"] = [s * 1.12 for s in model.get("scale", [1, 1, 1])]
    head = next(ch for ch in model["children"] if ch["name"] == "Head")
    for ch in head["children"]:
        if ch["name"].startswith("Eye"):
            ch["components"][0]["materials"] = ["npc_robot_visor"]
    head["children"] = [ch for ch in head["children"] if ch["name"] != "EyeR"]
    eye = next(ch for ch in head["children"] if ch["name"] == "EyeL")
    eye.update({"name": "Visor", "position": [0, 0.03, 0.145], "scale": [0.24, 0.045, 0.02]})
    torso = next(ch for ch in model["children"] if ch["name"] == "Torso")
    torso.setdefault("children", []).append(
        {"name": "Plate", "position": [0, 0.1, 0.52], "scale": [0.7, 0.45, 0.1], "components": [
            {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["npc_robot_visor"]}]})


def popups():
    def popup(name, kind, score, colour):
        return {"name": name, "active": False, "components": [
            {"type": "Text3D", "text": "", "size": 0.45, "fontSize": 48, "color": colour, "alignment": "Center"},
            {"type": kind, "score": score}]}
    return {"name": "Popups", "children": [popup("Score", "Score", 50, [1, 0.85, 0.25, 1]),
                                           popup("Headshot", "Scoreheadshot", 100, [1, 0.35, 0.2, 1])]}


def facing_centre(p):
    """The yaw that turns a character at p towards the middle of the arena."""
    return [0, round(math.degrees(math.atan2(-p[0], -p[2])), 1), 0]


def spawners(points, template, per_wave, prefix):
    return [{"name": f"{prefix}{i}", "position": p, "rotation": facing_centre(p), "components": [
        {"type": "NpcSpawner", "templates": [template], "perWave": per_wave, "spawnInterval": 1.0,
         "maxAlive": 4, "waveManager": "WaveManager"}]} for i, p in enumerate(points)]


def police_group(name, points, per_wave, template="Police"):
    """Reinforcements: spawners of police, off until the wave manager's response switches the
    group on; then they release police with the waves, so their kills count as police kills."""
    return {"name": name, "active": False, "children": spawners(points, template, per_wave, name + "Spawner")}


# The level end's captions in the interface's eight languages.
LABELS = {
    "Kills": ["Kills", "Éliminations", "Uccisioni", "Abschüsse", "Bajas", "Abates", "Убийства", "击杀"],
    "Score": ["Score", "Score", "Punteggio", "Punkte", "Puntos", "Pontos", "Очки", "得分"],
    "Time": ["Time", "Temps", "Tempo", "Zeit", "Tiempo", "Tempo", "Время", "时间"],
    "LEVEL COMPLETE": ["LEVEL COMPLETE", "NIVEAU TERMINÉ", "LIVELLO COMPLETATO", "LEVEL GESCHAFFT",
                       "NIVEL COMPLETADO", "NÍVEL CONCLUÍDO", "УРОВЕНЬ ПРОЙДЕН", "关卡完成"],
    "Retry": ["Retry", "Rejouer", "Riprova", "Nochmal", "Reintentar", "Repetir", "Заново", "重试"],
    "Menu": ["Menu", "Menu", "Menu", "Menü", "Menú", "Menu", "Меню", "菜单"],
    "MINIGUN ▶": ["MINIGUN ▶", "MINIGUN ▶", "MINIGUN ▶", "MINIGUN ▶", "MINIGUN ▶", "MINIGUN ▶", "МИНИГАН ▶", "加特林 ▶"],
    "Free minigun!": ["Free minigun!", "Minigun gratuit !", "Minigun gratis!", "Gratis-Minigun!", "¡Minigun gratis!",
                      "Minigun grátis!", "Бесплатный миниган!", "免费加特林！"],
    "Watch a video to get the minigun?": [
        "Watch a video to get the minigun?", "Regarder une vidéo pour obtenir le minigun ?",
        "Guardare un video per avere il minigun?", "Ein Video ansehen und die Minigun bekommen?",
        "¿Ver un vídeo para conseguir la minigun?", "Assistir a um vídeo para ganhar a minigun?",
        "Посмотреть видео и получить миниган?", "观看视频获得加特林？"],
    "Yes": ["Yes", "Oui", "Sì", "Ja", "Sí", "Sim", "Да", "是"],
    "No": ["No", "Non", "No", "Nein", "No", "Não", "Нет", "否"],
    "Next level": ["Next level", "Niveau suivant", "Avanti", "Nächstes Level", "Siguiente nivel",
                   "Próximo nível", "Дальше", "下一关"],
}


def localised(value):
    return dict({"type": "LocalisedLabel"}, **dict(zip(ui.LANGS, LABELS[value])))


def end_panel():
    t = ui.text
    centred = ui.centred
    panel_path = "Win/Canvas"
    face = {"name": "Face", "components": [centred([0, 0], [1280, 720]), {"type": "Image", "color": [0.9, 0.05, 0.05, 0.55],
                                                                          "enabled": False, "raycastTarget": False}]}
    def row(name, label, y):
        return [{"name": name + "Label", "components": [centred([-135, y], [240, 50]), t(label, 30, "MiddleRight"), localised(label)]},
                {"name": name, "components": [centred([135, y], [240, 50]), t("", 34, "MiddleLeft", [1, 0.85, 0.3, 1])]}]
    return {"name": "Win", "active": False, "components": [
        {"type": "Final", "pause": f"{IFACE}/Hud/Pause", "WaveManager": "WaveManager",
         "Kills": f"{panel_path}/Kills", "Gold": f"{panel_path}/Gold", "TimeText": f"{panel_path}/Time",
         "Dinocounter": f"{IFACE}/Dinocounter", "final1": f"{panel_path}/Heading",
         "final2": f"{panel_path}/Buttons", "final3": f"{panel_path}/Flash"}],
        "children": [{"name": "Canvas", "components": [
            {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 30},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
             "matchWidthOrHeight": 0.5}],
            # Opaque: the level's own lines (objective, warm-up) are overlay texts drawn under the
            # canvases, and only the pause button is hidden when the panel opens.
            "children": [{"name": "Shade", "components": [ui.stretch(), {"type": "Image", "color": ui.PANEL[:3] + [1]}]}]
            + row("Kills", "Kills", -120) + row("Gold", "Score", -60) + row("Time", "Time", 0) + [
                {"name": "Heading", "active": False, "components": [centred([0, -230], [900, 80]),
                                                                   t("LEVEL COMPLETE", 56, color=[1, 0.85, 0.3, 1]),
                                                                   localised("LEVEL COMPLETE")]},
                {"name": "Buttons", "active": False, "components": [centred([0, 0], [1280, 720])], "children": [
                    # Retry replays this arena with the same keys, through the pause menu's reload.
                    ui.button("Retry", centred([-330, 170], [280, 72]), f"{IFACE}/MenuPause", "Reset", color=ui.BUTTON_DARK,
                              label={"name": "Label", "components": [ui.stretch(), t("Retry", 32), localised("Retry")]}),
                    ui.button("BackMenu", centred([0, 170], [280, 72]), "Win", "BackMenu", color=ui.BUTTON_DARK,
                              label={"name": "Label", "components": [ui.stretch(), t("Menu", 32), localised("Menu")]}),
                    ui.button("NextLevel", centred([330, 170], [280, 72]), "Win", "NextLevel",
                              label={"name": "Label", "components": [ui.stretch(), t("Next level", 32), localised("Next level")]})]},
                {"name": "Flash", "active": False, "components": [ui.stretch()], "children": [face]}]}]}


def soldier(base, a):
    """The soldier bought in the shop: a friendly fighter who follows the player; the player
    switches him on when "Soldier" is 1."""
    c = copy.deepcopy(base)
    c["name"] = "Soldier"
    c["active"] = False
    c["position"] = [a["player"][0] + 1.5, 0, a["player"][2] - 1.0]
    c.pop("tag", None)  # friends carry no "NPC"
    for comp in c["components"]:
        if comp["type"] == "GameNpcController":
            comp.update({"factionNumber": 1, "huntPlayer": False, "followOnUse": True, "followPlayer": True,
                         "captures": False})
            comp.pop("waypointGroup", None)
            comp.pop("alertFx", None)
            comp.pop("ambientFx", None)
        if comp["type"] == "GameNpcAttack":
            comp.update({"melee": False, "range": 16, "damage": 20, "attackInterval": 0.8, "spread": 2})

    def recolour(node):
        for comp in node.get("components", []):
            if comp["type"] == "MeshRenderer" and comp.get("materials") == ["npc_monster"]:
                comp["materials"] = ["npc_companion"]
        for ch in node.get("children", []):
            recolour(ch)
    recolour(c)
    for comp in c["components"]:
        if comp["type"] == "GameNpcController":
            # The player's stray shots hurt him but do not turn him.
            comp["ignoreFriendlyFire"] = True
    # His own hit points: the enemies he draws shoot him down like anyone else.
    c["components"] += [
        {"type": "CharacterDamage", "AIComponent": ".", "initialHitPoints": 150, "mafia": False, "sloMoKillChance": 0,
         "removeBody": True},
        {"type": "BodyRemover", "delay": 8},
        {"type": "SoldierCompanion"}]
    model = next(ch for ch in c["children"] if ch["name"] == "Model")
    for part, multiplier in (("Head", 2.0), ("Torso", 1.0)):
        node = next(ch for ch in model["children"] if ch["name"] == part)
        node["layer"] = 13
        node["components"] = node.get("components", []) + [
            {"type": "SphereCollider", "radius": 0.17} if part == "Head" else {"type": "BoxCollider"},
            {"type": "LocationDamage", "AIComponent": "../..", "damageMultiplier": multiplier},
            # Rag-doll bones, as the enemies have: when he falls, he falls over.
            {"type": "RigidBody", "mass": 5 if part == "Head" else 30, "isKinematic": True}]
    for comp in c["components"]:
        if comp["type"] == "RigidBody":
            comp["useGravity"] = True
    arm = next(ch for ch in model["children"] if ch["name"] == "ShoulderR")
    arm.setdefault("children", []).append(
        {"name": "Gun", "position": [0, -0.78, 0.06], "scale": [0.07, 0.5, 0.12], "components": [
            {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_gunmetal"]}]})
    aim_with_rifle(c)
    view_child(c)
    return c


def wanted_hud():
    """The wanted level: five stars filled from the left as the police response grows."""
    return {"name": "WantedHud", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 5},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
         "matchWidthOrHeight": 0.5}],
        "children": [{"name": "Stars", "active": False, "components": [
            ui.rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -10], [200, 100]),
            {"type": "Image", "sprite": "textures/wanted_stars.png", "imageType": "Filled", "fillMethod": "Horizontal",
             "raycastTarget": False}]}]}


def minigun_offer():
    """The minigun for a video: a HUD button opens the offer, which pauses play when it first shows."""
    t = ui.text
    centred = ui.centred
    minigun = HAND + "Minigun"
    return {"name": "MinigunOffer", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 20},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
         "matchWidthOrHeight": 0.5}],
        "children": [
            {"name": "Open", "components": [
                ui.top_right(-24, 124, 184, 56), {"type": "Image", "color": ui.BUTTON},
                {"type": "Button", "onClick": [{"target": "MinigunOffer/Open", "method": "Open"}]},
                {"type": "MinigunOfferButton", "panel": "MinigunOffer/Panel", "minigunobj": minigun}],
             "children": [{"name": "Label", "components": [ui.stretch(), t("MINIGUN ▶", 24), localised("MINIGUN ▶")]}]},
            {"name": "Panel", "active": False, "components": [
                ui.stretch(), {"type": "Image", "color": ui.PANEL},
                {"type": "buyminigun", "minigunobj": minigun, "PlayerWeaponsComponent": "FpsRig/FpsCamera/Main Camera/Weapons"}],
             "children": [
                {"name": "Title", "components": [centred([0, -120], [900, 80]), t("Free minigun!", 52, color=[1, 0.85, 0.3, 1]),
                                                   localised("Free minigun!")]},
                {"name": "Question", "components": [centred([0, -40], [900, 60]), t("Watch a video to get the minigun?", 30),
                                                      localised("Watch a video to get the minigun?")]},
                ui.button("Yes", centred([-170, 80], [280, 72]), "MinigunOffer/Panel", "buyyes",
                          label={"name": "Label", "components": [ui.stretch(), t("Yes", 32), localised("Yes")]}),
                ui.button("No", centred([170, 80], [280, 72]), "MinigunOffer/Panel", "buyno", color=ui.BUTTON_DARK,
                          label={"name": "Label", "components": [ui.stretch(), t("No", 32), localised("No")]})]}]}


def gold_displays():
    # Under the life bar, clear of the touch buttons on the right.
    return [{"name": "GoldDisplay", "components": [{"type": "OverlayText", "fontSize": 28},
                                                   {"type": "GoldText", "horizontalOffset": 0.02, "verticalOffset": 0.15}]},
            {"name": "GoldTarget", "components": [{"type": "OverlayText", "fontSize": 28},
                                                  {"type": "Goldtext2", "horizontalOffset": 0.02, "verticalOffset": 0.2}]}]


def arena(name, a, rig, base):
    rig = copy.deepcopy(rig)
    rig["position"] = a["player"]
    rig["rotation"] = [0, a["player_yaw"], 0]
    player = next(ch for ch in rig["children"] if ch["name"] == "Player")

    # The minigun is not the player's until the offer's video gives it to him.
    def unown(node):
        if node.get("name") == "Minigun":
            for comp in node["components"]:
                if comp["type"] == "Weapon":
                    comp["owned"] = False
        for ch in node.get("children", []):
            unown(ch)
    unown(rig)
    for comp in player["components"]:
        if comp["type"] == "FPSPlayer":
            comp["GoldText"] = "GoldDisplay"
            comp["Soldier"] = "Soldier"
            # The school's skin and mode panels belong to the school, not to these levels.
            comp.pop("textinit", None)
            comp.pop("finaltext", None)
    gangster = character("Gangster", base, "npc_gangster", True, True)
    # Both sides shoot from range: the school's rule takes a player caught within 3 m.
    police = character("Police", base, "npc_police", False, True)
    robot = character("Robot", base, "npc_robot", False, True, machine=True)
    gangster_spawners = spawners(a["gangsters"], "Gangster", [2, 3, 4], "GangSpawner")
    police_spawners = spawners(a["police"], "Police", [1, 1, 2], "PoliceSpawner")
    groups = [police_group("swat", a["police"], [1, 2]),
              police_group("swatshield", [[p[0] * 0.8, 0, p[2] + 2] for p in a["police"]], [1, 2]),
              police_group("robots", [[0, 0, -a["player"][2]]], [2, 3], "Robot")]
    all_spawners = [s["name"] for s in gangster_spawners + police_spawners] + [
        f'{g["name"]}/{s["name"]}' for g in groups for s in g["children"]]
    objects = [
        rig,
        # Before the interface: the panel hides the pause button when it shows.
        end_panel(),
        {"prefab": IFACE, "overrides": {
            "Dinocounter": {"components": [dict(
            {"type": "DinosaurCount"},
            **{w: HAND + w for w in ["Flashlight", "Knife", "M1911", "Shotgun", "MP5", "AK47", "MP4",
                                     "Sniper", "Katana", "Bow", "Shield", "FragGrenade"]})]}}},
        {"name": "NPC Manager", "components": [{"type": "NpcRegistry"}]},
        copy.deepcopy(ui.SETTINGS),
    ]
    floor = a["boxes"][0]
    height = max(b[1][1] + b[2][1] / 2 for b in a["boxes"] if b[0].startswith("Wall"))
    ceiling = {"name": "Ceiling", "position": [0, height + 0.1, 0], "scale": [floor[2][0], 0.2, floor[2][2]],
               "components": [{"type": "MeshRenderer", "mesh": "primitive:box", "materials": [floor[3]]},
                              {"type": "BoxCollider"}]}
    objects += [{"name": "Arena", "children": [box(*b) for b in a["boxes"]] + [ceiling]}]
    objects += [{"name": n, "position": p, "components": [{"type": "Light", "color": c, "intensity": i, "range": r}]}
                for n, p, c, i, r in a["lights"]]
    objects += gold_displays()
    floor = a["boxes"][0][2]
    hx, hz = floor[0] / 2 - 3, floor[2] / 2 - 3
    route = [[-hx, 0, hz], [0, 0, 1.5], [hx, 0, hz], [hx, 0, -hz], [0, 0, -hz + 2], [-hx, 0, -hz]]
    objects += [{"name": "Route", "components": [{"type": "NpcWaypointGroup"}],
                 "children": [{"name": f"W{i}", "position": p} for i, p in enumerate(route)]}]
    objects += [gangster, police, robot, gun_pickup("Gangster"), gun_pickup("Police"), gun_pickup("Robot"), popups(),
                soldier(base, a)]
    objects += gangster_spawners + police_spawners
    objects += [{"name": "WaveManager", "components": [
        {"type": "GameWaveManager", "spawners": all_spawners, "warmupTime": 3, "waveCount": 0,
         "win": "Win", "swat": "swat", "swatshield": "swatshield", "robots": "robots",
         "stars": "WantedHud/Stars"},
        {"type": "LevelGoal"}]}] + groups + [wanted_hud(), minigun_offer()]
    return {"// ": a["note"] + " Written by tools/arenas/make.py.",
            "settings": {"render": {"ambientLight": a["ambient"]}},
            "objects": objects}


def main():
    room = json.loads((SCENES / "demo_player_room.json").read_text())
    rig = next(o for o in room["objects"] if o.get("name") == "FpsRig")
    chars = json.loads((SCENES / "characters.json").read_text())
    base = next(o for o in chars["objects"] if o.get("name") == "Stalker")
    for name, a in ARENAS.items():
        (SCENES / f"{name}.json").write_text(json.dumps(arena(name, a, rig, base), ensure_ascii=False, indent=1) + "\n")


if __name__ == "__main__":
    main()
