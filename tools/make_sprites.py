#!/usr/bin/python3
"""Draws every picture the game names: assets/sprites/<name>.png.

    /usr/bin/python3 tools/make_sprites.py [--brastion BINARY] [ASSETS_DIR]

Needs Debian's python3-pil, and for the gun pictures the built game (`brastion picture`, default
build/app/brastion) and a display: without DISPLAY the script runs it under xvfb-run.

The names come from the assets themselves: every value of a sprite field (the fields the game's
headers declare as `eng::Sprite` or a list of them) in the scenes and templates. Each name has a
drawer here; a name without one is an error, so that a new picture name gets a picture.

- gun_<gun>: the gun's own model (templates/Models/Guns/) drawn by the game's 3-D view offscreen;
- icon_<gun>, icon_grenade: a light silhouette of that picture on a dark tile; hud_grenade the
  grenade's picture itself;
- level_<n>, grid_level_<n>: a reconnaissance map of level n drawn from its template;
- the rest (buttons, panels, backdrops, chapters, modes, locks, tiles, icons): drawn here.

The output is deterministic for the same inputs. Large backdrops are stored with a reduced
palette to keep the pictures small.
"""

import argparse
import glob
import json
import math
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_CONDENSED = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"



def gun_models(assets):
    """The model of every weapon of the weapon table (weapons.json) by the stem of its pictures
    (gun_<stem>, icon_<stem>): the gun pictures are its model drawn offscreen."""
    with open(os.path.join(assets, "weapons.json"), encoding="utf-8") as f:
        rows = json.load(f)["weapons"]
    models = {}
    for r in rows:
        for picture in (r.get("picture"), r.get("icon")):
            if picture and "_" in picture:
                models[picture.split("_", 1)[1]] = r["model"]
    return models


# Filled by main from the assets folder's weapon table.
GUNS = {}

OLIVE = (74, 86, 56)
OLIVE_DARK = (34, 41, 30)
GOLD = (196, 150, 52)
SAND = (196, 176, 128)
INK = (16, 20, 16)


def font(size, condensed=False):
    return ImageFont.truetype(FONT_CONDENSED if condensed else FONT_BOLD, size)


# --- which names ------------------------------------------------------------------------------


def sprite_fields():
    """The field names that hold sprites, from the game's headers."""
    names = {"sprite"}
    for header in glob.glob(os.path.join(ROOT, "*", "**", "*.h"), recursive=True):
        if os.sep + "build" in header:
            continue
        text = open(header, encoding="utf-8").read()
        for m in re.finditer(r"(?:eng::)?Sprite\s+([A-Za-z_]\w*(?:\s*,\s*[A-Za-z_]\w*)*)\s*[;={]", text):
            names.update(n.strip() for n in m.group(1).split(","))
        for m in re.finditer(r"std::vector<(?:eng::)?Sprite>\s*([A-Za-z_]\w*)", text):
            names.add(m.group(1))
    return names


def sprite_names(assets):
    fields = sprite_fields()
    found = set()

    def walk(o):
        if isinstance(o, dict):
            for k, v in o.items():
                if k in fields:
                    if isinstance(v, str) and v:
                        found.add(v)
                    elif isinstance(v, list):
                        found.update(x for x in v if isinstance(x, str) and x)
                walk(v)
        elif isinstance(o, list):
            for x in o:
                walk(x)

    for path in glob.glob(os.path.join(assets, "**", "*.json"), recursive=True):
        with open(path, encoding="utf-8") as f:
            walk(json.load(f))
    return sorted(found)


# --- drawing helpers --------------------------------------------------------------------------


def gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        img.putpixel((0, y), tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)))
    return img.resize((w, h))


