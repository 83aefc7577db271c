#!/usr/bin/python3
"""The game at the phone's screen shapes: at 4:3, 16:9, 19.5:9 and 2400 x 1080 it is played in
the window under Xvfb with touches only (`--touch`: the mouse is one finger) from the main menu through the inventory and a briefing into a mission
(tools/screenshots.py walks the menus), then into the pause menu and its grenade shop, and at
each of those screens

- the screenshot and the game's layout (`brastion play --layout`) are kept in
  OUT_DIR/<W>x<H>/<screen>.png and .json;
- every button, slider, scroll view and text the player can see lies inside the window, and no
  two of them overlap, save a widget and what lies within it;
- a menu's backdrop covers the whole window, whatever spans the centred 16:9 area (a cover, a
  pain or heal flash) spans the whole window, and the strips beyond the 16:9 area are neither
  black beside a screen that is not nor cut off from it by a seam along the area's edge;
- no picture is missing (its magenta marker) and no image that waits for a picture is drawn as a
  plain white box;
- with --references DIR, the screenshot looks like DIR/<W>x<H>-q<QUALITY>/<screen>.png (see
  `compare`; the mission is compared as the player arrives, "mission_arrival", before the walk);
  --retake writes those references instead.

    screen_shapes.py BRASTION OUT_DIR [--gles] [--quality 0|1|2] [--references DIR [--retake]]
                     [WxH ...]

--quality sets the graphics quality in the settings menu first (the game starts at 2, high);
--gles plays on OpenGL ES 3.0 (`brastion play --gles`).

Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing; 1 naming every fault found.
"""

import json
import os
import shutil
import subprocess
import sys
import threading
import time
import traceback

from harness import ROOT, skip_without

SHAPES = [(960, 720), (1280, 720), (1560, 720), (2400, 1080)]
MENUS = ("main_menu", "inventory", "briefing", "pause_menu", "grenade_shop")
# Touching edges are not an overlap; a pixel of rounding is not either.
SLACK = 1.0


def overlap(a, b):
    return (min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0]) > SLACK and
            min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1]) > SLACK)


def inside(r, width, height):
    return (r[0] >= -SLACK and r[1] >= -SLACK and r[0] + r[2] <= width + SLACK and
            r[1] + r[3] <= height + SLACK)


def covers_rect(r, inner):
    return (r[0] <= inner[0] + SLACK and r[1] <= inner[1] + SLACK and
            r[0] + r[2] >= inner[0] + inner[2] - SLACK and r[1] + r[3] >= inner[1] + inner[3] - SLACK)


def covers(r, width, height):
    return covers_rect(r, [0, 0, width, height])


def cut(r, clip):
    x0, y0 = max(r[0], clip[0]), max(r[1], clip[1])
    x1, y1 = min(r[0] + r[2], clip[0] + clip[2]), min(r[1] + r[3], clip[1] + clip[3])
    return [x0, y0, max(0.0, x1 - x0), max(0.0, y1 - y0)]


# The HUD's touch controls take fingers on their images (movement/TouchControls), not as buttons.
TOUCH_CONTROLS = ("TouchButton", "StickBase")


def elements(layout):
    """What the player sees and may touch or read: (label, rect, item or None)."""
    from screenshots import visible_items
    out = []
    for it in visible_items(layout):
        if ("button" in it or it.get("slider") or it.get("scroll") or
                it["name"].endswith(TOUCH_CONTROLS)):
            out.append((f"{it['name']} (widget)", it["shown"], it))
        if "text" in it:
            r = it["text"]["rect"]
            if "clip" in it:
                r = cut(r, it["clip"])
            if r[2] > 0 and r[3] > 0:
                out.append((f"{it['name']} (text {it['text']['text'][:24]!r})", r, it))
    # The immediate-mode labels (the frame-rate readout, the weapon readout, the minimap) are drawn
    # under the UI: an opaque panel hides them.
    opaque = [it["shown"] for it in layout["items"]
              if it.get("image") and it["image"]["alpha"] >= 0.9]
    for label in layout["labels"]:
        if not any(covers_rect(o, label["rect"]) for o in opaque):
            out.append((f"label {label['text'][:24]!r}", label["rect"], None))
    return out


