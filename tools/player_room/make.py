#!/usr/bin/env python3
"""Writes the player's interface prefab and the player room.

content/prefabs/PlayerInterface.json: everything the game's player shows or is shown by — the
display templates the player copies (health, hunger, thirst, crosshairs, hit marker), the
in-level canvas (life and bullet-time bars, hint line, damage flash, touch controls), the start
panels (skin, then mode), the finished-game and defeat panels, the pause menu "MenuPause" and
the level counter. Laid out on a 1280 x 720 reference that scales with the screen, anchored to
the corners and the centre, so it reads on wide, 4:3 and tall phone screens alike.

content/scenes/demo_player_room.json: the kit's test room with the game's player in place of the
kit's stand-in, wired to that interface.

Run from the repository root after the kit room changes: python3 tools/player_room/make.py
"""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"

WHITE = [1, 1, 1, 1]
PANEL = [0.04, 0.04, 0.06, 0.92]
BUTTON = [0.45, 0.1, 0.08, 0.95]
BUTTON_DARK = [0.16, 0.16, 0.2, 0.95]
TOUCH = [1, 1, 1, 0.14]

# Captions that have no label elsewhere in the game, in the eight languages.
LABELS = {
    "yes": ["yes", "oui", "sì", "ja", "sí", "sim", "да", "是"],
    "no": ["no", "non", "no", "nein", "no", "não", "нет", "否"],
    "low": ["low", "bas", "basso", "niedrig", "bajo", "baixo", "низкое", "低"],
    "medium": ["medium", "moyen", "medio", "mittel", "medio", "médio", "среднее", "中"],
    "high": ["high", "élevé", "alto", "hoch", "alto", "alto", "высокое", "高"],
    "privacy": ["privacy", "confidentialité", "privacy", "Datenschutz", "privacidad", "privacidade",
                "конфиденциальность", "隐私"],
    "quit": ["quit", "quitter", "esci", "beenden", "salir", "sair", "выход", "退出"],
    "video": ["watch video", "voir la vidéo", "guarda video", "Video ansehen", "ver vídeo", "ver vídeo",
              "смотреть видео", "观看视频"],
    "settings": ["settings", "paramètres", "impostazioni", "Einstellungen", "ajustes", "configurações",
                 "настройки", "设置"],
    "sure": ["back to the menu?", "retour au menu ?", "tornare al menu?", "zurück zum Menü?",
             "¿volver al menú?", "voltar ao menu?", "вернуться в меню?", "返回菜单？"],
}
# The settings screen, over the pause page it returns to; scenes with the interface hold it.
SETTINGS = {"prefab": "SettingsPanel", "name": "Settings",
            "components": [{"type": "SettingsPanel", "returnTo": "PlayerInterface/MenuPause/Canvas/Main"}]}

LANGS = ["english", "french", "italian", "german", "spanish", "portuguese", "russian",
         "chineseSimplified"]


def rect(anchor_min, anchor_max, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": anchor_min, "anchorMax": anchor_max,
            "pivot": pivot, "anchoredPosition": pos, "sizeDelta": size}


def stretch():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def centred(pos, size):
    return rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], pos, size)


def text(value, size, align="MiddleCenter", color=WHITE):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color,
            "raycastTarget": False}


def caption(value, size, flag=None, label=None):
    """A caption filling its parent, in the player's language."""
    comps = [stretch(), text(value, size)]
    if flag:
        comps.append({"type": "textslanguages", "text1": ".", flag: True})
    if label:
        comps.append(dict({"type": "LocalisedLabel"}, **dict(zip(LANGS, LABELS[label]))))
    return {"name": "Label", "components": comps}


def button(name, rt, target, method, color=BUTTON, label=None):
    node = {"name": name, "components": [rt, {"type": "Image", "color": color},
                                         {"type": "Button", "onClick": [{"target": target, "method": method}]}]}
    if label:
        node["children"] = [label]
    return node