def noise(size, seed, scale=8, amount=18):
    """Soft value noise as an L image around 128."""
    rng = random.Random(seed)
    w, h = size
    small = Image.new("L", (max(2, w // scale), max(2, h // scale)))
    small.putdata([128 + rng.randint(-amount, amount) for _ in range(small.width * small.height)])
    return small.resize((w, h), Image.BICUBIC)


def textured(img, seed, scale=6, amount=14):
    n = noise(img.size, seed, scale, amount).convert("RGB")
    return ImageChops.add(ImageChops.subtract(img.convert("RGB"), Image.new("RGB", img.size, (14,) * 3)),
                          ImageChops.subtract(n, Image.new("RGB", img.size, (114,) * 3)))


def vignette(img, strength=0.55):
    w, h = img.size
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    d.ellipse((-w * 0.25, -h * 0.35, w * 1.25, h * 1.35), fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(min(w, h) / 6))
    dark = Image.new("RGB", (w, h), (0, 0, 0))
    return Image.composite(img, Image.blend(img, dark, strength), mask)


def rounded_mask(size, radius):
    m = Image.new("L", size, 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius, fill=255)
    return m


def camo(size, seed, colours, blob=60):
    rng = random.Random(seed)
    img = Image.new("RGB", size, colours[0])
    d = ImageDraw.Draw(img)
    w, h = size
    for colour in colours[1:]:
        for _ in range(int(w * h / (blob * blob) * 1.2)):
            x, y = rng.uniform(-blob, w), rng.uniform(-blob, h)
            rx, ry = rng.uniform(0.4, 1.2) * blob, rng.uniform(0.3, 0.8) * blob
            d.ellipse((x, y, x + rx, y + ry), fill=colour)
    return img.filter(ImageFilter.GaussianBlur(blob / 10))


def stencil(d, xy, text, size, fill, anchor="mm", condensed=True):
    d.text(xy, text, font=font(size, condensed), fill=fill, anchor=anchor)


def shadowed_text(img, xy, text, size, fill=(240, 236, 220), anchor="mm"):
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.text((xy[0] + 2, xy[1] + 3), text, font=font(size, True), fill=(0, 0, 0, 170), anchor=anchor)
    layer = layer.filter(ImageFilter.GaussianBlur(2))
    d = ImageDraw.Draw(layer)
    d.text(xy, text, font=font(size, True), fill=fill, anchor=anchor)
    img.paste(layer, (0, 0), layer)


def crosshair(d, cx, cy, r, colour, width=3):
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour, width=width)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        d.line((cx + dx * r * 0.45, cy + dy * r * 0.45, cx + dx * r * 1.3, cy + dy * r * 1.3),
               fill=colour, width=width)


def silhouette_soldier(d, x, base, h, colour):
    """A standing rifleman seen from the side, feet at (x, base), h pixels tall."""
    s = h / 100.0
    d.ellipse((x - 6 * s, base - 100 * s, x + 7 * s, base - 86 * s), fill=colour)  # head
    d.chord((x - 9 * s, base - 104 * s, x + 9 * s, base - 88 * s), 180, 360, fill=colour)  # helmet
    d.polygon([(x - 10 * s, base - 84 * s), (x + 9 * s, base - 84 * s), (x + 8 * s, base - 48 * s),
               (x - 9 * s, base - 48 * s)], fill=colour)  # torso
    d.polygon([(x - 8 * s, base - 50 * s), (x, base - 50 * s), (x - 10 * s, base), (x - 18 * s, base)],
              fill=colour)  # leg back
    d.polygon([(x - 2 * s, base - 50 * s), (x + 8 * s, base - 50 * s), (x + 14 * s, base), (x + 6 * s, base)],
              fill=colour)  # leg front
    d.line((x - 2 * s, base - 76 * s, x + 18 * s, base - 64 * s, x + 30 * s, base - 70 * s), fill=colour,
           width=int(6 * s) + 1)  # arms
    d.line((x - 14 * s, base - 66 * s, x + 52 * s, base - 74 * s), fill=colour, width=int(5 * s) + 1)  # rifle


def save(img, path, colours=None):
    if colours:
        img = img.convert("RGB").quantize(colors=colours, method=Image.MEDIANCUT, dither=Image.NONE)
    img.save(path, optimize=True)


# --- drawers ----------------------------------------------------------------------------------


def backdrop_menu():
    w, h = 960, 540
    img = gradient((w, h), (40, 48, 36), (14, 17, 14))
    d = ImageDraw.Draw(img)
    # Contour lines of a map, faintly.
    rng = random.Random(7)
    for k in range(9):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        for ring in range(1, 9):
            r = ring * rng.uniform(26, 34)
            pts = []
            for a in range(0, 361, 8):
                wob = 1 + 0.12 * math.sin(math.radians(a) * 3 + k) + 0.06 * math.sin(math.radians(a) * 7)
                pts.append((cx + r * wob * math.cos(math.radians(a)), cy + r * 0.7 * wob * math.sin(math.radians(a))))
            d.line(pts, fill=(56, 66, 48), width=1)
    # Grid squares and a faded crosshair.
    for x in range(0, w, 80):
        d.line((x, 0, x, h), fill=(48, 56, 42))
    for y in range(0, h, 80):
        d.line((0, y, w, y), fill=(48, 56, 42))
    crosshair(d, w * 0.78, h * 0.42, 120, (70, 80, 58), 4)
    for i in range(5):
        silhouette_soldier(d, 90 + i * 70, h - 20, 110 - i * 6, (22, 26, 20))
    img = vignette(img, 0.6)
    d = ImageDraw.Draw(img)
    d.rectangle((0, h - 14, w, h), fill=(20, 24, 18))
    for x in range(-20, w, 40):
        d.polygon([(x, h), (x + 20, h - 14), (x + 40, h - 14), (x + 20, h)], fill=(150, 118, 40))
    return img, 96


def backdrop_loading():
    w, h = 960, 540
    img = camo((w, h), 11, [(30, 34, 26), (42, 48, 34), (22, 25, 20), (52, 50, 38)], blob=90)
    img = vignette(img, 0.7)
    d = ImageDraw.Draw(img)
    crosshair(d, w / 2, h / 2 - 40, 90, (120, 130, 96), 5)
    d.ellipse((w / 2 - 6, h / 2 - 46, w / 2 + 6, h / 2 - 34), fill=(200, 60, 40))
    return img, 64


def store_background():
    w, h = 960, 540
    img = gradient((w, h), (36, 30, 18), (12, 12, 10))
    d = ImageDraw.Draw(img)
    # Shelves of crates and ammunition boxes.
    for row, y in enumerate((150, 290, 430)):
        d.rectangle((0, y, w, y + 10), fill=(70, 56, 34))
        for i in range(14):
            x = 20 + i * 68 + (row % 2) * 30
            c = (92 - row * 8, 76 - row * 6, 44) if i % 3 else (58, 66, 44)
            d.rectangle((x, y - 56, x + 58, y), fill=c, outline=(30, 24, 14), width=2)
            d.line((x + 4, y - 28, x + 54, y - 28), fill=(40, 32, 20), width=2)
            if i % 4 == 1:
                stencil(d, (x + 29, y - 42), "AMMO", 11, (30, 26, 16))
    # Dimmed: the store's own text and buttons stand in front of it.
    img = Image.blend(img, Image.new("RGB", (w, h), (8, 8, 6)), 0.55)
    return vignette(img, 0.65), 96


def panel():
    w, h = 512, 256
    img = textured(gradient((w, h), (48, 58, 46), (32, 40, 32)), 3, 5, 8)
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=(92, 104, 74), width=3)
    d.rectangle((6, 6, w - 7, h - 7), outline=(24, 30, 22), width=2)
    for x, y in ((14, 14), (w - 15, 14), (14, h - 15), (w - 15, h - 15)):
        d.ellipse((x - 4, y - 4, x + 4, y + 4), fill=(118, 124, 100), outline=(20, 22, 18))
    return img, 64


def bar():
    w, h = 1024, 64
    img = gradient((w, h), (44, 52, 40), (26, 31, 24))
    d = ImageDraw.Draw(img)
    d.line((0, h - 3, w, h - 3), fill=GOLD, width=3)
    d.line((0, 0, w, 0), fill=(80, 90, 66), width=2)
    return img, 32


def button_face(top, bottom, border, glow=None, size=(384, 96)):
    w, h = size
    img = gradient((w, h), top, bottom)
    img = textured(img, sum(top), 4, 6)
    d = ImageDraw.Draw(img)
    d.line((6, 4, w - 7, 4), fill=tuple(min(255, c + 40) for c in top), width=2)
    d.rectangle((0, 0, w - 1, h - 1), outline=border, width=4)
    if glow:
        d.rectangle((6, 6, w - 7, h - 7), outline=glow, width=2)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(img, (0, 0), rounded_mask((w, h), 10))
    return out


def button_colour(name):
    faces = {
        "button_gold": ((214, 170, 70), (150, 108, 30), (92, 64, 18)),
        "button_green": ((98, 118, 70), (60, 74, 44), (30, 38, 22)),
        "button_dark": ((66, 78, 60), (36, 44, 34), (18, 22, 16)),
        "button_red": ((170, 66, 50), (110, 36, 26), (60, 18, 12)),
    }
    return lambda: (button_face(*faces[name]), None)


def button_slot(on):
    """The inventory's primary and secondary slot buttons: off, or on with a tick (the button
    carries its own label)."""
    if on:
        img = button_face((214, 170, 70), (150, 108, 30), (92, 64, 18), (255, 230, 150), (400, 140))
    else:
        img = button_face((70, 84, 60), (38, 46, 34), (18, 22, 16), None, (400, 140))
    d = ImageDraw.Draw(img)
    cx, cy, r = 52, 70, 30
    if on:
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(40, 90, 30), outline=(250, 240, 200), width=4)
        d.line((cx - 15, cy + 1, cx - 4, cy + 13, cx + 17, cy - 12), fill=(250, 250, 230), width=7)
    else:
        d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(150, 160, 130), width=4)
    return img, None


