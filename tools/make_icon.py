#!/usr/bin/python3
"""Draws the game's application icon at the sizes desktops use: packaging/icons/<N>.png.

    /usr/bin/python3 tools/make_icon.py

Needs Debian's python3-pil. A gold reticle over a dark olive shield on a rounded tile, drawn at
a large size and scaled down so every size is the same picture. The output is deterministic.
"""
import os
import sys

from PIL import Image, ImageDraw

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
BIG = 1024


def draw_big():
    img = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    m = BIG // 16
    d.rounded_rectangle((m, m, BIG - m, BIG - m), radius=BIG // 6, fill=(38, 46, 30, 255),
                        outline=(20, 24, 16, 255), width=BIG // 48)
    # The shield.
    cx, top, w = BIG // 2, BIG * 0.2, BIG * 0.30
    shield = [(cx - w, top), (cx + w, top), (cx + w, BIG * 0.52), (cx, BIG * 0.82),
              (cx - w, BIG * 0.52)]
    d.polygon(shield, fill=(86, 102, 58, 255), outline=(140, 156, 96, 255))
    # The reticle: a ring and four ticks around a dot.
    gold = (232, 184, 64, 255)
    r, t, cy = BIG * 0.2, BIG // 28, BIG * 0.5
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=gold, width=t)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        a = (cx + dx * r * 0.55, cy + dy * r * 0.55)
        b = (cx + dx * r * 1.35, cy + dy * r * 1.35)
        d.line((a, b), fill=gold, width=t)
    d.ellipse((cx - t, cy - t, cx + t, cy + t), fill=gold)
    return img


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "icons")
    os.makedirs(out, exist_ok=True)
    big = draw_big()
    for n in SIZES:
        big.resize((n, n), Image.LANCZOS).save(os.path.join(out, f"{n}.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
