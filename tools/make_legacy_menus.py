#!/usr/bin/env python3
"""Writes the templates of the legacy selection path, under templates/Menu/ (singular).

    python3 tools/make_legacy_menus.py [--check] [ASSETS_DIR]

    Menu/MainMenu             the legacy path's main menu: the game's main menu itself
    Menu/GameModeSelection    three legacy modes (root tagged "GameModeSelection")
    Menu/VahicleSelectionSky  vehicle displays with left/right/play/back (tagged "VahicleSelection")
    Menu/StoreMenu1v1, Menu/StoreMenuTT, Menu/StoreMenuRR
                              the vehicle store of each mode, laid out like the vehicle selection
    Menu/LevelSelectionSky    the level wheel: twelve level icons round a turning ring

The buttons of the mode and vehicle panels wire themselves: the component on a button object sends
the object's name to its OnClick, so the object names below are the actions ("OneOnOne",
"TagTeam", "RoyalRumble", "BackButton", "NextButton"; "play", "back", "left", "right").

The vehicle displays and the level wheel are 3-D models at the main menu's showcase spot, where
the main menu's orbit camera looks; the panels leave the middle of the screen clear for them.
The output is deterministic: running the script again rewrites the same bytes; `--check` writes
nothing and fails, naming the files, when a committed one differs from what it would write.
"""

import math
import os
import sys

from apply_art import walk as dress  # noqa: E402  (the menus' pictures, by the same rules)
from apply_art import PANEL_COLOURS, WHITE, tint  # noqa: E402  (the colours it dresses by)
import asset_json  # noqa: E402
from make_models import part  # noqa: E402  (a drawn-only part of a model)
from asset_json import sync


def box(name, position, size, color, shape="box"):
    return part(name, shape, position, size, color)

DARK = [0.09, 0.11, 0.1, 0.92]
# The colours as the dressing names them: the panels' (the mode tiles, buttons, keep it as a plain
# colour: buttons get faces by tint only) and the tint that gets the green button face.
PANEL = PANEL_COLOURS[0] + [0.95]
BUTTON = tint("button_green") + [1]
BACK = [0.24, 0.28, 0.22, 1]
GOLD = [0.72, 0.56, 0.19, 1]
TITLE = [0.87, 0.82, 0.62, 1]

WHEEL_LEVELS = 12
WHEEL_RADIUS = 2.2
# Round the showcase stand, at the height the orbit camera looks at.
WHEEL_HEIGHT = 1.1


def rect(x, y, w, h):
    return {"type": "RectTransform", "anchoredPosition": [x, y], "sizeDelta": [w, h]}


def text(t, size=24, color=WHITE):
    return {"type": "Text", "text": t, "fontSize": size, "color": color}


def label(name, t, x, y, w, h, size=24, color=WHITE):
    return {"name": name, "components": [rect(x, y, w, h), text(t, size, color)]}


def button(name, caption, x, y, w, h, color, extra=None, on_click=None, children=None):
    comps = [rect(x, y, w, h), {"type": "Image", "color": color}]
    if caption:
        comps.append(text(caption, 22))
    b = {"type": "Button"}
    if on_click:
        b["onClick"] = on_click
    comps.append(b)
    comps += extra or []
    node = {"name": name, "components": comps}
    if children:
        node["children"] = children
    return node


def main_menu():
    # The legacy path ends where the game's own front end starts.
    return {"name": "MainMenu", "template": "Menus/MainMenu"}