def button_buy():
    img = button_face((214, 170, 70), (150, 108, 30), (92, 64, 18), None, (360, 112))
    d = ImageDraw.Draw(img)
    cx, cy = 46, 56
    for k in range(3):
        d.ellipse((cx - 22, cy - 10 - k * 9, cx + 22, cy + 10 - k * 9), fill=(250, 214, 100), outline=(120, 80, 20), width=2)
    stencil(d, (cx, cy - 18), "$", 20, (120, 80, 20))
    return img, None


def button_next():
    img = button_face((98, 118, 70), (60, 74, 44), (30, 38, 22), None, (100, 240))
    d = ImageDraw.Draw(img)
    d.polygon([(34, 70), (72, 120), (34, 170), (26, 160), (56, 120), (26, 80)], fill=(235, 230, 200))
    return img, None


def lock():
    s = 128
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.arc((30, 10, 98, 84), 180, 360, fill=(30, 30, 30), width=20)
    d.arc((34, 14, 94, 80), 180, 360, fill=(180, 184, 190), width=12)
    d.rectangle((30, 46, 34, 62), fill=(180, 184, 190))
    d.rectangle((94, 46, 98, 62), fill=(180, 184, 190))
    d.rounded_rectangle((18, 56, 110, 120), 10, fill=(196, 150, 52), outline=(40, 30, 10), width=5)
    d.ellipse((56, 74, 72, 90), fill=(40, 30, 10))
    d.polygon([(60, 86), (68, 86), (70, 106), (58, 106)], fill=(40, 30, 10))
    return img, None