def related(a, b):
    """One of them lies within the other (a caption in its button, a tile in its scroll view),
    or both are the same object."""
    if a is None or b is None:
        return False
    return a["id"] == b["id"] or a["id"] in b["ancestors"] or b["id"] in a["ancestors"]


def layout_faults(layout, screen):
    from screenshots import visible_items
    width, height = layout["window"]
    faults = []
    found = elements(layout)
    for name, r, _ in found:
        if not inside(r, width, height):
            faults.append(f"{name} leaves the screen: {[round(v) for v in r]}")
    # The minimap's marks ("o" for a thing, "+" for the player) lie on each other where two
    # things stand together; that is the map, not text run over text.
    marks = {"label 'o'", "label '+'"}
    for i, (na, ra, ia) in enumerate(found):
        for nb, rb, ib in found[i + 1:]:
            if na in marks and nb in marks:
                continue
            if not related(ia, ib) and overlap(ra, rb):
                faults.append(f"{na} overlaps {nb}")
    # Whatever spans the centred 16:9 area and stops at its edges (a backdrop, a cover, a pain or
    # heal flash, seen or still clear) leaves bars beside or above it.
    scale = min(width / 1280, height / 720)
    fitted = [(width - 1280 * scale) / 2, (height - 720 * scale) / 2, 1280 * scale, 720 * scale]
    for it in layout["items"]:
        r = it["rect"]
        stops = [axis for axis in (0, 1) if fitted[axis] > SLACK and
                 abs(r[axis] - fitted[axis]) <= SLACK and abs(r[axis + 2] - fitted[axis + 2]) <= SLACK]
        if it.get("image") and covers_rect(r, fitted) and stops:
            faults.append(f"{it['name']} spans the 16:9 area only, not the screen")
    seen = visible_items(layout)
    if screen in MENUS:
        if not any(it.get("image") and it["image"]["alpha"] >= 0.9 and
                   covers(it["shown"], width, height) for it in seen):
            faults.append("no backdrop covers the whole screen")
    for it in seen:
        image = it.get("image")
        if not image or image["sprite"] or image["alpha"] < 0.5:
            continue
        colour = image.get("color", [0, 0, 0])
        small = it["shown"][2] < 16 and it["shown"][3] < 16  # a crosshair dot
        if min(colour[:3]) > 0.9 and not small:
            faults.append(f"{it['name']} is a white box: an image without its picture")
    return faults


def imagemagick(tool):
    """ImageMagick's own program, before any other of that name on the PATH."""
    own = os.path.join("/usr/bin", tool)
    return own if os.path.exists(own) else tool