def mode_selection():
    modes = [
        # (button name, caption, picture object: its name holds the mode's word, locked)
        ("OneOnOne", "ONE ON ONE", "WaterScene", False),
        ("TagTeam", "TAG TEAM", "KnightScene", True),
        ("RoyalRumble", "ROYAL RUMBLE", "BoatScene", True),
    ]
    listener = {
        "type": "GameModeSelectionListener",
        "modeHighLighter": "@ModeHighlighter",
        "DialogPanel": "@DialogPanel",
    }
    children = [
        label("ModeTitle", "SELECT GAME MODE", 0, 290, 800, 60, 40, TITLE),
        {"name": "ModeHighlighter", "components": [rect(-380, 20, 340, 300),
                                                   {"type": "Image", "color": GOLD}]},
    ]
    next_calls = []
    for i, (name, caption, word, locked) in enumerate(modes):
        x = -380 + 380 * i
        picture = {
            "name": word,
            "components": [rect(0, 30, 280, 150),
                           {"type": "Image", "color": [0.2 + 0.1 * i, 0.3, 0.35 - 0.05 * i, 1]},
                           dict(listener)],
        }
        kids = [picture, label(name + "Caption", caption, 0, -100, 300, 40, 26)]
        if locked:
            kids.append(label(name + "Lock", "LOCKED", 0, 30, 280, 40, 26, GOLD))
        children.append(button(name, "", x, 20, 320, 280, PANEL, [dict(listener)],
                               children=kids))
        next_calls.append({"target": "@" + name + "/" + word,
                           "call": "GameModeSelectionListener.ChangeModeHighlighterPosition"})
    children.append(button("NextButton", "LAST PLAYED", 420, -290, 300, 64, BUTTON,
                           [dict(listener)], on_click=next_calls))
    children.append(button("BackButton", "BACK", -420, -290, 300, 64, BACK, [dict(listener)]))
    children.append({
        "name": "DialogPanel",
        "components": [rect(0, -170, 900, 70), {"type": "Image", "color": [0, 0, 0, 0.85]}],
        "children": [label("DialogText", "", 0, 0, 880, 60, 22)],
    })
    return {
        "name": "GameModeSelection",
        "tag": "GameModeSelection",
        "components": [rect(0, 0, 1280, 720), {"type": "Image", "color": DARK}],
        "children": children,
    }


def bike(name, color, active):
    """A vehicle display: a small bike of boxes and wheels on the showcase stand."""
    return {
        "name": name,
        "active": active,
        "transform": {"position": [0, 0.35, 0]},
        "children": [
            box(name + "Frame", [0, 0.55, 0], [0.35, 0.3, 1.5], color),
            box(name + "Tank", [0, 0.8, 0.2], [0.4, 0.25, 0.5], color),
            box(name + "Seat", [0, 0.78, -0.35], [0.3, 0.1, 0.6], [0.1, 0.1, 0.1, 1]),
            box(name + "Bars", [0, 1.05, 0.6], [0.9, 0.06, 0.06], [0.2, 0.2, 0.2, 1]),
            box(name + "FrontWheel", [0, 0.35, 0.75], [0.7, 0.7, 0.7], [0.08, 0.08, 0.08, 1],
                "sphere"),
            box(name + "RearWheel", [0, 0.35, -0.75], [0.7, 0.7, 0.7], [0.08, 0.08, 0.08, 1],
                "sphere"),
        ],
    }


BIKES = [("DirtBike", [0.75, 0.2, 0.12, 1]), ("DesertBike", [0.76, 0.62, 0.34, 1]),
         ("ArmyBike", [0.3, 0.36, 0.2, 1])]


def vehicle_panel(name, title):
    """The vehicle selection and the per-mode stores share this layout."""
    listener = {"type": "VahicleSelectionListenerSky",
                "BikeArray": ["@Displays/" + b for b, _ in BIKES]}
    displays = {
        "name": "Displays",
        "transform": {"position": [0, 0, 0]},
        # A drag with the button held spins the vehicles; released, they coast on slowly.
        "components": [{"type": "Spinner"}],
        "children": [bike(b, c, i == 0) for i, (b, c) in enumerate(BIKES)],
    }
    return {
        "name": name,
        "tag": "VahicleSelection",
        "components": [rect(0, 0, 1280, 720)],
        "children": [
            {"name": "Header", "components": [rect(0, 300, 1280, 120),
                                              {"type": "Image", "color": DARK}],
             "children": [label("VehicleTitle", title, 0, 0, 900, 60, 40, TITLE)]},
            label("VehicleHint", "Drag to spin the vehicle", 0, -200, 600, 40, 20, TITLE),
            button("left", "<", -520, 0, 90, 120, BUTTON, [dict(listener)]),
            button("right", ">", 520, 0, 90, 120, BUTTON, [dict(listener)]),
            {"name": "Footer", "components": [rect(0, -300, 1280, 120),
                                              {"type": "Image", "color": DARK}]},
            button("back", "BACK", -420, -300, 300, 64, BACK, [dict(listener)]),
            button("play", "PLAY", 420, -300, 300, 64, GOLD, [dict(listener)]),
            displays,
        ],
    }