# Scenery of the chapters and the other titles: (sky top, sky bottom, ground, far hills, detail).
SCENERY = {
    1: ((222, 170, 96), (246, 214, 150), (176, 140, 88), (200, 160, 104), "desert"),
    2: ((70, 110, 80), (140, 170, 120), (40, 64, 38), (56, 86, 52), "jungle"),
    3: ((150, 176, 204), (220, 230, 238), (226, 232, 236), (170, 186, 204), "snow"),
    4: ((12, 16, 36), (40, 44, 70), (20, 22, 28), (30, 32, 46), "city"),
}


def scenery(size, kind, seed):
    sky_top, sky_bottom, ground, hills, detail = SCENERY[kind]
    w, h = size
    img = gradient((w, h), sky_top, sky_bottom)
    d = ImageDraw.Draw(img)
    rng = random.Random(seed)
    horizon = h * 0.62
    if detail == "city":
        for i in range(40):
            x = rng.uniform(0, w)
            bw, bh = rng.uniform(w * 0.03, w * 0.08), rng.uniform(h * 0.15, h * 0.5)
            d.rectangle((x, horizon - bh, x + bw, horizon + 2), fill=hills)
            for _ in range(int(bh / 12)):
                if rng.random() < 0.35:
                    wx, wy = x + rng.uniform(2, bw - 6), horizon - rng.uniform(4, bh - 4)
                    d.rectangle((wx, wy, wx + 3, wy + 3), fill=(230, 200, 110))
        d.ellipse((w * 0.8, h * 0.1, w * 0.8 + h * 0.16, h * 0.26), fill=(230, 230, 210))
    else:
        pts = [(0, h)]
        for x in range(0, w + 20, 20):
            pts.append((x, horizon - h * 0.12 - h * 0.1 * math.sin(x / w * 6 + seed) - rng.uniform(0, h * 0.03)))
        pts.append((w, h))
        d.polygon(pts, fill=hills)
    d.rectangle((0, horizon, w, h), fill=ground)
    if detail == "jungle":
        for i in range(26):
            x = rng.uniform(0, w)
            top = horizon - rng.uniform(h * 0.2, h * 0.45)
            d.line((x, horizon, x + rng.uniform(-6, 6), top), fill=(30, 40, 24), width=4)
            for a in range(0, 360, 45):
                d.line((x, top, x + math.cos(math.radians(a)) * h * 0.12, top + math.sin(math.radians(a)) * h * 0.06 + h * 0.03),
                       fill=(28, 60, 30), width=5)
    if detail == "desert":
        d.ellipse((w * 0.72, h * 0.12, w * 0.72 + h * 0.22, h * 0.34), fill=(255, 236, 180))
        for i in range(3):
            x = w * (0.2 + 0.25 * i)
            d.polygon([(x, horizon), (x + h * 0.14, horizon - h * 0.2), (x + h * 0.28, horizon)], fill=(170, 128, 80))
    if detail == "snow":
        for i in range(4):
            x = w * (0.1 + 0.25 * i)
            d.polygon([(x, horizon), (x + h * 0.2, horizon - h * 0.4), (x + h * 0.4, horizon)], fill=(120, 136, 156))
            d.polygon([(x + h * 0.13, horizon - h * 0.26), (x + h * 0.2, horizon - h * 0.4), (x + h * 0.27, horizon - h * 0.26)],
                      fill=(250, 250, 252))
        for _ in range(200):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            d.point((x, y), fill=(255, 255, 255))
    return img


