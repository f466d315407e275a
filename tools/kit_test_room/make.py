#!/usr/bin/env python3
"""Writes the shooter kit's player rig prefab and its test room scene.

The rig (content/prefabs/FpsRig.json) and the room (content/scenes/demo_kit_room.json) are
generated so the many primitive view models and room blocks stay consistent; run it again
after editing and commit both outputs.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def box(name, pos, scale, mat, collider=True, tag=None, rot=None, extra=None, layer=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": "primitive:box", "materials": [mat]}]}
    if rot:
        o["rotation"] = rot
    if collider:
        o["components"].append({"type": "BoxCollider"})
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if extra:
        o["components"] += extra
    return o


def part(name, mesh, pos, scale, mat, rot=None, layer=8):
    o = {"name": name, "position": pos, "scale": scale, "layer": layer,
         "components": [{"type": "MeshRenderer", "mesh": "primitive:" + mesh, "materials": [mat], "castShadows": False}]}
    if rot:
        o["rotation"] = rot
    return o


# --- weapons: number, object name, fields, view-model parts ---------------------------------
S = "sounds/"
WEAPONS = [
    (0, "Flashlight", {"kind": "light", "displayName": "Flashlight", "countsTowardTotal": False, "canZoom": False,
                       "fireRate": 0.3, "damage": 0, "flashlight": "./Beam", "drawSound": S + "menu_click.wav"},
     [part("Body", "cylinder", [0, 0, 0.05], [0.05, 0.09, 0.05], "kit_black", [90, 0, 0]),
      part("Head", "cylinder", [0, 0, 0.15], [0.07, 0.02, 0.07], "steel", [90, 0, 0]),
      part("Lens", "cylinder", [0, 0, 0.172], [0.055, 0.004, 0.055], "lamp_glow", [90, 0, 0])]),
    (1, "Knife", {"kind": "melee", "displayName": "Knife", "damage": 35, "fireRate": 0.5, "meleeSwingDelay": 0.15,
                  "meleeRange": 1.8, "canZoom": True, "zoomIsBlock": True, "blockDefenseAmount": 0.5,
                  "blockCoverage": 0.6, "onlyBlockMelee": True, "hitCancelsBlock": True,
                  "swingSound": S + "knife_swing.wav", "blockSound": S + "block_hit.wav", "aimOffset": [-0.1, 0.05, 0]},
     [part("Handle", "box", [0, 0, 0], [0.03, 0.035, 0.11], "kit_black"),
      part("Guard", "box", [0, 0, 0.06], [0.06, 0.015, 0.012], "steel"),
      part("Blade", "box", [0, 0.004, 0.16], [0.008, 0.03, 0.19], "kit_blade")]),
    (2, "M1911", {"kind": "hitscan", "displayName": "M1911", "damage": 25, "ammo": 56, "magazineSize": 7,
                  "bulletsInMagazine": 7, "fireRate": 0.18, "reloadTime": 1.4, "spreadDegrees": 1.5,
                  "aimSpreadDegrees": 0.3, "zoomFov": 50, "recoilBack": 0.04, "recoilUpDegrees": 5,
                  "fireSound": S + "pistol_shot.wav", "reloadSound": S + "reload_mag.wav",
                  "emptySound": S + "dry_fire.wav", "aimOffset": [-0.25, 0.09, -0.05], "showAimingCrosshair": True},
     [part("Slide", "box", [0, 0.03, 0.06], [0.035, 0.035, 0.2], "kit_gunmetal"),
      part("Frame", "box", [0, 0.005, 0.05], [0.033, 0.02, 0.17], "kit_black"),
      part("Grip", "box", [0, -0.05, -0.02], [0.032, 0.1, 0.045], "kit_grip", [-15, 0, 0]),
      part("Sight", "box", [0, 0.052, 0.14], [0.006, 0.01, 0.01], "kit_black")]),
    (3, "Shotgun", {"kind": "hitscan", "displayName": "Shotgun", "damage": 12, "pellets": 8, "spreadDegrees": 5,
                    "aimSpreadDegrees": 3.5, "ammo": 32, "magazineSize": 6, "bulletsInMagazine": 6,
                    "perReloadCount": 1, "fireRate": 0.9, "reloadTime": 0.5, "force": 8, "range": 60,
                    "zoomFov": 50, "recoilBack": 0.09, "recoilUpDegrees": 9,
                    "fireSound": S + "shotgun_blast.wav", "reloadSound": S + "shell_load.wav",
                    "emptySound": S + "dry_fire.wav", "aimOffset": [-0.25, 0.07, 0]},
     [part("Barrel", "cylinder", [0, 0.03, 0.25], [0.03, 0.3, 0.03], "kit_gunmetal", [90, 0, 0]),
      part("Tube", "cylinder", [0, -0.005, 0.2], [0.028, 0.22, 0.028], "kit_black", [90, 0, 0]),
      part("Pump", "box", [0, -0.005, 0.3], [0.045, 0.04, 0.12], "kit_wood"),
      part("Receiver", "box", [0, 0.01, -0.05], [0.05, 0.07, 0.16], "kit_black"),
      part("Stock", "box", [0, -0.03, -0.25], [0.045, 0.08, 0.25], "kit_wood", [8, 0, 0])]),
    (4, "MP5", {"kind": "hitscan", "displayName": "MP5", "damage": 14, "automatic": True, "ammo": 150,
                "magazineSize": 30, "bulletsInMagazine": 30, "fireRate": 0.075, "reloadTime": 1.8,
                "spreadDegrees": 2.5, "aimSpreadDegrees": 0.8, "zoomFov": 48, "recoilBack": 0.015, "recoilUpDegrees": 1.2,
                "fireSound": S + "smg_shot.wav", "reloadSound": S + "reload_mag.wav",
                "emptySound": S + "dry_fire.wav", "aimOffset": [-0.25, 0.06, 0], "showAimingCrosshair": True},
     [part("Body", "box", [0, 0.02, 0.05], [0.05, 0.07, 0.3], "kit_black"),
      part("Barrel", "cylinder", [0, 0.03, 0.25], [0.025, 0.08, 0.025], "kit_gunmetal", [90, 0, 0]),
      part("Mag", "box", [0, -0.07, 0.08], [0.03, 0.14, 0.04], "kit_gunmetal", [10, 0, 0]),
      part("Grip", "box", [0, -0.05, -0.04], [0.035, 0.09, 0.04], "kit_grip", [-15, 0, 0])]),
    (5, "AK47", {"kind": "hitscan", "displayName": "AK47", "damage": 22, "automatic": True, "ammo": 120,
                 "magazineSize": 30, "bulletsInMagazine": 30, "fireRate": 0.1, "reloadTime": 2.2,
                 "spreadDegrees": 3.0, "aimSpreadDegrees": 0.8, "zoomFov": 45, "recoilBack": 0.025, "recoilUpDegrees": 2.2,
                 "fireSound": S + "rifle_shot.wav", "reloadSound": S + "reload_mag.wav",
                 "emptySound": S + "dry_fire.wav", "aimOffset": [-0.25, 0.065, 0]},
     [part("Receiver", "box", [0, 0.02, 0.0], [0.05, 0.07, 0.3], "kit_gunmetal"),
      part("Handguard", "box", [0, 0.015, 0.24], [0.05, 0.05, 0.18], "kit_wood"),
      part("Barrel", "cylinder", [0, 0.035, 0.4], [0.02, 0.1, 0.02], "kit_black", [90, 0, 0]),
      part("Mag", "box", [0, -0.08, 0.06], [0.03, 0.16, 0.05], "kit_gunmetal", [20, 0, 0]),
      part("Stock", "box", [0, -0.01, -0.28], [0.045, 0.07, 0.26], "kit_wood", [6, 0, 0])]),
    (6, "MP4", {"kind": "hitscan", "displayName": "M4", "damage": 20, "automatic": True, "ammo": 150,
                "magazineSize": 30, "bulletsInMagazine": 30, "fireRate": 0.085, "reloadTime": 2.0,
                "spreadDegrees": 2.2, "aimSpreadDegrees": 0.5, "zoomFov": 42, "recoilBack": 0.02, "recoilUpDegrees": 1.6,
                "fireSound": S + "rifle_shot.wav", "reloadSound": S + "reload_mag.wav",
                "emptySound": S + "dry_fire.wav", "aimOffset": [-0.25, 0.04, 0]},
     [part("Receiver", "box", [0, 0.02, 0.0], [0.05, 0.08, 0.28], "kit_black"),
      part("Rail", "box", [0, 0.07, 0.0], [0.02, 0.02, 0.26], "kit_gunmetal"),
      part("Handguard", "cylinder", [0, 0.02, 0.24], [0.05, 0.1, 0.05], "kit_black", [90, 0, 0]),
      part("Barrel", "cylinder", [0, 0.02, 0.4], [0.018, 0.08, 0.018], "kit_gunmetal", [90, 0, 0]),
      part("Mag", "box", [0, -0.08, 0.05], [0.028, 0.15, 0.06], "kit_gunmetal", [8, 0, 0]),
      part("Stock", "box", [0, -0.005, -0.26], [0.04, 0.07, 0.2], "kit_black")]),
    (7, "Sniper", {"kind": "hitscan", "displayName": "Sniper", "damage": 90, "ammo": 30, "magazineSize": 5,
                   "bulletsInMagazine": 5, "fireRate": 1.3, "reloadTime": 2.6, "spreadDegrees": 4.0,
                   "aimSpreadDegrees": 0.0, "zoomFov": 12, "scope": True, "range": 500, "force": 12,
                   "recoilBack": 0.08, "recoilUpDegrees": 8, "showZoomedCrosshair": True,
                   "fireSound": S + "sniper_shot.wav", "reloadSound": S + "bolt_cycle.wav",
                   "emptySound": S + "dry_fire.wav", "scopeOverlay": "./ScopeView", "aimOffset": [-0.25, 0.02, 0]},
     [part("Receiver", "box", [0, 0.02, 0.0], [0.05, 0.07, 0.35], "kit_olive"),
      part("Barrel", "cylinder", [0, 0.03, 0.45], [0.022, 0.28, 0.022], "kit_black", [90, 0, 0]),
      part("Scope", "cylinder", [0, 0.095, 0.02], [0.045, 0.14, 0.045], "kit_black", [90, 0, 0]),
      part("Bolt", "box", [0.04, 0.03, -0.05], [0.04, 0.015, 0.015], "steel"),
      part("Stock", "box", [0, -0.02, -0.3], [0.05, 0.09, 0.28], "kit_olive", [5, 0, 0])]),
    (8, "Bow", {"kind": "projectile", "displayName": "Bow", "damage": 60, "ammo": 20, "fireRate": 0.9,
                "projectileSpeed": 45, "projectilePrefab": "../../../../../../Projectiles/ArrowTemplate", "zoomFov": 45,
                "fireSound": S + "bow_release.wav", "aimOffset": [-0.2, 0.05, 0]},
     [part("Grip", "box", [0, 0, 0.1], [0.03, 0.1, 0.03], "kit_grip"),
      part("LimbTop", "box", [0, 0.22, 0.06], [0.02, 0.36, 0.025], "kit_wood", [-14, 0, 0]),
      part("LimbBottom", "box", [0, -0.22, 0.06], [0.02, 0.36, 0.025], "kit_wood", [14, 0, 0]),
      part("String", "box", [0, 0, 0.0], [0.003, 0.78, 0.003], "kit_string"),
      part("Arrow", "box", [0.015, 0.0, 0.15], [0.008, 0.008, 0.55], "kit_wood")]),
    (9, "Katana", {"kind": "melee", "displayName": "Katana", "damage": 60, "fireRate": 0.75, "meleeSwingDelay": 0.22,
                   "meleeRange": 2.3, "meleeRadius": 0.4, "zoomIsBlock": True, "blockDefenseAmount": 0.75,
                   "blockCoverage": 0.5, "swingSound": S + "katana_swing.wav", "blockSound": S + "block_hit.wav",
                   "aimOffset": [-0.15, 0.05, 0]},
     [part("Handle", "box", [0, 0, -0.05], [0.03, 0.03, 0.22], "kit_grip"),
      part("Guard", "cylinder", [0, 0, 0.07], [0.08, 0.008, 0.08], "kit_gold", [90, 0, 0]),
      part("Blade", "box", [0, 0.005, 0.45], [0.008, 0.035, 0.75], "kit_blade")]),
    (10, "FragGrenade", {"kind": "thrown", "displayName": "Grenade", "damage": 120, "ammo": 4, "fireRate": 1.2,
                         "projectileSpeed": 14, "projectilePrefab": "../../../../../../Projectiles/GrenadeTemplate", "canZoom": False,
                         "fireSound": S + "grenade_throw.wav"},
     [part("Body", "sphere", [0, 0, 0.05], [0.07, 0.085, 0.07], "kit_olive"),
      part("Lever", "box", [0.03, 0.045, 0.05], [0.01, 0.05, 0.015], "steel"),
      part("Pin", "cylinder", [-0.02, 0.06, 0.05], [0.02, 0.004, 0.02], "steel", [0, 0, 90])]),
    (11, "Unarmed", {"kind": "unarmed", "displayName": "Hands", "unarmed": True, "owned": True,
                     "countsTowardTotal": False, "canZoom": False, "damage": 0}, []),
    (12, "Baseball", {"kind": "unarmed", "displayName": "Baseball", "countsTowardTotal": False, "canZoom": False,
                      "damage": 0}, []),
    (13, "Shield", {"kind": "shield", "displayName": "Shield", "damage": 15, "fireRate": 0.8, "meleeSwingDelay": 0.2,
                    "meleeRange": 1.6, "zoomIsBlock": True, "blockDefenseAmount": 0.9, "blockCoverage": 0.3,
                    "hitCancelsBlock": False, "swingSound": S + "katana_swing.wav", "blockSound": S + "block_hit.wav",
                    "aimOffset": [-0.15, 0.05, -0.05]},
     [part("Plate", "box", [-0.1, 0, 0.15], [0.45, 0.6, 0.03], "kit_shield"),
      part("Rim", "box", [-0.1, 0.3, 0.15], [0.47, 0.03, 0.04], "steel"),
      part("Boss", "sphere", [-0.1, 0, 0.17], [0.1, 0.1, 0.05], "steel")]),
    (14, "Minigun", {"kind": "hitscan", "displayName": "Minigun", "damage": 15, "automatic": True, "ammo": 600,
                     "magazineSize": 200, "bulletsInMagazine": 200, "fireRate": 0.045, "reloadTime": 3.5,
                     "spreadDegrees": 4.0, "aimSpreadDegrees": 3.0, "canZoom": False, "recoilBack": 0.01,
                     "recoilUpDegrees": 0.6, "fireSound": S + "minigun_shot.wav", "reloadSound": S + "reload_mag.wav",
                     "emptySound": S + "dry_fire.wav"},
     [part("Housing", "cylinder", [-0.05, -0.02, 0.0], [0.12, 0.12, 0.12], "kit_gunmetal", [90, 0, 0])] +
     [part("Barrel%d" % i, "cylinder", [-0.05 + 0.035 * c, -0.02 + 0.035 * s, 0.35], [0.022, 0.25, 0.022],
           "kit_black", [90, 0, 0]) for i, (c, s) in enumerate([(1, 0), (0.5, 0.87), (-0.5, 0.87), (-1, 0), (-0.5, -0.87), (0.5, -0.87)])] +
     [part("Handle", "box", [-0.05, 0.1, -0.02], [0.03, 0.05, 0.15], "kit_black")]),
]


def weapon_object(num, name, fields, parts, owned=False):
    fields = dict(fields)
    if owned or name == "Flashlight":
        fields["owned"] = True
    comps = [dict({"type": "Weapon"}, **fields), {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0}]
    o = {"name": name, "layer": 8, "components": comps, "children": list(parts)}
    muzzles = {"M1911": 0.17, "Shotgun": 0.56, "MP5": 0.35, "AK47": 0.51, "MP4": 0.49, "Sniper": 0.74, "Minigun": 0.62}
    if name in muzzles:
        z = muzzles[name]
        y = -0.02 if name == "Minigun" else 0.03
        comps[0]["muzzleFlash"] = "./Flash"
        o["children"].append({"name": "Flash", "active": False, "position": [0, y, z], "layer": 8, "components": [
            {"type": "Light", "color": [1, 0.75, 0.4, 1], "intensity": 2.5, "range": 6}], "children": [
            part("Star", "quad", [0, 0, 0.06], [0.2, 0.2, 0.2], "kit_flash", [0, 0, 0]),
            part("Cross", "quad", [0, 0, 0.06], [0.12, 0.26, 0.12], "kit_flash", [0, 0, 45])]})
    if name == "Flashlight":
        o["children"].append({"name": "Beam", "position": [0, 0, 0.18], "components": [
            {"type": "Light", "lightType": "Spot", "color": [1, 0.95, 0.85, 1], "intensity": 2.2, "range": 22,
             "spotAngle": 50, "shadows": False},
            {"type": "Flashlight", "toggleKey": "f", "clickSound": S + "menu_click.wav"},
            {"type": "AudioSource", "playOnAwake": False}]})
    if name == "Sniper":
        def inset(x, y, w, h):
            return {"x": x, "y": y, "width": w, "height": h}
        o["children"].append({"name": "ScopeView", "active": False, "components": [
            {"type": "ScopeOverlay", "lens": "./Lens", "left": "./Left", "right": "./Right"}], "children": [
            {"name": "Lens", "position": [0.5, 0.5, 5], "components": [
                {"type": "OverlayImage", "texture": "textures/scope.png", "color": [1, 1, 1, 1],
                 "pixelInset": inset(-400, -400, 800, 800)}]},
            {"name": "Left", "position": [0.5, 0.5, 5], "components": [
                {"type": "OverlayImage", "color": [0, 0, 0, 1], "pixelInset": inset(-2399, -2000, 2000, 4000)}]},
            {"name": "Right", "position": [0.5, 0.5, 5], "components": [
                {"type": "OverlayImage", "color": [0, 0, 0, 1], "pixelInset": inset(399, -2000, 2000, 4000)}]}]})
    return o


def touch_controls():
    """The on-screen controls: a move stick on the left, a look area on the right, buttons."""
    def control(name, kind, rect, button=None, color=(1, 1, 1, 0.25)):
        comps = [{"type": "TouchButton", "kind": kind, "rect": list(rect)}]
        if button:
            comps[0]["button"] = button
        if kind != "look":
            comps.append({"type": "OverlayImage", "texture": "textures/particle_dot.png", "color": list(color),
                          "pixelInset": {"x": 0, "y": 0, "width": 0, "height": 0}})
        return {"name": name, "components": comps}
    return [
        {"name": "Controlcanvas", "children": [
            control("stick", "stick", (0.0, 0.45, 0.35, 0.55)),
            control("touchpanel", "look", (0.35, 0.0, 0.65, 1.0)),
            control("buttonfire", "button", (0.86, 0.55, 0.12, 0.2), "Fire", (1, 0.4, 0.3, 0.35)),
            control("buttonzoom", "button", (0.74, 0.62, 0.1, 0.17), "Zoom"),
            control("buttonjump", "button", (0.86, 0.78, 0.1, 0.17), "Jump"),
            control("buttonuse", "button", (0.74, 0.42, 0.1, 0.17), "Use"),
            control("buttonreload", "button", (0.62, 0.78, 0.1, 0.17), "Reload"),
            control("buttoncrouch", "button", (0.74, 0.82, 0.1, 0.17), "Crouch"),
            control("buttonprone", "button", (0.62, 0.6, 0.1, 0.17), "Prone"),
        ]},
        {"name": "TouchControlsLayout", "components": [{"type": "TouchControlsView"}]},
    ]


def rig(kit_player=False):
    # The test room owns every weapon and carries the kit's own player vitals.
    weapons = [weapon_object(*w, owned=kit_player) for w in WEAPONS]
    refs = ["./Pivot/Hand/" + w[1] for w in WEAPONS]
    return {
        "name": "FpsRig",
        "children": [
            {"name": "touch kit", "components": [{"type": "VirtualButtons", "mousePressesTouchButtons": False}],
             "children": touch_controls()},
            {"name": "Player", "tag": "Player", "layer": 8, "components": [
                {"type": "CharacterMover", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0], "stepOffset": 0.35},
                {"type": "InputController"},
                {"type": "Walker", "crouchedStateObj": "./Crouched", "standingStateObj": "./Standing",
                 "footsteps": "./Feet"},
                {"type": "AimingController", "zoomMode": "both"},
                {"type": "WorldRecenter"},
                {"type": "PlayerBody", "clothes": "kit_jacket", "skin": "kit_skin", "trousers": "kit_jeans"},
                {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0}] +
               ([{"type": "KitPlayer", "painSound": S + "pain_small.wav", "dieSound": S + "pain_big.wav"}]
                if kit_player else []),
             "children": [
                 {"name": "Crouched", "active": False},
                 {"name": "Standing"},
                 {"name": "Feet", "components": [
                     {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
                     {"type": "Footsteps",
                      "dirtLanding": S + "land_dirt.wav", "metalLanding": S + "land_metal.wav",
                      "woodLanding": S + "land_wood.wav", "waterLanding": S + "land_water.wav",
                      "stoneLanding": S + "land_stone.wav",
                      "dirtSteps": [S + "step_dirt_%d.wav" % i for i in range(1, 5)],
                      "metalSteps": [S + "step_metal_%d.wav" % i for i in range(1, 5)],
                      "woodSteps": [S + "step_wood_%d.wav" % i for i in range(1, 5)],
                      "waterSteps": [S + "step_water_%d.wav" % i for i in range(1, 5)],
                      "stoneSteps": [S + "step_stone_%d.wav" % i for i in range(1, 5)]}]}]},
            {"name": "FpsCamera", "position": [0, 1.6, 0], "components": [
                {"type": "MouseLook", "playerBody": "../Player"},
                {"type": "KitMenu", "enabled": False, "pauseWhileShown": True},
                {"type": "PlayerMover"}],
             "children": [
                 {"name": "Main Camera", "tag": "MainCamera", "components": [
                     {"type": "Camera", "fieldOfView": 65, "nearClipPlane": 0.1, "farClipPlane": 200,
                      "cullingMask": -1 - (1 << 8)},
                     {"type": "AudioListener"},
                     {"type": "Animation", "clips": ["CameraShake"], "playAutomatically": False},
                     {"type": "CameraController", "playerObj": "../../Player", "weaponObj": "./Weapons",
                      "weaponCameraObj": "./WeaponCamera"}],
                  "children": [
                      # The hands are drawn by a camera of their own over the scene, so a weapon
                      # held against a wall never sinks into it.
                      {"name": "WeaponCamera", "components": [
                          {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.02, "farClipPlane": 5,
                           "clearFlags": "DepthOnly", "cullingMask": 1 << 8, "depth": 1}]},
                      {"name": "Weapons", "components": [
                          {"type": "WeaponInventory", "weaponOrder": refs,
                           "maxWeapons": 16, "startWeapon": 0},
                          {"type": "WeaponEffects",
                           "dirtImpacts": [S + "bullet_impact.wav"], "stoneImpacts": [S + "bullet_impact.wav"],
                           "woodImpacts": [S + "wood_break.wav"], "metalImpacts": [S + "metal_hit.wav"],
                           "waterImpacts": [S + "step_water_1.wav"], "fleshImpacts": [S + "flesh_hit.wav"],
                           "fleshMeleeImpacts": [S + "flesh_stab.wav"]}],
                       "children": [
                           {"name": "Pivot", "components": [{"type": "WeaponPivot"}], "children": [
                               {"name": "Hand", "position": [0.22, -0.2, 0.42], "children": weapons}]}]}]}]},
            {"name": "Projectiles", "children": [
                {"name": "ArrowTemplate", "active": False, "layer": 0, "components": [
                    {"type": "RigidBody", "mass": 0.1},
                    {"type": "BoxCollider", "size": [0.03, 0.03, 0.7]},
                    {"type": "BowArrow", "hitSound": S + "flesh_stab.wav"}],
                 "children": [part("Shaft", "box", [0, 0, 0], [0.012, 0.012, 0.7], "kit_wood", layer=0),
                              part("Head", "box", [0, 0, 0.36], [0.025, 0.025, 0.05], "steel", layer=0),
                              part("Fletch", "box", [0, 0, -0.3], [0.004, 0.05, 0.1], "kit_red", layer=0)]},
                {"name": "GrenadeTemplate", "active": False, "layer": 0, "components": [
                    {"type": "RigidBody", "mass": 0.4},
                    {"type": "SphereCollider", "radius": 0.5},
                    {"type": "Explosion", "armed": True, "fuseSeconds": 3.0, "radius": 6, "damage": 120,
                     "sound": S + "explosion.wav"}],
                 "children": [part("Body", "sphere", [0, 0, 0], [1, 1.2, 1], "kit_olive", layer=0)]}]},
        ],
    }


# --- the room -------------------------------------------------------------------------------
def light(name, pos, color, intensity, rng):
    return {"name": name, "position": pos,
            "components": [{"type": "Light", "color": color, "intensity": intensity, "range": rng}]}


def room():
    objs = []
    # Floor in three pieces around the pool (x -14..-8, z 6..12).
    objs.append(box("FloorSouth", [0, -0.25, -4.5], [30, 0.5, 21], "kit_concrete"))
    objs.append(box("FloorNorthEast", [3.5, -0.25, 10.5], [23, 0.5, 9], "kit_concrete"))
    objs.append(box("FloorNorthWest", [-11.5, -0.25, 13.5], [7, 0.5, 3], "kit_concrete"))
    objs.append(box("FloorPoolWest", [-14.5, -0.25, 9], [1, 0.5, 6], "kit_concrete"))
    objs.append(box("Ceiling", [0, 8.05, 0], [30, 0.1, 30], "kit_ceiling"))
    for name, pos, scale in [("WallNorth", [0, 4.0, 15.05], [30.2, 8.0, 0.1]),
                             ("WallSouth", [0, 4.0, -15.05], [30.2, 8.0, 0.1]),
                             ("WallEast", [15.05, 4.0, 0], [0.1, 8.0, 30]),
                             ("WallWest", [-15.05, 4.0, 0], [0.1, 8.0, 30])]:
        objs.append(box(name, pos, scale, "kit_wall", tag="Stone"))
    # One pad a ground tag.
    pads = [("Dirt", "kit_dirt"), ("Metal", "kit_metal"), ("Wood", "kit_wood_floor"),
            ("Stone", "kit_stone"), ("Water", "kit_puddle")]
    for i, (tag, mat) in enumerate(pads):
        x = -8 + 4 * i
        objs.append(box("Pad" + tag, [x, 0.01, -8], [3.6, 0.02, 3.6], mat, tag=tag))
        objs.append({"name": "Label" + tag, "position": [x, 0.03, -9.6], "rotation": [90, 0, 0],
                     "components": [{"type": "Text3D", "text": tag, "size": 0.4, "fontSize": 48,
                                     "color": [0.9, 0.9, 0.85, 1], "alignment": "Center"}]})
    # Stairs: eight 0.2 m steps up to a landing at 1.6 m.
    for i in range(8):
        h = 0.2 * (i + 1)
        objs.append(box("Step%d" % (i + 1), [9, h / 2, 0.35 * i + 0.175], [2.4, h, 0.35], "kit_wood_floor", tag="Wood"))
    objs.append(box("StairLanding", [9, 0.8, 4.3], [2.4, 1.6, 3.2], "kit_concrete"))
    # A 20 degree ramp up to a 2 m deck.
    objs.append(box("Ramp", [-8, 1.0 - 0.18, 2.75], [2.4, 0.2, 5.85], "kit_metal", tag="Metal", rot=[-20, 0, 0]))
    objs.append(box("RampDeck", [-8, 0.95, 7.0], [2.4, 1.9, 3.0], "kit_concrete"))
    # A crawl space: ceiling at 1.3 m, too low to stand.
    objs.append(box("CrawlLeft", [-0.9, 0.65, 3], [0.2, 1.3, 4], "kit_wall"))
    objs.append(box("CrawlRight", [0.9, 0.65, 3], [0.2, 1.3, 4], "kit_wall"))
    objs.append(box("CrawlCeiling", [0, 1.5, 3], [2.0, 0.4, 4], "kit_concrete"))
    # A ladder up a 3 m tower.
    objs.append(box("Tower", [4, 1.5, 13.5], [3, 3, 3], "kit_concrete"))
    objs.append({"name": "Ladder", "position": [4, 0, 11.9], "children":
                 [box("RailLeft", [-0.35, 1.6, 0], [0.06, 3.2, 0.06], "steel", collider=False),
                  box("RailRight", [0.35, 1.6, 0], [0.06, 3.2, 0.06], "steel", collider=False)] +
                 [box("Rung%d" % i, [0, 0.3 * (i + 1), 0], [0.7, 0.04, 0.04], "steel", collider=False)
                  for i in range(10)] +
                 [{"name": "Climb", "position": [0, 1.7, -0.05],
                   "components": [{"type": "BoxCollider", "size": [1.0, 3.4, 0.9], "isTrigger": True},
                                  {"type": "WalkerVolume", "kind": "Ladder"}]}]})
    # The pool: 2.5 m deep with steps out on its east side.
    objs.append(box("PoolBottom", [-11, -2.75, 9], [6, 0.5, 6], "kit_tiles", tag="Stone"))
    for name, pos, scale in [("PoolWallS", [-11, -1.25, 5.95], [6, 2.5, 0.1]),
                             ("PoolWallN", [-11, -1.25, 12.05], [6, 2.5, 0.1]),
                             ("PoolWallW", [-14.05, -1.25, 9], [0.1, 2.5, 6]),
                             ("PoolWallE", [-7.95, -1.25, 9], [0.1, 2.5, 6])]:
        objs.append(box(name, pos, scale, "kit_tiles", tag="Stone"))
    for i in range(6):
        top = -2.5 + 0.4 * (i + 1)
        objs.append(box("PoolStep%d" % (i + 1), [-8.3 - 0.0, (top - 2.5) / 2, 11.6 - 0.55 * i + 0.0], [0.6, top + 2.5, 0.5], "kit_tiles", tag="Stone"))
    objs.append({"name": "Water", "position": [-11, -1.4, 9], "components": [
        {"type": "BoxCollider", "size": [6, 2.2, 6], "isTrigger": True},
        {"type": "WalkerVolume", "kind": "Water", "surfaceHeight": 1.1}]})
    objs.append(box("WaterSurface", [-11, -0.3, 9], [6, 0.01, 6], "kit_water", collider=False))
    # The weapon rack: a long table with every weapon to pick up.
    objs.append(box("RackTable", [-2, 0.45, -12.8], [10, 0.9, 1.0], "kit_wood"))
    rack = [("Knife", 1), ("M1911", 2), ("Shotgun", 3), ("MP5", 4), ("AK47", 5), ("M4", 6), ("Sniper", 7),
            ("Bow", 8), ("Katana", 9), ("Grenade", 10), ("Shield", 13), ("Minigun", 14)]
    for i, (name, num) in enumerate(rack):
        x = -6.5 + 0.8 * i
        objs.append({"name": "Pickup" + name, "tag": "Usable", "position": [x, 1.0, -12.8], "components": [
            {"type": "BoxCollider", "size": [0.6, 0.2, 0.6], "isTrigger": False},
            {"type": "WeaponPickup", "weaponNumber": num, "ammo": 30, "removeOnUse": False,
             "sound": S + "key_pickup.wav"}], "children": [
            box("Model", [0, 0, 0], [0.5, 0.1, 0.12], "kit_gunmetal", collider=False),
            {"name": "Tag", "position": [0, 0.2, 0.35], "rotation": [0, 180, 0], "components": [
                {"type": "Text3D", "text": name, "size": 0.12, "fontSize": 32, "color": [1, 1, 1, 1], "alignment": "Center"}]}]})
    # Supplies.
    objs.append({"name": "HealthKit", "tag": "Usable", "position": [5, 0.15, -12], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_white"]}, {"type": "BoxCollider"},
        {"type": "HealthPickup", "healAmt": 25, "sound": S + "key_pickup.wav"}], "scale": [0.4, 0.3, 0.3]})
    objs.append({"name": "Food", "tag": "Usable", "position": [6, 0.1, -12], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_gold"]}, {"type": "BoxCollider"},
        {"type": "FoodPickup", "pickupSound": S + "key_pickup.wav", "fullSound": S + "menu_click.wav",
         "removeOnUse": True}], "scale": [0.3, 0.2, 0.3]})
    objs.append({"name": "Drink", "tag": "Usable", "position": [7, 0.15, -12], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:cylinder", "materials": ["kit_water"]}, {"type": "BoxCollider"},
        {"type": "DrinkPickup", "healAmt": 5, "thirstAmt": -30, "sound": S + "key_pickup.wav"}], "scale": [0.12, 0.15, 0.12]})
    # Targets with hit locations, and the tagged surfaces of the game's rules.
    for i, x in enumerate([-3, 0, 3]):
        objs.append({"name": "Target%d" % (i + 1), "position": [x, 0, 10], "rotation": [0, 180, 0],
                     "components": [{"type": "TrainingTarget", "hitPoints": 100}], "children": [
            box("Body", [0, 1.1, 0], [0.5, 0.8, 0.25], "kit_target", layer=13,
                extra=[{"type": "TrainingTargetPart", "damageMultiplier": 1.0}]),
            box("Head", [0, 1.7, 0], [0.3, 0.3, 0.3], "kit_target_head", layer=13,
                extra=[{"type": "TrainingTargetPart", "damageMultiplier": 2.0}]),
            box("Legs", [0, 0.35, 0], [0.4, 0.7, 0.2], "kit_target", layer=13,
                extra=[{"type": "TrainingTargetPart", "damageMultiplier": 0.5}])]})
    for i, tag in enumerate(["Slender", "kid", "Brian"]):
        objs.append(box("Surface" + tag, [12, 1.2, -6 + 3 * i], [0.3, 2.4, 1.6], "kit_red", tag=tag))
        objs.append({"name": "Sign" + tag, "position": [11.8, 2.7, -6 + 3 * i], "rotation": [0, 90, 0],
                     "components": [{"type": "Text3D", "text": tag, "size": 0.3, "fontSize": 48,
                                     "color": [1, 1, 1, 1], "alignment": "Center"}]})
    # A breakable crate and explosive barrels.
    objs.append({"name": "Crate", "position": [2, 0.4, -4], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["arena_crate"]}, {"type": "BoxCollider"},
        {"type": "BreakableObject", "hitPoints": 40}], "scale": [0.8, 0.8, 0.8]})
    for i, x in enumerate([4.5, 5.5]):
        objs.append({"name": "Barrel%d" % (i + 1), "position": [x, 0.6, 4], "components": [
            {"type": "MeshRenderer", "mesh": "primitive:cylinder", "materials": ["kit_red"]},
            {"type": "CapsuleCollider", "radius": 0.5, "height": 2.0},
            {"type": "Explosion", "hitPoints": 20, "radius": 5, "damage": 80, "sound": S + "explosion.wav"}],
            "scale": [0.7, 0.6, 0.7]})
    objs.append({"name": "Mine", "position": [-4, 0.03, 6], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:cylinder", "materials": ["kit_olive"]},
        {"type": "SphereCollider", "radius": 3.0, "isTrigger": True},
        {"type": "Mine", "radius": 4, "damage": 100, "sound": S + "explosion.wav"}], "scale": [0.35, 0.03, 0.35]})
    objs.append({"name": "Spikes", "position": [12, 0.05, 8], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_red"]},
        {"type": "BoxCollider", "isTrigger": True, "size": [1, 6, 1]},
        {"type": "DamageVolume", "damagePerSecond": 20}], "scale": [2, 0.1, 2]})
    objs.append({"name": "Trap", "tag": "Usable", "position": [12, 0.3, 11], "components": [
        {"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["kit_gold"]}, {"type": "BoxCollider"},
        {"type": "ItemTrap", "sound": S + "door_rattle.wav"}], "scale": [0.5, 0.5, 0.5]})
    # The way back to Main, as every demo has.
    objs.append({"name": "Dev", "components": [{"type": "back_to_menu4"}]})
    # Light.
    objs.append({"name": "Sun", "rotation": [50, 30, 0], "components": [
        {"type": "Light", "lightType": "Directional", "color": [0.9, 0.88, 0.8, 1], "intensity": 0.6}]})
    for i, (x, z) in enumerate([(-8, -8), (0, -8), (8, -8), (-8, 6), (0, 6), (8, 6), (0, 12)]):
        objs.append(light("Lamp%d" % (i + 1), [x, 7.0, z], [1, 0.95, 0.85, 1], 1.4, 16))
    return objs


MATERIALS = {
    "kit_concrete": {"shader": "Lit", "properties": {"_Color": [0.75, 0.75, 0.73, 1], "_MainTex": "textures/concrete.png", "_MainTex_ST": [8, 8, 0, 0]}},
    "kit_ceiling": {"shader": "Lit", "properties": {"_Color": [0.8, 0.8, 0.8, 1], "_MainTex": "textures/ceiling_tiles.png", "_MainTex_ST": [10, 10, 0, 0]}},
    "kit_wall": {"shader": "Lit", "properties": {"_Color": [0.8, 0.78, 0.72, 1], "_MainTex": "textures/plaster.png", "_MainTex_ST": [6, 2, 0, 0]}},
    "kit_dirt": {"shader": "Lit", "properties": {"_Color": [1, 1, 1, 1], "_MainTex": "textures/dirt.png"}},
    "kit_metal": {"shader": "Lit", "properties": {"_Color": [0.8, 0.82, 0.85, 1], "_MainTex": "textures/metal.png"}},
    "kit_wood_floor": {"shader": "Lit", "properties": {"_Color": [1, 1, 1, 1], "_MainTex": "textures/wood.png"}},
    "kit_stone": {"shader": "Lit", "properties": {"_Color": [0.7, 0.7, 0.72, 1], "_MainTex": "textures/floor_tiles.png", "_MainTex_ST": [2, 2, 0, 0]}},
    "kit_tiles": {"shader": "Lit", "properties": {"_Color": [0.6, 0.8, 0.9, 1], "_MainTex": "textures/floor_tiles.png", "_MainTex_ST": [3, 3, 0, 0]}},
    "kit_puddle": {"shader": "Lit", "properties": {"_Color": [0.25, 0.35, 0.5, 1], "_Glossiness": 0.9}},
    "kit_water": {"shader": "Unlit", "properties": {"_Color": [0.2, 0.45, 0.7, 0.55]}, "renderQueue": 3000},
    "kit_black": {"shader": "Lit", "properties": {"_Color": [0.06, 0.06, 0.07, 1]}},
    "kit_gunmetal": {"shader": "Lit", "properties": {"_Color": [0.22, 0.23, 0.25, 1], "_MainTex": "textures/metal.png"}},
    "kit_grip": {"shader": "Lit", "properties": {"_Color": [0.25, 0.15, 0.08, 1]}},
    "kit_wood": {"shader": "Lit", "properties": {"_Color": [0.75, 0.5, 0.3, 1], "_MainTex": "textures/wood.png"}},
    "kit_olive": {"shader": "Lit", "properties": {"_Color": [0.3, 0.35, 0.18, 1]}},
    "kit_blade": {"shader": "Lit", "properties": {"_Color": [0.85, 0.87, 0.9, 1], "_Glossiness": 0.8}},
    "kit_gold": {"shader": "Lit", "properties": {"_Color": [0.85, 0.65, 0.2, 1]}},
    "kit_string": {"shader": "Unlit", "properties": {"_Color": [0.9, 0.9, 0.85, 1]}},
    "kit_shield": {"shader": "Lit", "properties": {"_Color": [0.3, 0.32, 0.4, 1], "_MainTex": "textures/metal.png"}},
    "kit_flash": {"shader": "Unlit", "properties": {"_Color": [1, 0.85, 0.5, 0.85], "_MainTex": "textures/glow.png"}, "renderQueue": 3000},
    "kit_red": {"shader": "Lit", "properties": {"_Color": [0.7, 0.12, 0.1, 1]}},
    "kit_white": {"shader": "Lit", "properties": {"_Color": [0.95, 0.95, 0.95, 1]}},
    "kit_target": {"shader": "Lit", "properties": {"_Color": [0.85, 0.75, 0.55, 1]}},
    "kit_jacket": {"shader": "Lit", "properties": {"_Color": [0.55, 0.16, 0.12, 1]}},
    "kit_jeans": {"shader": "Lit", "properties": {"_Color": [0.18, 0.24, 0.38, 1]}},
    "kit_skin": {"shader": "Lit", "properties": {"_Color": [0.88, 0.7, 0.56, 1]}},
    "kit_target_head": {"shader": "Lit", "properties": {"_Color": [0.9, 0.3, 0.2, 1]}},
}


def main():
    with open(os.path.join(ROOT, "content/prefabs/FpsRig.json"), "w") as f:
        json.dump(rig(), f, indent=1, ensure_ascii=False)
        f.write("\n")
    scene = {
        "// ": "The shooter kit's test room: a floor of each ground tag, stairs, a ramp, a ladder, a pool, "
               "a crawl space, a weapon rack, supplies, targets, a breakable and explosives.",
        "settings": {"render": {"ambientLight": [0.25, 0.25, 0.28]}},
        "objects": [dict(rig(kit_player=True), position=[0, 0, -11])] + room(),
    }
    with open(os.path.join(ROOT, "content/scenes/demo_kit_room.json"), "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")
    for name, m in MATERIALS.items():
        with open(os.path.join(ROOT, "content/materials/%s.json" % name), "w") as f:
            json.dump(m, f)
            f.write("\n")


if __name__ == "__main__":
    main()