def pixels(path):
    """The screenshot as (width, height, RGB bytes), through ImageMagick."""
    size = subprocess.run([imagemagick("identify"), "-format", "%w %h", path],
                          capture_output=True, text=True, check=True).stdout.split()
    raw = subprocess.run([imagemagick("convert"), path, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), raw


def strip_faults(path, screen):
    """The strips beyond the centred 16:9 area, where a layout made for 1280 x 720 alone leaves
    the 3-D view or black showing; and the magenta marker of a missing picture anywhere."""
    width, height, raw = pixels(path)
    scale = min(width / 1280, height / 720)
    mx, my = int((width - 1280 * scale) / 2), int((height - 720 * scale) / 2)
    # Each strip beyond the area, with a band as wide just inside it.
    strips = []
    if mx >= 4:
        strips += [("left", (0, 0, mx, height), (mx, 0, 2 * mx, height)),
                   ("right", (width - mx, 0, width, height), (width - 2 * mx, 0, width - mx, height))]
    if my >= 4:
        strips += [("top", (0, 0, width, my), (0, my, width, 2 * my)),
                   ("bottom", (0, height - my, width, height), (0, height - 2 * my, width, height - my))]

    def dark_share(box):
        x0, y0, x1, y1 = box
        dark = total = 0
        for y in range(y0, y1, 3):
            row = y * width * 3
            for x in range(x0, x1, 3):
                p = row + x * 3
                total += 1
                if raw[p] + raw[p + 1] + raw[p + 2] < 24:
                    dark += 1
        return dark / max(total, 1)

    def at(x, y):
        p = (y * width + x) * 3
        return raw[p], raw[p + 1], raw[p + 2]

    def seam(side):
        """The share of the lines across the area's edge on `side` where the picture jumps: the
        edge of a panel that stops there."""
        if side in ("left", "right"):
            x = mx if side == "left" else width - mx - 1
            step = (-2, 1) if side == "left" else (2, -1)
            pairs = [((x + step[0], y), (x + step[1], y)) for y in range(0, height, 2)]
        else:
            y = my if side == "top" else height - my - 1
            step = (-2, 1) if side == "top" else (2, -1)
            pairs = [((x, y + step[0]), (x, y + step[1])) for x in range(0, width, 2)]
        jumps = sum(sum(abs(a - b) for a, b in zip(at(*o), at(*i))) > 60 for o, i in pairs)
        return jumps / max(len(pairs), 1)

    faults = []
    for side, strip, band in strips:
        # A black strip beside a screen that is not black there (a dark screen is dark all
        # over), or a seam all along the area's edge.
        if dark_share(strip) > 0.5 and dark_share(band) < 0.5:
            faults.append(f"the {side} strip beyond the 16:9 area is a black bar")
        elif seam(side) > 0.6:
            faults.append(f"the {side} strip beyond the 16:9 area is a bar: a seam along its edge")
    magenta = 0
    for p in range(0, len(raw), 3 * 7):
        if raw[p] > 200 and raw[p + 1] < 60 and raw[p + 2] > 150:
            magenta += 1
    if magenta > 50:
        faults.append("a missing picture's magenta marker shows")
    return faults


# Pictures are compared at this width, so that an edge a pixel away or a different antialiasing
# is no difference, while a missing object, a wrong colour or wrong light is.
COMPARE_WIDTH = 320
# A screenshot looks like its reference when the mean difference of the channels is at most
# MEAN_LIMIT (of 255) and at most CHANGED_LIMIT of the pixels differ by more than CHANGED_LEVEL
# in some channel. Two runs of the same build already differ a little: enemies move, menus
# animate, the frame-rate readout shows another figure.
MEAN_LIMIT = 1.0
CHANGED_LEVEL = 48
CHANGED_LIMIT = 0.02


def small_pixels(path):
    """The picture reduced to COMPARE_WIDTH wide: (width, height, RGB bytes)."""
    small = ["-alpha", "off", "-filter", "Box", "-resize", f"{COMPARE_WIDTH}x"]
    size = subprocess.run([imagemagick("convert"), path, *small, "-format", "%w %h", "info:"],
                          capture_output=True, text=True, check=True).stdout.split()
    raw = subprocess.run([imagemagick("convert"), path, *small, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), raw


def compare(shot, reference):
    """(mean channel difference, share of pixels changed) of two pictures at COMPARE_WIDTH."""
    w1, h1, a = small_pixels(shot)
    w2, h2, b = small_pixels(reference)
    if (w1, h1) != (w2, h2):
        return 255.0, 1.0
    total, changed = 0, 0
    for i in range(0, len(a), 3):
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        total += abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2])
        changed += d > CHANGED_LEVEL
    pixels_count = w1 * h1
    return total / (3 * pixels_count), changed / pixels_count


def reference_faults(png, reference, screen):
    if not os.path.exists(reference):
        return [f"{screen}: no reference picture {reference} (retake: ./run references)"]
    mean, changed = compare(png, reference)
    print(f"screen_shapes: {screen} against {os.path.relpath(reference, ROOT)}: mean difference "
          f"{mean:.2f}, {100 * changed:.2f}% of pixels changed")
    if mean > MEAN_LIMIT or changed > CHANGED_LIMIT:
        return [f"{screen}: looks unlike {reference} (mean difference {mean:.2f} > {MEAN_LIMIT} "
                f"or {100 * changed:.2f}% > {100 * CHANGED_LIMIT:.0f}% of pixels changed)"]
    return []