def display(name, y, own, icon, icon_color, active=False):
    """A display template: the number on the root, its shadow and its icon as children. The
    top-left corner's first 30 pixels stay free for a development scene's MENU button."""
    return {"name": name, "active": active, "components": [
        {"type": "OverlayText", "fontSize": 30, "pixelOffset": [60, y]},
        {"type": "VitalLabel", "textColor": own}],
        "children": [
            {"name": "Shadow", "position": [0, 0, -1], "components": [
                {"type": "OverlayText", "fontSize": 30, "pixelOffset": [62, y + 2]},
                {"type": "VitalLabel", "textColor": [0, 0, 0, 0.8]}]},
            {"name": "Icon", "components": [
                {"type": "OverlayText", "text": icon, "fontSize": 30, "pixelOffset": [24, y],
                 "color": icon_color}]}]}


def touch(name, button_name, rt, glyph, active=True, kind=None, color=TOUCH):
    comps = [rt, {"type": "Image", "color": color, "raycastTarget": False},
             {"type": "TouchButton", "button": button_name} if kind is None else
             {"type": "TouchButton", "kind": kind, "stickRadius": 110},
             {"type": "HudTouchArea"}]
    node = {"name": name, "components": comps}
    if not active:
        node["active"] = False
    if glyph:
        node["children"] = [{"name": "Glyph", "components": [stretch(), text(glyph, 40, color=[1, 1, 1, 0.85])]}]
    return node


def bottom_right(x, y, w, h):
    return rect([1, 1], [1, 1], [1, 1], [x, y], [w, h])


def top_right(x, y, w, h):
    return rect([1, 0], [1, 0], [1, 0], [x, y], [w, h])