def banner(img, band_box, blur):
    """A button's banner picture finished: a soft dark band where its label goes, and a frame."""
    w, h = img.size
    band = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(band).rectangle(band_box, fill=(0, 0, 0, 120))
    band = band.filter(ImageFilter.GaussianBlur(blur))
    img.paste(band, (0, 0), band)
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=(20, 22, 16), width=6)
    d.rectangle((6, 6, w - 7, h - 7), outline=GOLD, width=2)
    return img


def chapter(n):
    def draw():
        w, h = 600, 160
        img = scenery((w, h), n, n)
        d = ImageDraw.Draw(img)
        # The squad stands at the right end, clear of the label centred on the button.
        for i in range(3):
            silhouette_soldier(d, w * 0.8 + i * 34, h * 0.9, h * 0.5, (18, 20, 16))
        # The band darkens behind the label and the "COMPLETED" mark beneath it.
        return banner(img, (w * 0.22, h * 0.28, w * 0.78, h * 0.96), 12), 128
    return draw


def mode(kind):
    def draw():
        w, h = 920, 180
        if kind == "mission":
            img = scenery((w, h), 1, 5)
            d = ImageDraw.Draw(img)
            crosshair(d, w * 0.85, h * 0.5, h * 0.3, (200, 40, 30), 6)
        elif kind == "survival":
            img = scenery((w, h), 4, 6)
            d = ImageDraw.Draw(img)
            for i in range(7):
                silhouette_soldier(d, w * 0.55 + i * 52, h * 0.94, h * (0.5 + 0.05 * (i % 3)), (60, 14, 10))
        else:
            img = scenery((w, h), 3, 7)
            img = Image.blend(img, Image.new("RGB", (w, h), (20, 90, 30)), 0.55)
            d = ImageDraw.Draw(img)
            for y in range(0, h, 4):
                d.line((0, y, w, y), fill=(10, 40, 14))
            silhouette_soldier(d, w * 0.8, h * 0.94, h * 0.7, (8, 24, 10))
        return banner(img, (w * 0.18, h * 0.28, w * 0.82, h * 0.72), 16), 128
    return draw


def more_game(which):
    """A title's tile: its scenery and vehicles, with a dark band along the bottom where the
    button's label (the title's name and line) goes."""
    def draw():
        w, h = 680, 320
        img = scenery((w, h), 3 if which == 1 else 1, 21 if which == 1 else 22)
        d = ImageDraw.Draw(img)
        if which == 1:
            # Sky Strike: two jets climbing across the sky.
            for k, (x, y, size) in enumerate(((w * 0.3, h * 0.3, 1.0), (w * 0.62, h * 0.18, 0.7))):
                s = 60 * size
                body = [(x - 1.6 * s, y + 0.25 * s), (x + 1.4 * s, y - 0.2 * s), (x + 1.8 * s, y - 0.1 * s),
                        (x + 1.4 * s, y + 0.1 * s), (x - 1.5 * s, y + 0.45 * s)]
                wing = [(x - 0.2 * s, y + 0.15 * s), (x + 0.5 * s, y + 0.05 * s), (x - 0.6 * s, y + 0.9 * s),
                        (x - 0.9 * s, y + 0.9 * s)]
                tail = [(x - 1.4 * s, y + 0.3 * s), (x - 1.0 * s, y + 0.22 * s), (x - 1.5 * s, y - 0.35 * s),
                        (x - 1.75 * s, y - 0.35 * s)]
                for shape in (body, wing, tail):
                    d.polygon(shape, fill=(28, 32, 40))
                d.line((x - 1.6 * s, y + 0.35 * s, x - 3.2 * s, y + 0.75 * s), fill=(230, 230, 225), width=3)
        else:
            # Desert Convoy: three trucks on the road.
            base = h * 0.62
            for k in range(3):
                x = w * 0.08 + k * 200
                d.rectangle((x, base - 70, x + 120, base - 10), fill=(70, 56, 36))
                d.rectangle((x + 120, base - 50, x + 160, base - 10), fill=(60, 48, 30))
                for i in range(2):
                    d.ellipse((x + 20 + i * 100, base - 22, x + 48 + i * 100, base + 6), fill=(20, 18, 14))
        band = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        ImageDraw.Draw(band).rectangle((0, h * 0.6, w, h), fill=(0, 0, 0, 150))
        band = band.filter(ImageFilter.GaussianBlur(10))
        img.paste(band, (0, 0), band)
        d = ImageDraw.Draw(img)
        d.rectangle((0, 0, w - 1, h - 1), outline=(20, 22, 16), width=8)
        return img, 128
    return draw


