#!/usr/bin/env python3
"""A long headless run that cycles "Main" and the demos, printing the game's memory.

The game is driven as a player would drive it: a click on a demo's button in Main's demo
column, some seconds in the demo, a click on its MENU button back to Main, the next demo.
Every 10 s the resident set size (RSS) of the process is printed; at the end, the spread of
the samples after the first minute against their mean.

Usage: tools/memrun/memrun.py [--build build] [--seconds 600] [--dwell 150] [--env K=V ...]
  --dwell  frames spent in each demo and in Main between them
  --env    extra environment for the game (for comparisons, e.g. MALLOC_ARENA_MAX=1)
Exit status 1 when the spread after the first minute is more than 5 %.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREEN = (1280, 720)


def rect_of(obj):
    for c in obj.get("components", []):
        if c.get("type") == "RectTransform":
            return c
    return {}


def demo_buttons(main):
    """(scene, centre) of each button in Main's demo column, on a 1280 x 720 screen.

    UI positions here run from the top-left corner downwards (anchors too). The column and its
    rows are read for what they are (corner anchors, rows stretched across the column); a
    layout of another form stops the run rather than being guessed at."""
    canvas = next(o for o in main["objects"] if o.get("name") == "Canvas")
    hub = next(o for o in canvas["children"] if o.get("name") == "DemoHub")
    r = rect_of(hub)
    if r.get("anchorMin") != r.get("anchorMax"):
        sys.exit("memrun: Main's demo column is stretched; update demo_buttons")
    width, height = r["sizeDelta"]
    left = SCREEN[0] * r["anchorMin"][0] + r["anchoredPosition"][0] - r["pivot"][0] * width
    top = SCREEN[1] * r["anchorMin"][1] + r["anchoredPosition"][1] - r["pivot"][1] * height
    out = []
    for child in hub.get("children", []):
        link = next((c for c in child.get("components", []) if c.get("type") == "SceneLink"), None)
        if not link:
            continue
        cr = rect_of(child)
        if cr.get("anchorMin", [0, 0])[1] != cr.get("anchorMax", [1, 0])[1]:
            sys.exit("memrun: a row of Main's demo column is stretched upright; update demo_buttons")
        h = cr["sizeDelta"][1]
        y = top + cr["anchorMin"][1] * height + cr["anchoredPosition"][1] + (0.5 - cr["pivot"][1]) * h
        out.append((link["scene"], (left + width / 2, y)))
    return out


def has_menu_button(scene):
    path = os.path.join(ROOT, "content", "scenes", scene + ".json")
    try:
        return "back_to_menu4" in open(path).read()
    except OSError:
        return False


def click(events, frame, at):
    events.append({"frame": frame, "type": "mouseMove", "x": at[0], "y": at[1]})
    events.append({"frame": frame + 1, "type": "mouseDown", "button": 0})
    events.append({"frame": frame + 2, "type": "mouseUp", "button": 0})


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--seconds", type=int, default=600)
    ap.add_argument("--dwell", type=int, default=150)
    ap.add_argument("--env", action="append", default=[])
    args = ap.parse_args()

    main_scene = json.load(open(os.path.join(ROOT, "content", "scenes", "Main.json")))
    buttons = demo_buttons(main_scene)
    cycle = [(s, at) for s, at in buttons if has_menu_button(s)]
    skipped = [s for s, _ in buttons if not has_menu_button(s)]
    print("cycling Main and: " + ", ".join(s for s, _ in cycle))
    if skipped:
        print("left out (no MENU button back to Main): " + ", ".join(skipped))

    # Enough cycles for a fast machine; the run is ended by the clock, not by the script.
    events = []
    frame = args.dwell
    max_frames = 3_000_000
    while frame < max_frames:
        for _, at in cycle:
            click(events, frame, at)
            frame += args.dwell
            click(events, frame, (40, 20))  # the demo's MENU button
            frame += args.dwell
    tmp = tempfile.mkdtemp(prefix="memrun")
    script = os.path.join(tmp, "cycle.json")
    with open(script, "w") as f:
        json.dump({"screen": list(SCREEN), "events": events}, f)

    env = dict(os.environ)
    for kv in args.env:
        k, _, v = kv.partition("=")
        env[k] = v
    app = os.path.join(args.build, "app", "afterhours")
    cmd = [app, "--headless", "--scene", "Main", "--frames", str(max_frames), "--seed", "1",
           "--windowed", f"{SCREEN[0]}x{SCREEN[1]}", "--data-dir", os.path.join(tmp, "data"),
           "--input-script", script]
    log = open(os.path.join(tmp, "game.log"), "w")
    game = subprocess.Popen(cmd, env=env, stdout=log, stderr=subprocess.STDOUT)
    start = time.monotonic()
    samples = []
    try:
        for t in range(10, args.seconds + 1, 10):
            time.sleep(max(0.0, start + t - time.monotonic()))
            if game.poll() is not None:
                print(f"the game ended early (status {game.returncode}); log: {log.name}")
                return 2
            mb = rss_mb(game.pid)
            samples.append((t, mb))
            print(f"{t:5d} s  {mb:7.1f} MB", flush=True)
    finally:
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)
            try:
                game.wait(30)
            except subprocess.TimeoutExpired:
                game.kill()
    settled = [mb for t, mb in samples if t > 60]
    if not settled:
        return 0
    mean = sum(settled) / len(settled)
    spread = max(abs(mb - mean) for mb in settled) / mean * 100
    print(f"after the first minute: {min(settled):.1f} to {max(settled):.1f} MB, "
          f"mean {mean:.1f} MB, within +-{spread:.1f} %; log: {log.name}")
    return 0 if spread <= 5 else 1


if __name__ == "__main__":
    sys.exit(main())
