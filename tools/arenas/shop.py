#!/usr/bin/env python3
"""Lays out the two shop pages' 3D pieces (content/scenes/Weapons.json and Weapons2.json) so they
read at any screen shape: each weapon's preview, name and upgrade texts follow its column of
buttons through a ShopColumn, placed as they stand on a 1280 x 720 screen; the previews are
sized to fill their column and centred on it; the canvas matches the screen's width, so the
columns always fit side by side; the wall is large enough to fill a tall screen; the rack is lit.

Run from the repository root after editing a page: python3 tools/arenas/shop.py
"""
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "content" / "scenes"
PAGES = {"Weapons": ["M1911", "Shotgun", "MP5", "AK47", "M4", "Sniper"],
         "Weapons2": ["Knife", "Bow", "Katana", "Grenade", "Shield"]}
# The reference screen the pages are authored for, and the share of a column a preview fills.
W, H = 1280, 720
FILL_WIDTH, FILL_HEIGHT = 0.92, 140
MAX_SCALE = 3.3
# A pistol filling its column would look larger than the rifles beside it.
SCALE_CAP = {"M1911": 2.4}


def rot_z(deg, p):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [p[0] * c - p[1] * s, p[0] * s + p[1] * c]


def outline(node, tilt):
    """The preview's corners in the plane of the wall, its own tilt applied (unit primitives:
    boxes 1 across, cylinders 1 across and 2 long, spheres 1 across)."""
    points = []
    for ch in node.get("children", []):
        mesh = ch["components"][0]["mesh"]
        sx, sy = ch.get("scale", [1, 1, 1])[:2]
        if mesh == "primitive:cylinder":
            sy *= 2
        spin = ch.get("rotation", [0, 0, 0])[2]
        px, py = ch.get("position", [0, 0, 0])[:2]
        for cx in (-0.5, 0.5):
            for cy in (-0.5, 0.5):
                x, y = rot_z(spin, [cx * sx, cy * sy])
                points.append(rot_z(tilt, [x + px, y + py]))
    return points


def camera(scene):
    cam = next(o for o in scene["objects"] if o["name"] == "Main Camera")
    return cam["position"], math.tan(math.radians(30))


def screen(cam, t, p):
    """Where a world point shows on the reference screen (vertical field of view 60)."""
    d = p[2] - cam[2]
    return [W / 2 + (p[0] - cam[0]) / (d * t) * H / 2, H / 2 - (p[1] - cam[1]) / (d * t) * H / 2], d


def button_centre(canvas, name):
    b = next(ch for ch in canvas["children"] if ch["name"] == name)
    rt = next(c for c in b["components"] if c["type"] == "RectTransform")
    return [W / 2 + rt["anchoredPosition"][0], H / 2 + rt["anchoredPosition"][1]]


def follow(node, column, at, depth, centre):
    node["components"] = [c for c in node.get("components", []) if c["type"] != "ShopColumn"]
    node["components"].append({"type": "ShopColumn", "column": "Canvas/" + column,
                               "offset": [round(at[0] - centre[0], 1), round(at[1] - centre[1], 1)],
                               "depth": round(depth, 3)})


# The portrait arrangement: rows of three columns on a canvas 720 wide, the title at the top and
# the back and soldier buttons at the bottom.
PORTRAIT_REFERENCE = [720, 1280]
PORTRAIT_PITCH = 230
PORTRAIT_ROWS = [-120, 360]
PORTRAIT_FIXED = {"Title": [0, -600], "Back": [-240, 615], "BuySoldier": [180, 615],
                  "SoldierOn": [0, 565], "SoldierOff": [0, 565]}


def column_of(name, weapons):
    for w in sorted(weapons, key=len, reverse=True):
        if name == w or name.startswith(w) or name == "Buy" + w:
            return w
    return None


def portrait(canvas, weapons, centres):
    def place(node, at):
        node["components"] = [c for c in node["components"] if c["type"] != "PortraitPlacement"]
        node["components"].append({"type": "PortraitPlacement", "portraitPosition": at})
    canvas["components"] = [c for c in canvas["components"] if c["type"] != "PortraitPlacement"]
    canvas["components"].append({"type": "PortraitPlacement", "portraitReference": PORTRAIT_REFERENCE})
    for node in canvas["children"]:
        rt = next(c for c in node["components"] if c["type"] == "RectTransform")
        x, y = rt["anchoredPosition"]
        w = column_of(node["name"], weapons)
        if w is not None:
            i = weapons.index(w)
            row, k = divmod(i, 3)
            in_row = min(3, len(weapons) - 3 * row)
            choice_y = centres[w][1] - 360
            place(node, [(k - (in_row - 1) / 2) * PORTRAIT_PITCH, PORTRAIT_ROWS[row] + (y - choice_y)])
        elif node["name"] in PORTRAIT_FIXED:
            place(node, PORTRAIT_FIXED[node["name"]])