def pain_vignette():
    """The red of lost health: clear in the middle and thickening towards the edges, so that
    the player still sees what is ahead at its strongest. The overlay's colour tints it."""
    w, h = 320, 180
    img = Image.new("RGBA", (w, h), (255, 255, 255, 0))
    px = img.load()
    for y in range(h):
        for x in range(w):
            r = math.hypot((x + 0.5) / w * 2 - 1, (y + 0.5) / h * 2 - 1)
            t = min(1.0, max(0.0, (r - 0.35) / 0.85))
            px[x, y] = (255, 255, 255, int(255 * (0.08 + 0.92 * t ** 1.4)))
    return img, None


def medikit_icon():
    s = 128
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((10, 28, 118, 112), 12, fill=(236, 236, 228), outline=(60, 60, 56), width=5)
    d.rectangle((44, 14, 84, 30), outline=(60, 60, 56), width=6)
    d.rectangle((54, 42, 74, 98), fill=(200, 30, 30))
    d.rectangle((36, 60, 92, 80), fill=(200, 30, 30))
    return img, None


def hud_icon(kind):
    """The HUD's button symbols: white with a dark outline, on a clear background."""
    def draw():
        s = 128
        img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        ink, edge = (245, 242, 230, 255), (10, 12, 10, 255)
        if kind == "pause":
            for x in (34, 74):
                d.rounded_rectangle((x, 22, x + 22, 106), 5, fill=ink, outline=edge, width=5)
        elif kind == "options":
            cx = cy = 64
            for k in range(8):
                a = math.radians(k * 45)
                d.line((cx, cy, cx + 50 * math.cos(a), cy + 50 * math.sin(a)), fill=edge, width=26)
                d.line((cx, cy, cx + 46 * math.cos(a), cy + 46 * math.sin(a)), fill=ink, width=18)
            d.ellipse((cx - 36, cy - 36, cx + 36, cy + 36), fill=ink, outline=edge, width=5)
            d.ellipse((cx - 15, cy - 15, cx + 15, cy + 15), fill=(60, 66, 56, 255), outline=edge, width=4)
        else:  # video: a screen with a play mark
            d.rounded_rectangle((10, 26, 118, 102), 12, fill=ink, outline=edge, width=5)
            d.polygon([(52, 44), (52, 84), (86, 64)], fill=(200, 40, 30, 255), outline=edge)
        return img, None
    return draw


def briefing():
    """The mission panel's picture: a briefing folder over a map."""
    w, h = 520, 300
    img = gradient((w, h), (120, 128, 100), (80, 88, 66))
    d = ImageDraw.Draw(img)
    for x in range(0, w, 40):
        d.line((x, 0, x, h), fill=(96, 104, 80))
    for y in range(0, h, 40):
        d.line((0, y, w, y), fill=(96, 104, 80))
    d.line((40, 240, 160, 170, 260, 190, 380, 90, 470, 60), fill=(170, 60, 40), width=5)
    for x, y in ((160, 170), (380, 90)):
        crosshair(d, x, y, 16, (170, 40, 30), 3)
    folder = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    f = ImageDraw.Draw(folder)
    f.rounded_rectangle((210, 120, 500, 290), 8, fill=(196, 160, 96), outline=(90, 68, 30), width=4)
    f.rectangle((210, 110, 300, 130), fill=(196, 160, 96), outline=(90, 68, 30), width=4)
    f.text((355, 200), "TOP SECRET", font=font(34, True), fill=(170, 30, 24), anchor="mm")
    f.rectangle((248, 176, 462, 224), outline=(170, 30, 24), width=4)
    folder = folder.rotate(-6, resample=Image.BICUBIC, center=(355, 205))
    img.paste(folder, (0, 0), folder)
    return vignette(img, 0.35), 128