def interface():
    templates = {"name": "Templates", "children": [
        display("Health", 40, [0.92, 0.92, 0.92, 1], "♥", [0.85, 0.12, 0.1, 1]),
        display("Hunger", 116, [0.85, 0.95, 0.8, 1], "◆", [0.8, 0.6, 0.2, 1]),
        display("Thirst", 152, [0.8, 0.88, 1, 1], "●", [0.3, 0.55, 1, 1]),
        {"name": "Crosshair", "active": False, "position": [0.5, 0.5, 1], "components": [{"type": "OverlayImage"}]},
        {"name": "Hitmarker", "active": False, "position": [0.5, 0.5, 2], "components": [{"type": "OverlayImage"}]},
        # The key help: the controls the first-time hints leave out, under the vitals.
        {"name": "Help", "active": False, "components": [
            {"type": "OverlayText", "fontSize": 18, "pixelOffset": [24, 196], "color": [0.92, 0.92, 0.92, 1]},
            {"type": "HelpDisplay"}],
         "children": [{"name": "Shadow", "position": [0, 0, -1], "components": [
             {"type": "OverlayText", "fontSize": 18, "pixelOffset": [26, 198], "color": [0, 0, 0, 0.8]}]}]},
        {"name": "Fader", "active": False, "position": [0, 0, -100], "components": [{"type": "FadingLevelLoader"}]},
    ]}

    hud_children = [
        {"name": "DamageFlash", "components": [stretch(), {"type": "Image", "color": [0.221, 0, 0, 0], "raycastTarget": False}]},
        {"name": "LifeBack", "components": [rect([0, 0], [0, 0], [0, 0], [24, 82], [224, 14]),
                                            {"type": "Image", "color": [0, 0, 0, 0.55], "raycastTarget": False}]},
        {"name": "LifeBar", "components": [rect([0, 0], [0, 0], [0, 0], [26, 84], [220, 10]),
                                           {"type": "Image", "color": [0.8, 0.1, 0.08, 0.95], "imageType": "Filled",
                                            "fillMethod": "Horizontal", "raycastTarget": False}]},
        {"name": "BulletTimeBar", "active": False, "components": [
            rect([0, 0], [0, 0], [0, 0], [26, 100], [220, 6]),
            {"type": "Image", "color": [0.35, 0.7, 1, 0.95], "imageType": "Filled", "fillMethod": "Horizontal",
             "raycastTarget": False}]},
        {"name": "Hint", "components": [rect([0, 1], [1, 1], [0.5, 1], [0, -300], [-80, 44]),
                                        text("", 26, color=[1, 0.95, 0.8, 1])]},
        # The first-time hints, under the reticle on a dark band, between the stick and the drop
        # button.
        {"name": "FirstHint", "components": [centred([0, 110], [720, 38]),
                                             {"type": "HelpHints", "line": "PlayerInterface/Hud/FirstHint/Line",
                                              "band": "PlayerInterface/Hud/FirstHint/Band"}],
         "children": [
             {"name": "Band", "active": False, "components": [
                 stretch(), {"type": "Image", "color": [0, 0, 0, 0.55], "raycastTarget": False}]},
             {"name": "Line", "components": [stretch(), text("", 24, color=[1, 0.95, 0.8, 1])]}]},
        # Touch controls: the stick and look area, then the buttons over them.
        touch("Walk", "", rect([0, 1], [0, 1], [0, 1], [30, -30], [250, 250]), "✥", kind="stick"),
        touch("Look", "", rect([0.32, 0.12], [1, 0.62], [0.5, 0.5], [0, 0], [0, 0]), None, kind="look",
              color=[1, 1, 1, 0]),
        touch("Use", "Use", bottom_right(-36, -36, 160, 160), "◉", color=[1, 0.9, 0.6, 0.2]),
        touch("Crouch", "Crouch", bottom_right(-216, -36, 110, 110), "▼"),
        touch("Jump", "Jump", bottom_right(-36, -216, 110, 110), "▲"),
        touch("Drop", "Drop Weapon", bottom_right(-166, -216, 110, 110), "⇓", active=False),
        touch("Leave", "Drop Weapon", bottom_right(-346, -36, 110, 110), "⇱", active=False),
        touch("Pause", "Pause", top_right(-24, 24, 84, 84), "❚❚"),
        touch("BulletTime", "Bullet Time", top_right(-124, 24, 84, 84), "◔"),
        touch("Zoom", "Zoom", top_right(-224, 24, 84, 84), "⊕"),
        touch("KitMenu", "Main Menu", top_right(-324, 24, 84, 84), "≡"),
    ]

    skins = []
    for i, op in enumerate(["normalskin", "clownskin", "jasonskin", "baldiskin", "barbiskin", "ladybugskin",
                            "minionskin", "spongeskin", "ironskin"]):
        col, row = i % 3, i // 3
        node = button(f"Skin{i + 1}", centred([(col - 1) * 146, 10 + (row - 1) * 146], [130, 130]),
                      "PlayerInterface/Panels/Skins", op, color=[0.2, 0.2, 0.24, 1])
        node["children"] = [{"name": "Picture", "components": [
            rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-12, -12]),
            {"type": "Image", "sprite": f"textures/skin_0{i + 1}.png", "raycastTarget": False}]}]
        skins.append(node)
    skin_panel = {"name": "Skins", "active": False, "components": [
        stretch(), {"type": "Image", "color": PANEL}, {"type": "menuandtexts", "textinit": "PlayerInterface/Panels/Modes"}],
        "children": [{"name": "Heading", "components": [rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, -240], [-40, 60]),
                                                        text("choose skin", 40),
                                                        {"type": "textslanguages", "text1": ".", "textselectskin": True}]}]
        + skins}

    modes = []
    for i, (op, flag) in enumerate([("easy", "easy"), ("normal", "normal"), ("hard", "hard"),
                                    ("EXTREME", "extreme"), ("GHOST", "ghost")]):
        modes.append(button(op, centred([0, 10 + (i - 2) * 80], [340, 64]), "PlayerInterface/Panels/Modes", op,
                            label=caption(flag, 32, flag=flag)))
    mode_panel = {"name": "Modes", "active": False, "components": [
        stretch(), {"type": "Image", "color": PANEL}, {"type": "menuandtexts"}],
        "children": [{"name": "Title", "components": [rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, -250], [-60, 110]),
                                                      text("welcome, your soccer ball is on the rooftop, try to catch it!", 30),
                                                      {"type": "textslanguages", "text1": ".", "texttitle": True}]}] + modes}

    final_panel = {"name": "Final", "active": False, "components": [
        stretch(), {"type": "Image", "color": PANEL},
        {"type": "menuandtexts", "finalgame": True, "Textobj": "PlayerInterface/Panels/Final/Mode",
         "TimeText": "PlayerInterface/Panels/Final/Time", "Dinocounter": "PlayerInterface/Dinocounter"}],
        "children": [
            {"name": "Mode", "components": [rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, -90], [-60, 90]), text("", 36)]},
            {"name": "Time", "components": [centred([0, 10], [400, 90]), text("00:00", 72, color=[1, 0.85, 0.3, 1])]},
            button("OK", centred([0, 130], [260, 70]), "PlayerInterface/Panels/Final", "clickok",
                   label={"name": "Label", "components": [stretch(), text("OK", 34)]}),
        ]}

    lose_panel = {"name": "Lose", "active": False, "components": [stretch(), {"type": "Image", "color": [0.25, 0, 0, 0.82]}],
                  "children": [
                      {"name": "Caught", "components": [rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, -110], [-60, 150]),
                                                        text("I caught you!", 50, color=[1, 0.85, 0.8, 1]),
                                                        {"type": "textslanguages", "text1": ".", "caugh": True}]},
                      button("Retry", centred([0, 40], [400, 70]), "PlayerInterface/MenuPause", "Reset",
                             label=caption("retry", 30, flag="retry")),
                      button("Back", centred([0, 130], [400, 70]), "PlayerInterface/MenuPause", "Sure",
                             color=BUTTON_DARK, label=caption("back menu", 30, flag="back")),
                  ]}

    pause_main = {"name": "Main", "components": [stretch()], "children": [
        {"name": "Title", "components": [centred([0, -270], [600, 70]), text("pause", 48),
                                         {"type": "textslanguages", "text1": ".", "pause": True}]},
        button("Continue", centred([0, -180], [340, 64]), "PlayerInterface/MenuPause", "Continue",
               label=caption("continue", 30, flag="continuetext")),
        button("Retry", centred([0, -104], [340, 64]), "PlayerInterface/MenuPause", "Reset",
               label=caption("retry", 30, flag="retry")),
        button("Low", centred([-160, -28], [150, 56]), "PlayerInterface/MenuPause", "Low", color=BUTTON_DARK,
               label=caption("low", 24, label="low")),
        button("Medium", centred([0, -28], [150, 56]), "PlayerInterface/MenuPause", "Medium", color=BUTTON_DARK,
               label=caption("medium", 24, label="medium")),
        button("High", centred([160, -28], [150, 56]), "PlayerInterface/MenuPause", "High", color=BUTTON_DARK,
               label=caption("high", 24, label="high")),
        {"name": "LookCaption", "components": [centred([0, 34], [460, 36]), text("aim velocity", 24),
                                               {"type": "textslanguages", "text1": ".", "look": True}]},
        {"name": "Slider", "components": [centred([0, 74], [460, 28]), {"type": "Image", "color": [0.2, 0.2, 0.25, 1]},
                                          {"type": "Slider", "minValue": 0.5, "maxValue": 10,
                                           "fillRect": "PlayerInterface/MenuPause/Canvas/Main/Slider/Fill",
                                           "handleRect": "PlayerInterface/MenuPause/Canvas/Main/Slider/Handle"}],
         "children": [
             {"name": "Fill", "components": [rect([0, 0], [0, 1], [0, 0.5], [0, 0], [0, 0]),
                                             {"type": "Image", "color": [0.75, 0.2, 0.15, 1], "raycastTarget": False}]},
             {"name": "Handle", "components": [rect([0, 0], [0, 1], [0.5, 0.5], [0, 0], [28, 12]),
                                               {"type": "Image", "color": WHITE, "raycastTarget": False}]}]},
        button("Back", centred([0, 140], [340, 60]), "PlayerInterface/MenuPause", "Sure",
               label=caption("back menu", 28, flag="back")),
        # The last two rows share three columns wide enough for the longest word of the menu, the
        # Russian for privacy, at the row's size.
        button("More", centred([-236, 214], [226, 52]), "PlayerInterface/MenuPause", "More", color=BUTTON_DARK,
               label=caption("more games", 18, flag="more")),
        button("Rate", centred([0, 214], [226, 52]), "PlayerInterface/MenuPause", "Rate", color=BUTTON_DARK,
               label=caption("rate game", 18, flag="rate")),
        button("Privacy", centred([236, 214], [226, 52]), "PlayerInterface/MenuPause", "Privacy", color=BUTTON_DARK,
               label=caption("privacy", 18, label="privacy")),
        button("Settings", centred([-236, 282], [226, 48]), "Settings", "Open", color=BUTTON_DARK,
               label=caption("settings", 20, label="settings")),
        button("Video", centred([0, 282], [226, 48]), "PlayerInterface/MenuPause", "ShowRewardedAd",
               color=BUTTON_DARK, label=caption("watch video", 18, label="video")),
        button("Exit", centred([236, 282], [226, 48]), "PlayerInterface/MenuPause", "Exit", color=BUTTON_DARK,
               label=caption("quit", 20, label="quit")),
    ]}
    pause_confirm = {"name": "Confirm", "active": False, "components": [stretch()], "children": [
        {"name": "Question", "components": [centred([0, -80], [600, 70]), text("back to the menu?", 40),
                                            dict({"type": "LocalisedLabel"}, **dict(zip(LANGS, LABELS["sure"])))]},
        button("Yes", centred([-100, 30], [180, 70]), "PlayerInterface/MenuPause", "Yes", label=caption("yes", 30, label="yes")),
        button("No", centred([100, 30], [180, 70]), "PlayerInterface/MenuPause", "No", color=BUTTON_DARK,
               label=caption("no", 30, label="no")),
    ]}
    menu_pause = {"name": "MenuPause", "active": False, "components": [
        {"type": "Menugraphicspause", "noback": "PlayerInterface/MenuPause/Canvas/Confirm",
         "main": "PlayerInterface/MenuPause/Canvas/Main",
         "mainSlider": "PlayerInterface/MenuPause/Canvas/Main/Slider"}],
        "children": [{"name": "Canvas", "components": [
            {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 20},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
             "matchWidthOrHeight": 0.5}],
            "children": [{"name": "Shade", "components": [stretch(), {"type": "Image", "color": PANEL}]},
                         pause_main, pause_confirm]}]}

    return {"name": "PlayerInterface", "children": [
        templates,
        {"name": "Hud", "components": [
            {"type": "RectTransform"}, {"type": "Canvas"},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
             "matchWidthOrHeight": 0.5},
            {"type": "PlayerHud", "bulletTimeBar": "PlayerInterface/Hud/BulletTimeBar",
             "damageFlash": "PlayerInterface/Hud/DamageFlash"}],
         "children": hud_children},
        {"name": "Panels", "components": [
            {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
             "matchWidthOrHeight": 0.5}],
         "children": [lose_panel, skin_panel, mode_panel, final_panel]},
        menu_pause,
        {"name": "Dinocounter", "components": [{"type": "OverlayText", "text": ""}, {"type": "DinosaurCount"}]},
    ]}