def level_wheel():
    icons = []
    for i in range(WHEEL_LEVELS):
        a = 2 * math.pi * i / WHEEL_LEVELS
        pos = [round(WHEEL_RADIUS * math.sin(a), 3), 0, round(-WHEEL_RADIUS * math.cos(a), 3)]
        icon = box(f"Level{i + 1}Icon", pos, [0.55, 0.55, 0.12], [0.3, 0.5 + 0.03 * i, 0.3, 1])
        # Facing outwards, so that its badge shows when the wheel turns it to the camera.
        icon["transform"]["rotation"] = [0, -round(math.degrees(a), 3), 0]
        # The first child of an icon is its lock badge.
        icon["children"] = [box(f"Level{i + 1}Lock", [0, 0, -0.12], [0.3, 0.3, 0.08],
                                [0.72, 0.56, 0.19, 1])]
        icons.append(icon)
    wheel = {
        "name": "Wheel",
        "transform": {"position": [0, WHEEL_HEIGHT, 0]},
        "components": [
            {"type": "LevelManagerSky",
             "lockArray": [f"@Wheel/Level{i + 1}Icon" for i in range(WHEEL_LEVELS)],
             "highlighter": "@Wheel/Highlighter"},
            # A finger dragged across the middle of the screen turns the wheel.
            {"type": "rotateGO"},
        ],
        "children": icons + [box("Highlighter", [0, 0.6, -WHEEL_RADIUS], [0.3, 0.1, 0.3], GOLD)],
    }
    back_listener = {"type": "VahicleSelectionListenerSky"}
    return {
        "name": "LevelSelectionSky",
        # The wheel closes the way the vehicle panels do.
        "tag": "VahicleSelection",
        "components": [rect(0, 0, 1280, 720)],
        "children": [
            {"name": "Header", "components": [rect(0, 300, 1280, 120),
                                              {"type": "Image", "color": DARK}],
             "children": [label("WheelTitle", "SELECT LEVEL", 0, 0, 900, 60, 40, TITLE)]},
            {"name": "Footer", "components": [rect(0, -300, 1280, 120),
                                              {"type": "Image", "color": DARK}]},
            button("back", "BACK", -420, -300, 300, 64, BACK, [back_listener]),
            wheel,
        ],
    }


def main():
    assets, check, _ = asset_json.arguments()
    out = os.path.join(assets, "templates", "Menu")
    outputs = [
        (os.path.join(out, "MainMenu.json"), main_menu()),
        (os.path.join(out, "GameModeSelection.json"), mode_selection()),
        (os.path.join(out, "VahicleSelectionSky.json"),
         vehicle_panel("VahicleSelectionSky", "SELECT VEHICLE")),
        (os.path.join(out, "LevelSelectionSky.json"), level_wheel()),
    ]
    for suffix, title in (("1v1", "ONE ON ONE STORE"), ("TT", "TAG TEAM STORE"),
                          ("RR", "ROYAL RUMBLE STORE")):
        outputs.append((os.path.join(out, f"StoreMenu{suffix}.json"),
                        vehicle_panel(f"StoreMenu{suffix}", title)))
    for _, doc in outputs:
        dress(doc)
    sync(outputs, assets, check, "make_legacy_menus")


if __name__ == "__main__":
    main()