def lay_out(name, weapons):
    path = SCENES / f"{name}.json"
    scene = json.loads(path.read_text())
    objs = scene["objects"]
    by_name = {o["name"]: o for o in objs}
    cam, t = camera(scene)
    canvas = by_name["Canvas"]
    for c in canvas["components"]:
        if c["type"] == "CanvasScaler":
            c["matchWidthOrHeight"] = 0
    # On the reference screen the pieces stand where they always did; the column's buttons lead.
    centres = {w: button_centre(canvas, w) for w in weapons}
    # A preview may be as wide as its column's buttons.
    pitch = next(c for c in next(ch for ch in canvas["children"] if ch["name"] == weapons[0])["components"]
                 if c["type"] == "RectTransform")["sizeDelta"][0]
    for w in weapons:
        for piece in (w + "Name", w + "AmmoText", w + "DamageText"):
            if piece in by_name:
                node = by_name[piece]
                at, d = screen(cam, t, node["position"])
                follow(node, w, at, d, centres[w])
    rack = by_name["Rack"]
    for node in rack["children"]:
        w = node["name"]
        tilt = node.get("rotation", [0, 0, 0])[2]
        # Centre the model on its own origin, so the origin is the middle of the column.
        pts = outline(node, 0)
        mid = [(min(p[0] for p in pts) + max(p[0] for p in pts)) / 2, (min(p[1] for p in pts) + max(p[1] for p in pts)) / 2]
        for ch in node["children"]:
            ch["position"] = [round(ch["position"][0] - mid[0], 4), round(ch["position"][1] - mid[1], 4), ch["position"][2]]
        pts = outline(node, tilt)
        width = max(p[0] for p in pts) - min(p[0] for p in pts)
        height = max(p[1] for p in pts) - min(p[1] for p in pts)
        # The rack row: between the names and the upgrade texts, in the middle of the column.
        name_y = screen(cam, t, by_name[w + "Name"]["position"])[0][1]
        text_y = screen(cam, t, by_name[w + "DamageText"]["position"])[0][1] - 30
        if w + "AmmoText" in by_name:
            text_y = screen(cam, t, by_name[w + "AmmoText"]["position"])[0][1]
        at = [centres[w][0], (name_y + text_y) / 2 + 6]
        d = node["position"][2] - cam[2]
        metres_per_pixel = 2 * d * t / H
        scale = min(FILL_WIDTH * pitch * metres_per_pixel / width, FILL_HEIGHT * metres_per_pixel / height,
                    SCALE_CAP.get(w, MAX_SCALE))
        node["scale"] = [round(scale, 3)] * 3
        node["position"] = [round(cam[0] + (at[0] - W / 2) * metres_per_pixel, 4),
                            round(cam[1] - (at[1] - H / 2) * metres_per_pixel, 4), node["position"][2]]
        follow(node, w, at, d, centres[w])
    # The gold line keeps its place under the title.
    gold = by_name["GoldLine"]
    at, d = screen(cam, t, gold["position"])
    follow(gold, "Title", at, d, button_centre(canvas, "Title"))
    portrait(canvas, weapons, centres)
    # A wall that fills a tall screen too, in tiles so the bricks keep their size; the counter
    # stays under the buttons.
    wall = by_name["Wall"]
    wall.update({"position": [0, 0, 0.35], "scale": [1, 1, 1]})
    wall.pop("components", None)
    tile = {"mesh": "primitive:box", "materials": ["arena_brick"]}
    wall["children"] = [{"name": f"Tile{i}", "position": [x, y, 0], "scale": [9, 4, 0.2],
                         "components": [dict({"type": "MeshRenderer"}, **tile)]}
                        for i, (x, y) in enumerate((x, y) for y in (-2.5, 1.5, 5.5) for x in (-9, 0, 9))]
    counter = by_name["Counter"]
    counter["scale"] = [18, 0.8, 0.8]
    counter["position"] = [0, 0.4, -0.3]
    at, d = screen(cam, t, counter["position"])
    # Under the last row of buttons, whichever arrangement is on.
    follow(counter, weapons[-1], at, d, centres[weapons[-1]])
    # The title over the bricks: light, where dark red was lost on them.
    title = next(ch for ch in canvas["children"] if ch["name"] == "Title")
    next(c for c in title["components"] if c["type"] == "Text")["color"] = [0.97, 0.93, 0.85, 1]
    # The rack is what the page is about: light it from the front, and lift the shadows.
    scene["settings"] = {"render": {"ambientLight": [0.36, 0.34, 0.33]}}
    by_name["FillLight"]["components"][0].update({"intensity": 1.5, "range": 10})
    rack_light = {"name": "RackLight", "position": [0, 2.0, -1.6], "components": [
        {"type": "Light", "color": [1.0, 0.96, 0.9, 1], "intensity": 1.8, "range": 11}]}
    objs[:] = [o for o in objs if o["name"] != "RackLight"]
    objs.insert(objs.index(by_name["FillLight"]) + 1, rack_light)
    path.write_text(json.dumps(scene, ensure_ascii=False, indent=1) + "\n")


def main():
    for name, weapons in PAGES.items():
        lay_out(name, weapons)


if __name__ == "__main__":
    main()
