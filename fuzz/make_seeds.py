#!/usr/bin/env python3
"""Writes the small synthetic seeds of fuzz/corpus (the shipped content and the test fixtures
seed the rest; see fuzz/seeds.txt). Run from the repository root; the output is committed."""
import json
import math
import os
import sqlite3
import struct

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(root, target), exist_ok=True)
    with open(os.path.join(root, target, name), "wb") as f:
        f.write(data)


def wav(fmt, bits, channels, samples, extensible=False):
    rate = 8000
    block = channels * bits // 8
    if extensible:
        sub = struct.pack("<H", fmt) + b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
        fmt_chunk = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * block, block, bits, 22, bits,
                                (1 << channels) - 1) + sub
    else:
        fmt_chunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    data = b"".join(samples)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


tone = [math.sin(i * 0.3) * 0.5 for i in range(64)]
put("wav", "seed-pcm8-mono.wav", wav(1, 8, 1, [struct.pack("<B", int(128 + s * 127)) for s in tone]))
put("wav", "seed-pcm16-stereo.wav", wav(1, 16, 2, [struct.pack("<hh", int(s * 32767), 0) for s in tone]))
put("wav", "seed-pcm24-mono.wav", wav(1, 24, 1, [struct.pack("<i", int(s * 8388607))[:3] for s in tone]))
put("wav", "seed-pcm32-mono.wav", wav(1, 32, 1, [struct.pack("<i", int(s * 2147483647)) for s in tone]))
put("wav", "seed-float-stereo.wav", wav(3, 32, 2, [struct.pack("<ff", s, -s) for s in tone]))
put("wav", "seed-extensible-pcm16.wav", wav(1, 16, 1, [struct.pack("<h", int(s * 32767)) for s in tone], True))

# The store's own schema, with one value of each kind, in both journal modes.
for mode in ("wal", "delete"):
    path = "/tmp/ah-seed-prefs.sqlite"
    for side in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(path + side):
            os.remove(path + side)
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=%s" % mode)
    db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK(kind BETWEEN 0 AND 2),"
               " value) WITHOUT ROWID")
    db.execute("PRAGMA application_id=%d" % 0x41485053)
    db.execute("PRAGMA user_version=1")
    db.executemany("INSERT INTO prefs VALUES(?, ?, ?)", [("Level", 0, 3), ("senslook", 1, 2.5), ("name", 2, "Ann"),
                                                         ("Gold", 0, 1500)])
    db.commit()
    db.close()
    with open(path, "rb") as f:
        put("prefs_open", "seed-store-%s.sqlite" % mode, f.read())
    os.remove(path)

events = [
    {"frame": 1, "type": "keyDown", "key": "w"},
    {"frame": 3, "type": "mouseMove", "x": 320, "y": 240},
    {"frame": 4, "type": "mouseDown", "button": 0, "x": 320, "y": 240},
    {"frame": 5, "type": "mouseUp", "button": 0, "x": 320, "y": 240},
    {"frame": 6, "type": "touchBegan", "id": 1, "x": 10, "y": 20},
    {"frame": 7, "type": "touchMoved", "id": 1, "x": 30, "y": 20},
    {"frame": 8, "type": "touchEnded", "id": 1, "x": 30, "y": 20},
    {"frame": 9, "type": "gamepadAxis", "axis": "left x", "value": 0.5},
    {"frame": 10, "type": "gamepadDown", "button": "a"},
    {"frame": 12, "type": "keyUp", "key": "w"},
]
put("input_script", "seed-script.json", json.dumps({"screen": [640, 480], "events": events}, indent=1).encode())
# A recording: the same format, one event a line.
put("input_script", "seed-recording.json",
    ("{\"events\": [\n" + ",\n".join(json.dumps(e) for e in events) + "\n]}\n").encode())

texts = [
    (40, 0x40, "The door is locked. Find the key in the teacher's desk."),
    (80, 0x60, "<color=#ff0000>Danger</color> <b>run</b> <size=20>now</size>"),
    (30, 0xC0, "Дверь заперта. Найдите ключ."),
    (24, 0xC8, "门锁着。在老师的桌子里找钥匙。"),
    (200, 0x00, "line one\nline two\n\nline four"),
    (10, 0xFF, "Tür geschlossen – Schlüssel finden! Ça va? ¿Dónde?"),
]
for i, (width, flags, text) in enumerate(texts):
    put("utf8_text", "seed-text-%d" % i, bytes([width, flags]) + text.encode("utf-8"))
