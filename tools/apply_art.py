#!/usr/bin/env python3
"""Dresses the hand-made scenes and menu templates in the game's pictures and models.

    python3 tools/apply_art.py [--check] [ASSETS_DIR]

The scenes (assets/scenes/*.json) and the menu templates (assets/templates/Menus/*.json) are made
by hand; this script gives their widgets picture names and their guns models, by rules, so that a
new button or panel gets its face by running it again:

- a gun's "Model" in the player's hands nests the gun's model (templates/Models/Guns/), and the
  grenade's slot holds the grenade model;
- a full-screen menu backdrop gets the "backdrop_menu" picture (loading screens
  "backdrop_loading") and is opaque; a popup's box gets "panel", a title bar "bar", and both are
  opaque, so that the menu beneath no longer shows through;
- a button without a picture gets the face of its colour ("button_gold", "button_green",
  "button_dark", "button_red"), the mode and chapter buttons their own pictures, the shop buttons
  their icons; pictures are drawn in their own colours, so the tint becomes white.

It also lays them out for screens of any shape (the window fits the 1280 x 720 reference screen
centred; a wider or taller one has room beyond it on two sides):

- a rectangle that spans the reference screen on an axis (a backdrop, a bar, a cover, a flash),
  in a parent that spans the real screen, stretches on that axis ("stretch"), as does one that
  reaches within EDGE pixels of both edges (a strip such as the inventory's gun list);
- any other rectangle in such a parent that lies within EDGE pixels of an edge keeps to that
  edge ("anchor": back buttons, cash panels, corner buttons), with its children; a text keeps
  to a side only, not to the top or bottom: a title stays with what it heads;
- a backdrop's picture keeps its proportions as it stretches ("cover"); other pictures (a
  vignette) stretch with their rectangles;
- an "anchor" or "stretch" a file already gives is left as it is ([0, 0] keeps one centred).

Running it twice changes nothing. The files are written in the assets' one layout
(tools/asset_json.py). Scenes that a generator writes are left to it: the survival scene copies
the mission scene's dressed rig (tools/make_survival.py). `--check` writes nothing and exits 1
naming the files that would change (the test suite runs it that way).
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import asset_json  # noqa: E402  (the layout of the JSON assets)



def weapon_table(assets):
    """The guns of the weapon table (weapons.json): their model by name, and the handguns."""
    with open(os.path.join(assets, "weapons.json"), encoding="utf-8") as f:
        rows = [r for r in json.load(f)["weapons"] if r.get("class") != "grenade"]
    return {r["name"]: r["model"] for r in rows}, {r["name"] for r in rows if r["class"] == "pistol"}


# The guns' models by name, and the handguns, whose grip sits further out in front of the weapon
# root than a long gun's; from the weapon table (main).
GUN_MODELS, HANDGUNS = {}, set()

BUTTON_FACES = [
    # (colour the template gave the button, picture)
    ([0.72, 0.56, 0.18], "button_gold"),
    ([0.33, 0.42, 0.24], "button_green"),
    ([0.22, 0.27, 0.2], "button_dark"),
    ([0.55, 0.18, 0.14], "button_red"),
]
NAMED_PICTURES = {
    "MissionModeButton": "mode_mission",
    "SurvivalModeButton": "mode_survival",
    "SpecialOpsModeButton": "mode_special_ops",
    "Chapter1Button": "chapter_1",
    "Chapter2Button": "chapter_2",
    "Chapter3Button": "chapter_3",
    "Chapter4Button": "chapter_4",
    "GrenadeShopButton": "icon_grenade",
    "MedikitShopButton": "icon_medikit",
}
PANEL_COLOURS = ([0.16, 0.2, 0.17], [0.12, 0.15, 0.13])
WHITE = [1, 1, 1, 1]
# Files written by other generators, or no scene at all.
GENERATED = {"index.json", "Survival.json"}


def tint(face):
    """The colour a template gives a button for the face `face` (BUTTON_FACES)."""
    return next(list(t) for t, f in BUTTON_FACES if f == face)


def component(o, kind):
    for c in o.get("components", []):
        if c.get("type") == kind:
            return c
    return None


def close(a, b):
    return all(abs(x - y) < 0.011 for x, y in zip(a, b))


def dress_weapon(weapon):
    """The player's gun: its Model child nests the gun's model."""
    name = weapon.get("name")
    if name not in GUN_MODELS and name != "Grenade":
        return
    children = weapon.setdefault("children", [])
    model = next((c for c in children if c.get("name") == "Model"), None)
    if model is None:
        if name != "Grenade":
            return
        model = {"name": "Model"}
        children.append(model)
    path = f"Models/Guns/{GUN_MODELS.get(name, 'Grenade')}"
    position = [0, 0.02, 0.12] if name in HANDGUNS else [0, 0, 0.02]
    if name == "Grenade":
        position = [0.02, 0.02, 0.12]
    tag = model.get("tag", "gun" if name != "Grenade" else None)
    model.clear()
    model["name"] = "Model"
    if tag:
        model["tag"] = tag
    model["template"] = path
    model["transform"] = {"position": position}


def dress_image(o):
    image = component(o, "Image")
    rect = component(o, "RectTransform")
    if not image or not rect or image.get("sprite"):
        return
    name = o.get("name", "")
    colour = image.get("color", WHITE)
    size = rect.get("sizeDelta", [100, 30])
    button = component(o, "Button") is not None
    # Buttons keep how see-through they were (the HUD's are); backdrops and panels turn opaque.
    button_white = [1, 1, 1, colour[3] if len(colour) > 3 else 1]
    if name in NAMED_PICTURES:
        image["sprite"] = NAMED_PICTURES[name]
        image["color"] = button_white
        return
    full_screen = size[0] >= 1280 and size[1] >= 720
    if full_screen:
        # Opaque black is a loading screen; a see-through black one dims what lies beneath.
        black = close(colour[:3], [0, 0, 0])
        if black and colour[3] >= 0.99:
            image["sprite"] = "backdrop_loading"
            image["color"] = WHITE
        elif not black and colour[3] >= 0.9:
            image["sprite"] = "backdrop_menu"
            image["color"] = WHITE
        return
    if button:
        for tint, face in BUTTON_FACES:
            if close(colour[:3], tint):
                image["sprite"] = face
                image["color"] = button_white
                return
        return
    if colour[3] >= 0.9 and any(close(colour[:3], c) for c in PANEL_COLOURS):
        wide_bar = size[0] >= 1280
        image["sprite"] = "bar" if wide_bar else "panel"
        image["color"] = WHITE


# Backdrops: on a screen of another shape their pictures keep their proportions (Image.cover).
BACKDROPS = ("backdrop_menu", "backdrop_loading", "store_background")


def dress_cover(o):
    image = component(o, "Image")
    if image and image.get("sprite") in BACKDROPS and "cover" not in image:
        image["cover"] = True


# Pictures drawn in their own colours wherever they are used.
OWN_COLOURS = ("icon_", "lock", "store_background")


def dress_own_colours(o):
    """Gun tiles, locks and the store's backdrop show their pictures untinted."""
    image = component(o, "Image")
    if image and str(image.get("sprite", "")).startswith(OWN_COLOURS):
        image["color"] = WHITE