def level_map(assets, n):
    """A reconnaissance map of level n from its template, seen from above: the ground, every
    solid part in its own colour (higher parts lighter, with a shadow, so that roofs stand out
    from streets), enemies (red; ringed when above the ground), hostages (green), targets
    (yellow), intel (blue) and the spawn (white)."""
    def draw():
        with open(os.path.join(assets, "templates", "Levels", f"Level{n}.json"), encoding="utf-8") as f:
            level = json.load(f)
        w, h = 480, 276
        boxes, marks = [], []

        def walk(o, origin, yaw):
            t = o.get("transform", {})
            p = t.get("position", [0, 0, 0])
            rot = t.get("rotation", [0, 0, 0])
            c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
            at = (origin[0] + p[0] * c + p[2] * s_, origin[1] + p[1], origin[2] - p[0] * s_ + p[2] * c)
            own = yaw + rot[1]
            comps = {c_["type"]: c_ for c_ in o.get("components", [])}
            r = comps.get("Renderer")
            col = comps.get("BoxCollider")
            if r and col and not col.get("isTrigger") and r.get("shape", "box") == "box":
                boxes.append((o.get("name", ""), at, own, rot[0], r["size"], r["color"]))
            marks.append((o.get("tag") or o.get("name", ""), at))
            for ch in o.get("children", []):
                walk(ch, at, own)

        walk(level, (0, 0, 0), 0)
        ground = next(b for b in boxes if b[0] == "Ground")
        gx, gz = ground[4][0] / 2, ground[4][2] / 2
        scale = min(w * 0.94 / (2 * gx), h * 0.94 / (2 * gz))
        gc = tuple(int(255 * v) for v in ground[5][:3])
        img = textured(gradient((w, h), tuple(min(255, v + 12) for v in gc),
                                tuple(max(0, v - 12) for v in gc)), 100 + n, 12, 10).convert("RGB")
        d = ImageDraw.Draw(img, "RGBA")

        def to_px(x, z):
            return (w / 2 + x * scale, h / 2 - z * scale)

        def corners(b, grow=0.0, shift=(0, 0)):
            _, (x, y, z), yaw, pitch, size, _ = b
            hx = size[0] / 2 + grow
            hz = size[2] / 2 * abs(math.cos(math.radians(pitch))) + grow
            c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
            pts = []
            for u, v in ((-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)):
                px, py = to_px(x + u * c + v * s_, z - u * s_ + v * c)
                pts.append((px + shift[0], py + shift[1]))
            return pts

        solid = sorted((b for b in boxes if b[0] != "Ground"), key=lambda b: b[1][1] + b[4][1] / 2)
        for b in solid:
            top = b[1][1] + b[4][1] / 2
            # The sun's shadow to the south-east, longer for taller parts.
            off = min(6, top * 0.5) * scale * 0.35
            d.polygon(corners(b, 0, (off, off)), fill=(0, 0, 0, 60))
        for b in solid:
            top = b[1][1] + b[4][1] / 2
            lift = min(1.0, top / 8)
            rgb = [int(255 * min(1, v * (0.75 + 0.45 * lift))) for v in b[5][:3]]
            d.polygon(corners(b), fill=tuple(rgb) + (255,), outline=(30, 28, 24, 255))
        ringed = {"Flesh"}
        spots = [("Flesh", (220, 40, 30), 4), ("npcMove", (60, 220, 80), 4),
                 ("PlayerSpawner", (250, 250, 250), 5)]
        for tag in ("RocketSpawner", "25mmSpawner", "RadarSpawner", "TruckSpawner"):
            spots.append((tag, (250, 210, 40), 6))
        for tag, colour, rad in spots:
            for name, (x, y, z) in marks:
                if name != tag:
                    continue
                cx, cy = to_px(x, z)
                d.ellipse((cx - rad, cy - rad, cx + rad, cy + rad), fill=colour, outline=(0, 0, 0))
                if tag in ringed and y > 1:
                    d.ellipse((cx - rad - 3, cy - rad - 3, cx + rad + 3, cy + rad + 3),
                              outline=(255, 240, 230), width=2)
        for name, (x, y, z) in marks:
            if name.endswith("(Clone)"):
                cx, cy = to_px(x, z)
                d.rectangle((cx - 4, cy - 4, cx + 4, cy + 4), fill=(60, 140, 250), outline=(0, 0, 0))
        # Recon-photo dressing: grid ticks, a frame and the sector number.
        for k in range(1, 6):
            d.line((k * w / 6, 0, k * w / 6, 8), fill=(230, 230, 210), width=2)
            d.line((0, k * h / 4, 8, k * h / 4), fill=(230, 230, 210), width=2)
        img = vignette(img, 0.35)
        d = ImageDraw.Draw(img)
        d.rectangle((0, 0, w - 1, h - 1), outline=(20, 22, 16), width=5)
        stencil(d, (14, h - 12), f"SECTOR {n:02d}", 20, (240, 236, 210), anchor="lb")
        return img, 48
    return draw


def gun_icon(picture):
    """A light silhouette of a gun picture on a dark tile."""
    def draw():
        src = Image.open(picture).convert("RGBA")
        w, h = 280, 180
        tile = button_face((62, 74, 56), (30, 36, 28), (14, 18, 12), None, (w, h))
        alpha = src.getchannel("A")
        box = alpha.getbbox() or (0, 0, src.width, src.height)
        alpha = alpha.crop(box)
        fit = min((w - 40) / alpha.width, (h - 40) / alpha.height)
        alpha = alpha.resize((max(1, int(alpha.width * fit)), max(1, int(alpha.height * fit))), Image.LANCZOS)
        pos = ((w - alpha.width) // 2, (h - alpha.height) // 2)
        shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        shadow.paste(Image.new("RGBA", alpha.size, (0, 0, 0, 160)), (pos[0] + 3, pos[1] + 4), alpha)
        tile.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(2)))
        tile.paste(Image.new("RGBA", alpha.size, (232, 226, 200, 255)), pos, alpha)
        return tile, None
    return draw