def keep_reference(png, reference):
    os.makedirs(os.path.dirname(reference), exist_ok=True)
    subprocess.run([imagemagick("convert"), png, "-alpha", "off", "-filter", "Box", "-resize",
                    f"{COMPARE_WIDTH}x", "-depth", "8", "-strip", reference], check=True)


def play_shape(brastion, out, size, results, quality=None, references=None, retake=False,
               gles=False):
    from screenshots import Session, read_layout, walk_menus
    name = f"{size[0]}x{size[1]}"
    folder = os.path.join(out, name if quality is None else f"{name}-q{quality}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    faults = []
    # Played the phone's way: the mouse is one finger.
    s = Session(brastion, os.path.join(folder, "layout-live.json"), size=size,
                log=os.path.join(folder, "play.log"),
                args=("--touch", "--gles") if gles else ("--touch",))

    def shoot(screen):
        png = os.path.join(folder, f"{screen}.png")
        s.capture(png)
        layout = read_layout(s.layout)
        with open(os.path.join(folder, f"{screen}.json"), "w", encoding="utf-8") as f:
            json.dump(layout, f, indent=1)
        if layout["window"] != list(size):
            faults.append(f"{screen}: the window is {layout['window']}, not {list(size)}")
        faults.extend(f"{screen}: {x}" for x in layout_faults(layout, screen))
        faults.extend(f"{screen}: {x}" for x in strip_faults(png, screen))
        # The walked mission is played live (how far the player gets differs from run to run);
        # the mission as the player arrives is compared instead.
        if references and screen != "mission":
            reference = os.path.join(references, f"{name}-q{2 if quality is None else quality}",
                                     f"{screen}.png")
            if retake:
                keep_reference(png, reference)
            else:
                faults.extend(reference_faults(png, reference, screen))

    try:
        walk_menus(s, shoot, touch=True, quality=quality, arrival=True)
        # On from the mission: the pause menu, and the grenade shop from it.
        s.click("PauseButton")
        s.wait_for("ResumeButton")
        time.sleep(0.5)
        shoot("pause_menu")
        s.click("PauseGrenadesButton")
        s.wait_for("GranadePanelCloseButton")
        time.sleep(0.5)
        shoot("grenade_shop")
    except Exception as e:  # noqa: BLE001  (the walk's failure is one of the faults)
        faults.append(f"the walk stopped: {e}")
        traceback.print_exc()
    finally:
        s.close()
        if os.path.exists(s.layout):
            os.remove(s.layout)
    results[name] = faults


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    brastion, out = sys.argv[1], os.path.abspath(sys.argv[2])
    args = sys.argv[3:]
    quality, references, retake, gles = None, None, False, False
    if "--gles" in args:
        args.remove("--gles")
        gles = True
    if "--retake" in args:
        args.remove("--retake")
        retake = True
    if "--quality" in args:
        i = args.index("--quality")
        quality = int(args[i + 1])
        del args[i:i + 2]
    if "--references" in args:
        i = args.index("--references")
        references = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    shapes = [tuple(int(v) for v in a.split("x")) for a in args] or SHAPES
    skip_without("screen_shapes", ("Xvfb", "xdotool", "import", "convert", "identify"))
    results = {}
    # Two games at a time: each on its own virtual display.
    for first in range(0, len(shapes), 2):
        threads = [threading.Thread(target=play_shape,
                                    args=(brastion, out, size, results, quality, references, retake,
                                          gles))
                   for size in shapes[first:first + 2]]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    failed = False
    for name in sorted(results):
        for fault in results[name]:
            print(f"screen_shapes: {name}: {fault}")
            failed = True
    if failed:
        sys.exit(1)
    print(f"screen_shapes: {', '.join(sorted(results))}: nothing overlaps or leaves the screen "
          f"(screenshots in {out})")


if __name__ == "__main__":
    main()