# How near an edge of the reference screen (in its pixels) a rectangle keeps to that edge.
EDGE = 60
REFERENCE = (1280, 720)


def lay_out(o, parent):
    """Gives a rectangle its stretch and anchor by the rules above. `parent` is the enclosing
    rectangle's (centre, spans) in reference pixels, y up from the screen's centre, where spans
    tells per axis whether it stretches with the screen; a rectangle without one spans it.
    Returns what its children are laid out in."""
    rect = component(o, "RectTransform")
    if not rect:
        return parent
    centre = [parent[0][i] + rect.get("anchoredPosition", [0, 0])[i] for i in (0, 1)]
    size = rect.get("sizeDelta", [100, 30])
    stretch, anchor = [0, 0], [0, 0]
    text = component(o, "Text") is not None and component(o, "Button") is None
    for axis in (0, 1):
        if not parent[1][axis]:
            continue
        low = REFERENCE[axis] / 2 + centre[axis] - size[axis] / 2
        high = REFERENCE[axis] - (low + size[axis])
        if size[axis] >= REFERENCE[axis] or (low <= EDGE and high <= EDGE):
            stretch[axis] = 1
        elif text and axis == 1:
            continue
        elif low <= EDGE:
            anchor[axis] = -1
        elif high <= EDGE:
            anchor[axis] = 1
    if "stretch" not in rect and stretch != [0, 0]:
        rect["stretch"] = stretch
    if "anchor" not in rect and anchor != [0, 0]:
        rect["anchor"] = anchor
    spans = rect.get("stretch", [0, 0])
    # A scroll view's content moves under its viewport: what lies in it is the scroll's business.
    if component(o, "ScrollRect"):
        spans = [0, 0]
    return centre, [bool(spans[0]), bool(spans[1])]


SCREEN = ([0, 0], [True, True])


def walk(o, parent=SCREEN):
    if isinstance(o, dict):
        if component(o, "Weapon") is not None:
            dress_weapon(o)
        dress_image(o)
        dress_own_colours(o)
        dress_cover(o)
        inner = lay_out(o, parent)
        for child in o.get("children", []):
            walk(child, inner)
        for child in o.get("objects", []):
            walk(child, inner)


def dress_file(path, check):
    """True when the file is dressed as these rules want; writes it unless `check`."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    doc = json.loads(text)
    walk(doc)
    if doc == json.loads(text):
        return True
    if not check:
        asset_json.write(path, doc)
    return False


def main():
    global GUN_MODELS, HANDGUNS
    assets, check, _ = asset_json.arguments()
    GUN_MODELS, HANDGUNS = weapon_table(assets)
    undressed = []
    for folder in ("scenes", os.path.join("templates", "Menus")):
        base = os.path.join(assets, folder)
        for name in sorted(os.listdir(base)):
            if name.endswith(".json") and name not in GENERATED:
                if not dress_file(os.path.join(base, name), check):
                    undressed.append(os.path.join(folder, name))
    if check and undressed:
        print("apply_art: not dressed (run python3 tools/apply_art.py): " + ", ".join(undressed),
              file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