# The player component's links into the interface and its sounds and pictures.
PLAYER = {
    "type": "FPSPlayer",
    "levelLoadFadeObj": "PlayerInterface/Templates/Fader",
    "healthGuiObj": "PlayerInterface/Templates/Health",
    "hungerGuiObj": "PlayerInterface/Templates/Hunger",
    "thirstGuiObj": "PlayerInterface/Templates/Thirst",
    "CrosshairGuiObj": "PlayerInterface/Templates/Crosshair",
    "hitmarkerGuiObj": "PlayerInterface/Templates/Hitmarker",
    "helpGuiObj": "PlayerInterface/Templates/Help",
    "lifebar": "PlayerInterface/Hud/LifeBar",
    "lose": "PlayerInterface/Panels/Lose",
    "textinit": "PlayerInterface/Panels/Skins",
    "textaimobj": "PlayerInterface/Hud/Hint",
    "finaltext": "PlayerInterface/Panels/Final",
    "buttondrop": "PlayerInterface/Hud/Drop",
    "buttonhidden": "PlayerInterface/Hud/Leave",
    "walkbutton": "PlayerInterface/Hud/Walk",
    "buttoncrouch": "PlayerInterface/Hud/Crouch",
    "painLittle": "sounds/pain_small.wav",
    "painBig": "sounds/pain_big.wav",
    "painDrown": "sounds/breathing.wav",
    "gasp": "sounds/breathing.wav",
    "die": "sounds/player_die.wav",
    "dieDrown": "sounds/player_die.wav",
    "hitMarker": "sounds/hit_marker.wav",
    "enterBulletTimeFx": "sounds/slowmo_in.wav",
    "exitBulletTimeFx": "sounds/slowmo_out.wav",
    "aimingReticle": "textures/reticle_aim.png",
    "aimingReticle2": "textures/reticle_dot.png",
    "pickupReticle": "textures/reticle_hand.png",
    "swapReticle": "textures/reticle_swap.png",
    "noPickupReticle": "textures/reticle_no.png",
    "move": "textures/reticle_follow.png",
    "stop": "textures/reticle_stay.png",
    "hitmarkerReticle": "textures/reticle_hit.png",
    "crosshairSize": 0.03,
    "rayMask": -261,  # everything but the ignore-ray layer (2) and the player's own (8)
}