def gun_picture(rendered):
    def draw():
        return Image.open(rendered).convert("RGBA"), None
    return draw


# --- the gun pictures from the models ---------------------------------------------------------


def render_guns(brastion, names, out_dir):
    """Draws the models named by gun_/icon_ pictures with `brastion picture`; returns their files."""
    wanted = sorted({n.split("_", 1)[1] for n in names if n.startswith(("gun_", "icon_", "hud_"))}
                    & set(GUNS))
    commands = []
    files = {}
    for key in wanted:
        path = os.path.join(out_dir, f"{key}.png")
        files[key] = path
        size = "512x256" if key != "grenade" else "256x256"
        pitch = "8" if key != "grenade" else "15"
        commands.append(shlex.join([brastion, "picture", f"Models/Guns/{GUNS[key]}", path,
                                    "--size", size, "--pitch", pitch]))
    if not commands:
        return files
    script = " && ".join(commands)
    if os.environ.get("DISPLAY"):
        argv = ["sh", "-c", script]
    else:
        if not shutil.which("xvfb-run"):
            sys.exit("make_sprites: the gun pictures need a display or xvfb-run (Debian: xvfb)")
        argv = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "sh", "-c", script]
    subprocess.run(argv, check=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    return files


def drawers(assets, guns):
    table = {
        "backdrop_menu": backdrop_menu,
        "backdrop_loading": backdrop_loading,
        "store_background": store_background,
        "panel": panel,
        "bar": bar,
        "button_buy": button_buy,
        "button_next": button_next,
        "button_primary": lambda: button_slot(False),
        "button_primary_on": lambda: button_slot(True),
        "button_secondary": lambda: button_slot(False),
        "button_secondary_on": lambda: button_slot(True),
        "lock": lock,
        "level_briefing": briefing,
        "more_game_one": more_game(1),
        "more_game_two": more_game(2),
        "pain_vignette": pain_vignette,
        "icon_medikit": medikit_icon,
        "hud_medikit": medikit_icon,
        "hud_pause": hud_icon("pause"),
        "hud_options": hud_icon("options"),
        "hud_video": hud_icon("video"),
        "mode_mission": mode("mission"),
        "mode_survival": mode("survival"),
        "mode_special_ops": mode("special_ops"),
    }
    for face in ("button_gold", "button_green", "button_dark", "button_red"):
        table[face] = button_colour(face)
    for n in range(1, 5):
        table[f"chapter_{n}"] = chapter(n)
    for n in range(1, 21):
        table[f"level_{n}"] = level_map(assets, n)
        table[f"grid_level_{n}"] = level_map(assets, n)
    for key, path in guns.items():
        table[f"gun_{key}"] = gun_picture(path)
        table[f"icon_{key}"] = gun_icon(path)
        table[f"hud_{key}"] = gun_picture(path)
    return table


def main():
    parser = argparse.ArgumentParser(description="Draws every picture the game names.")
    parser.add_argument("--brastion", default=os.path.join(ROOT, "build", "app", "brastion"),
                        help="the built game, which draws the gun pictures")
    parser.add_argument("assets", nargs="?", default=os.path.join(ROOT, "assets"))
    options = parser.parse_args()
    brastion, assets = options.brastion, os.path.abspath(options.assets)
    GUNS.update(gun_models(assets))
    names = sprite_names(assets)
    out = os.path.join(assets, "sprites")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        if any(n.startswith(("gun_", "icon_", "hud_")) for n in names) and not os.access(brastion, os.X_OK):
            sys.exit(f"make_sprites: {brastion} is not built (./run test or cmake --build build)")
        table = drawers(assets, render_guns(brastion, names, tmp))
        missing = [n for n in names if n not in table]
        if missing:
            sys.exit("make_sprites: no drawer for: " + " ".join(missing))
        for n in names:
            img, colours = table[n]()
            save(img, os.path.join(out, f"{n}.png"), colours)
    # Pictures no asset names any more go.
    for path in glob.glob(os.path.join(out, "*.png")):
        if os.path.splitext(os.path.basename(path))[0] not in names:
            os.remove(path)
    print(f"make_sprites: {len(names)} pictures in {out}")


if __name__ == "__main__":
    main()
