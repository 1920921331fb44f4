#!/usr/bin/env python3
"""Packs the web build's files into the pieces a page downloads (web/pieces.json).

    pack.py PLAN ASSETS LEVELS OUT

PLAN is web/pieces.json, ASSETS the desktop build's assets folder (with web/sounds/, the
effects in Ogg Vorbis), LEVELS the level maps' folder, OUT the web build's folder. It writes

    OUT/pieces/NAME.HASH.bin   each piece: its files one after another (named by contents)
    OUT/pieces.js              for the page (window.VESK_PIECES): each piece's address, size,
                               files and offsets

and, for the game, /game/pieces.json at the head of the first piece: each piece's name, size,
the room kinds it is for and its files.

Files land where the program reads them: the assets in /game/assets, the level maps in
/game/levels, the fonts at the paths the manifest names. The manifest is packed with the
effects renamed to their Ogg files. Every file the manifest names, and every level map, is
in exactly one piece; a file no piece names goes into the last one.
"""
import glob
import hashlib
import json
import os
import sys


def fail(message):
    sys.exit(f"pack.py: {message}")


def compact_json(source, data):
    """A level map or tileset without the indentation Tiled writes: the same values, a third
    smaller on the way (every map rides in the first piece). Numbers keep their exact value."""
    try:
        value = json.loads(data.decode("utf-8-sig"), parse_constant=lambda c: fail(f"{source}: {c} is not a number"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        fail(f"{source}: not a JSON map ({e})")
    try:
        return json.dumps(value, ensure_ascii=False, allow_nan=False, separators=(",", ":")).encode()
    except ValueError:
        fail(f"{source}: a number beyond what a double holds")


def main(plan_path, assets, levels, out):
    with open(plan_path) as f:
        plan = json.load(f)
    with open(os.path.join(assets, "manifest.json")) as f:
        manifest = json.load(f)
    pieces = plan.get("pieces") or fail(f"{plan_path}: no pieces")

    # The effects go as Ogg Vorbis where the build made one.
    web_sound = {}
    for name, sound in manifest.get("sounds", {}).items():
        rel = sound["file"]
        ogg = os.path.join("web", "sounds", os.path.splitext(os.path.basename(rel))[0] + ".ogg")
        if rel.endswith(".wav") and os.path.exists(os.path.join(assets, ogg)):
            new_rel = os.path.splitext(rel)[0] + ".ogg"
            web_sound[rel] = (new_rel, os.path.join(assets, ogg))
            sound["file"] = new_rel
    manifest_bytes = json.dumps(manifest, sort_keys=True, separators=(",", ":")).encode()

    # Every file of the build: the name the plan knows it by -> (path in the program, source).
    files = {"manifest.json": ("/game/assets/manifest.json", None)}
    for section, field in (("sprites", "sheet"), ("sounds", "file")):
        for entry in manifest.get(section, {}).values():
            rel = entry[field]
            original = next((k for k, v in web_sound.items() if v[0] == rel), rel)
            source = web_sound[original][1] if original in web_sound else os.path.join(assets, rel)
            files.setdefault(original, ("/game/assets/" + rel, source))
    fonts = []
    for font in manifest.get("fonts", {}).values():
        path = font["file"] if os.path.isabs(font["file"]) else os.path.join(assets, font["file"])
        target = font["file"] if os.path.isabs(font["file"]) else "/game/assets/" + font["file"]
        if target not in [t for t, _ in fonts]:
            fonts.append((target, path))
    # The level maps (not the template a new one starts from) and the tilesets they may name.
    maps = sorted(glob.glob(os.path.join(levels, "rlevel*.tmj")) + glob.glob(os.path.join(levels, "*.tsj")))

    taken = set()
    chosen = []
    for piece in pieces:
        entries = []
        for name in piece.get("files", []):
            if name == "fonts":
                group = fonts
            elif name == "levels":
                group = [("/game/levels/" + os.path.basename(m), m) for m in maps]
            elif name in files:
                group = [files[name]]
            else:
                fail(f"{plan_path}: piece {piece['name']} names {name}, which the manifest does not")
            for target, source in group:
                if target in taken:
                    fail(f"{plan_path}: {name} is in two pieces")
                taken.add(target)
                entries.append((target, source))
        chosen.append(entries)
    leftover = [v for v in files.values() if v[0] not in taken]
    leftover += [(t, s) for t, s in fonts if t not in taken]
    leftover += [("/game/levels/" + os.path.basename(m), m) for m in maps if "/game/levels/" + os.path.basename(m) not in taken]
    chosen[-1].extend(sorted(set(leftover)))

    os.makedirs(os.path.join(out, "pieces"), exist_ok=True)
    for old in glob.glob(os.path.join(out, "pieces", "*.bin")):
        os.remove(old)
    page_index, game_plan = [], []
    # The game's plan travels in the first piece, so it is written before that piece is.
    sizes = []
    bodies = []
    for entries in chosen:
        blobs = []
        for target, source in entries:
            if source is None:
                data = manifest_bytes
            else:
                if not os.path.exists(source):
                    fail(f"{source} is missing (named by the manifest or the levels folder)")
                with open(source, "rb") as f:
                    data = f.read()
                if target.endswith((".tmj", ".tsj")):
                    data = compact_json(source, data)
            blobs.append((target, data))
        bodies.append(blobs)
        sizes.append(sum(len(d) for _, d in blobs))
    plan_files = []
    for piece, blobs in zip(pieces, bodies):
        plan_files.append({"name": piece["name"], "for": piece.get("for", []), "files": [t for t, _ in blobs]})
    game_plan_bytes = b""
    for _ in range(3):  # the plan's own size is part of the first piece's size
        for i, p in enumerate(plan_files):
            p["bytes"] = sizes[i] + (len(game_plan_bytes) if i == 0 else 0)
        game_plan_bytes = json.dumps({"pieces": plan_files}, separators=(",", ":")).encode()
    bodies[0].insert(0, ("/game/pieces.json", game_plan_bytes))
    plan_files[0]["files"].insert(0, "/game/pieces.json")
    for piece, blobs in zip(pieces, bodies):
        data = b"".join(d for _, d in blobs)
        digest = hashlib.sha256(data).hexdigest()[:12]
        rel = f"pieces/{piece['name']}.{digest}.bin"
        with open(os.path.join(out, rel), "wb") as f:
            f.write(data)
        listed, at = [], 0
        for target, d in blobs:
            listed.append([target, at, len(d)])
            at += len(d)
        page_index.append({"name": piece["name"], "url": rel, "bytes": len(data), "files": listed})
    if len(game_plan_bytes) != len(bodies[0][0][1]) or plan_files[0]["bytes"] != page_index[0]["bytes"]:
        fail("the first piece's size did not settle")
    with open(os.path.join(out, "pieces.js"), "w") as f:
        f.write("// The game's files in the pieces the page downloads, in order (written by web/pack.py).\n")
        f.write("var VESK_PIECES = " + json.dumps({"pieces": page_index}, separators=(",", ":")) + ";\n")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