def player_room():
    room = json.loads((CONTENT / "scenes" / "demo_kit_room.json").read_text())
    room = copy.deepcopy(room)
    rig = room["objects"][0]
    player = next(c for c in rig["children"] if c["name"] == "Player")
    comps = [c for c in player["components"] if c["type"] not in ("KitPlayer", "AudioSource")]
    comps += [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0} for _ in range(3)]
    comps.append(dict(PLAYER, nullobj="FpsRig/Player/Hand", posdropobj="FpsRig/Player/DropMarker"))
    player["components"] = comps
    player.setdefault("children", []).extend([{"name": "Hand", "position": [0.3, 1.2, 0.5]},
                                              {"name": "DropMarker"}])
    # The interface brings the game's own touch controls.
    touch_kit = next(c for c in rig["children"] if c["name"] == "touch kit")
    touch_kit["children"] = [c for c in touch_kit.get("children", []) if c["name"] != "Controlcanvas"]
    # The player freezes the game for the kit menu itself.
    camera = next(c for c in rig["children"] if c["name"] == "FpsCamera")
    for comp in camera["components"]:
        if comp["type"] == "KitMenu":
            comp["pauseWhileShown"] = False
    # The rig root is the spawn point the player dissolves.
    room["objects"].insert(1, {"prefab": "PlayerInterface"})
    room["objects"].insert(2, {"name": "NPC Manager", "components": [{"type": "NpcRegistry"}]})
    room["objects"].insert(3, copy.deepcopy(SETTINGS))
    room["// "] = "Generated by tools/player_room/make.py from demo_kit_room: the kit's room with the game's player."
    return room


def main():
    (CONTENT / "prefabs" / "PlayerInterface.json").write_text(
        json.dumps(interface(), ensure_ascii=False, indent=1) + "\n")
    (CONTENT / "scenes" / "demo_player_room.json").write_text(
        json.dumps(player_room(), ensure_ascii=False, indent=1) + "\n")


if __name__ == "__main__":
    main()
