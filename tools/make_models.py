#!/usr/bin/env python3
"""Writes the models the game draws, as templates built from shaped parts.

    python3 tools/make_models.py [--check] [ASSETS_DIR]

Output, under ASSETS_DIR (default: the repository's assets/), all rewritten:

    templates/Models/Soldier.json          an enemy soldier: boots, legs, belt, torso and vest,
                                           arms reaching forward to the gun, head and helmet
    templates/Models/Hostage.json          a civilian in shirt and jeans, hands tied behind
    templates/Models/Guns/<Gun>.json       each gun of the weapon table (weapons.json, its model
                                           name) and the grenade, grip at the origin, muzzle
                                           towards +z, at its own size in metres

A model is looks only: parts carry a Renderer and nothing else (the soldier's root also its limb
animation, which moves only its own parts and the gun it holds), so that nesting a model under
an object changes neither its colliders nor its logic. Gun models are what the player holds, what
enemies carry and what the inventory's gun pictures are rendered from (tools/make_sprites.py).
The output is deterministic; `--check` writes nothing and exits 1 when a committed model differs
from what the script would write (the test suite runs it that way).
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import asset_json  # noqa: E402  (the layout of the JSON assets)
import shapes  # noqa: E402  (rounded numbers, drawn parts)

# Colours and surface patterns (Renderer.texture) of the materials parts are made of.
STEEL = [0.24, 0.24, 0.26, 1]
BLUED = [0.15, 0.155, 0.17, 1]
POLYMER = [0.22, 0.22, 0.21, 1]
WOOD = [0.42, 0.25, 0.12, 1]
TAN = [0.62, 0.52, 0.36, 1]
OD = [0.3, 0.33, 0.22, 1]
OPTIC = [0.05, 0.05, 0.06, 1]
LENS = [0.25, 0.45, 0.7, 1]


def r(v, digits=3):
    return shapes.r(v, digits)


def vec(*xs):
    return shapes.vec(*xs, digits=3)


def part(name, shape, position, size, color, rotation=None, texture=None):
    return shapes.part(name, shape, position, size, color, rotation, texture, digits=3)


def box(name, position, size, color, rotation=None, texture=None):
    return part(name, "box", position, size, color, rotation, texture)


def tube(name, z0, z1, radius, color, y=0.0, x=0.0):
    """A cylinder along z from z0 to z1 (barrels, magazines tubes, scopes)."""
    return part(name, "cylinder", (x, y, (z0 + z1) / 2), (2 * radius, z1 - z0, 2 * radius), color,
                (90, 0, 0))


# --- guns ------------------------------------------------------------------------------------
# Each gun: the grip sits at the origin, the bore runs along +z at height `bore`.


def pistol(length=0.2, body=STEEL, bore=0.06, revolver=False):
    parts = [
        box("Grip", (0, -0.02, -0.01), (0.032, 0.11, 0.045), POLYMER, (-12, 0, 0), "metal"),
        box("TriggerGuard", (0, 0.015, 0.035), (0.012, 0.03, 0.05), body),
    ]
    if revolver:
        parts += [
            box("Frame", (0, bore - 0.012, 0.0), (0.03, 0.04, 0.08), body, texture="metal"),
            part("Cylinder", "cylinder", (0, bore, 0.025), (0.06, 0.055, 0.06), BLUED, (90, 0, 0),
                 "metal"),
            tube("Barrel", 0.05, length, 0.011, body, y=bore + 0.012),
            box("Rib", (0, bore + 0.026, (0.05 + length) / 2), (0.01, 0.01, length - 0.05), body),
            box("Hammer", (0, bore + 0.024, -0.035), (0.01, 0.025, 0.015), BLUED),
        ]
    else:
        parts += [
            box("Slide", (0, bore, (length - 0.05) / 2), (0.03, 0.035, length + 0.01), body,
                texture="metal"),
            box("Frame", (0, bore - 0.03, (length - 0.04) / 2), (0.028, 0.025, length - 0.04),
                POLYMER),
            tube("Muzzle", length - 0.03, length - 0.02, 0.008, BLUED, y=bore),
            box("RearSight", (0, bore + 0.022, -0.01), (0.02, 0.008, 0.008), BLUED),
            box("FrontSight", (0, bore + 0.022, length - 0.04), (0.006, 0.008, 0.006), BLUED),
        ]
    return parts


def long_gun(length, stock, bore=0.055, body=STEEL, furniture=POLYMER, barrel_radius=0.011,
             receiver=0.3, magazine="box", mag_len=0.09, optic=None, handguard=None, bipod=False,
             pump=False, carry=False, muzzle_brake=False, mag_color=None):
    """A rifle-shaped gun: stock behind the grip, receiver, handguard, barrel to `length`."""
    rec_end = receiver * 0.75
    hg_end = handguard if handguard is not None else rec_end + (length - rec_end) * 0.45
    parts = [
        box("Grip", (0, -0.035, -0.01), (0.03, 0.1, 0.045), furniture, (-18, 0, 0)),
        box("Receiver", (0, bore, rec_end / 2 - receiver * 0.125), (0.045, 0.065, receiver), body,
            texture="metal"),
        box("TriggerGuard", (0, 0.005, 0.04), (0.012, 0.03, 0.06), body),
        box("Handguard", (0, bore - 0.003, (rec_end + hg_end) / 2), (0.05, 0.055, hg_end - rec_end),
            furniture, texture="wood" if furniture == WOOD else None),
        tube("Barrel", hg_end - 0.01, length, barrel_radius, BLUED, y=bore + 0.005),
    ]
    if stock:
        s_len, drop = stock
        parts.append(box("Stock", (0, bore - drop / 2 - 0.01, -0.1 - s_len / 2 + 0.03),
                         (0.04, 0.075 + drop, s_len), furniture, (-4, 0, 0),
                         "wood" if furniture == WOOD else None))
        parts.append(box("ButtPad", (0, bore - drop / 2 - 0.01, -0.1 - s_len + 0.03),
                         (0.042, 0.09 + drop, 0.015), POLYMER))
    mag = mag_color or body
    if magazine == "box":
        parts.append(box("Magazine", (0, bore - 0.06 - mag_len / 2, 0.085),
                         (0.025, mag_len + 0.04, 0.05), mag, (-12, 0, 0)))
    elif magazine == "drum":
        parts.append(part("Drum", "cylinder", (0.0, bore - 0.07, 0.09), (0.13, 0.07, 0.13), mag,
                          (0, 0, 90)))
    elif magazine == "tube":
        parts.append(tube("MagazineTube", rec_end, length - 0.08, 0.012, BLUED, y=bore - 0.025))
    if optic:
        o_len, o_rad = optic
        parts += [
            tube("Scope", -0.04, -0.04 + o_len, o_rad, OPTIC, y=bore + 0.07),
            tube("Lens", -0.04 + o_len, -0.04 + o_len + 0.004, o_rad * 0.8, LENS, y=bore + 0.07),
            box("ScopeMount", (0, bore + 0.042, o_len / 2 - 0.04), (0.02, 0.02, o_len * 0.5), BLUED),
        ]
    else:
        parts += [
            box("RearSight", (0, bore + 0.045, rec_end - 0.02), (0.02, 0.025, 0.02), BLUED),
            box("FrontSight", (0, bore + 0.04, length - 0.06), (0.008, 0.035, 0.01), BLUED),
        ]
    if carry:
        parts.append(box("CarryHandle", (0, bore + 0.06, rec_end / 2), (0.02, 0.025, receiver * 0.6),
                         body))
    if pump:
        parts.append(box("Pump", (0, bore - 0.02, (hg_end + length) / 2 - 0.1),
                         (0.05, 0.045, 0.16), WOOD, texture="wood"))
    if bipod:
        for side in (-1, 1):
            parts.append(box(f"BipodLeg{'L' if side < 0 else 'R'}",
                             (0.03 * side, bore - 0.09, length - 0.2), (0.012, 0.18, 0.012), BLUED,
                             (20, 0, 12 * side)))
    if muzzle_brake:
        parts.append(box("MuzzleBrake", (0, bore + 0.005, length + 0.03), (0.05, 0.035, 0.07), BLUED))
    return parts


GUNS = {
    # model name (the weapon table's "model"): parts
    "Pistol": pistol(0.19),
    "Revolver": pistol(0.27, body=[0.55, 0.55, 0.57, 1], revolver=True),
    "SMG": long_gun(0.46, stock=(0.16, 0.0), receiver=0.24, mag_len=0.16, handguard=0.26,
                    barrel_radius=0.01),
    "Shotgun": long_gun(0.98, stock=(0.3, 0.04), furniture=WOOD, magazine="tube", pump=True,
                        handguard=0.3, barrel_radius=0.014, receiver=0.28),
    "AssaultRifle": long_gun(0.82, stock=(0.26, 0.0), receiver=0.3, mag_len=0.13, carry=True,
                             mag_color=POLYMER),
    "Carbine": long_gun(0.7, stock=(0.22, 0.0), furniture=TAN, receiver=0.28, mag_len=0.12,
                        optic=(0.12, 0.018)),
    "BattleRifle": long_gun(0.95, stock=(0.28, 0.02), furniture=WOOD, receiver=0.32, mag_len=0.1),
    "MarksmanRifle": long_gun(1.02, stock=(0.28, 0.03), furniture=OD, receiver=0.32, mag_len=0.08,
                              optic=(0.26, 0.022), barrel_radius=0.012),
    "LightMachineGun": long_gun(1.05, stock=(0.26, 0.0), receiver=0.4, magazine="drum", bipod=True,
                                barrel_radius=0.013, carry=True, mag_color=OD),
    "SniperRifle": long_gun(1.18, stock=(0.32, 0.05), furniture=OD, receiver=0.34, mag_len=0.06,
                            optic=(0.34, 0.026), barrel_radius=0.012, bipod=True),
    "HeavyRifle": long_gun(1.3, stock=(0.3, 0.02), receiver=0.46, mag_len=0.1, optic=(0.3, 0.028),
                           barrel_radius=0.018, bipod=True, muzzle_brake=True, bore=0.065),
}


# A gun of the weapon table whose model has no shape of its own above takes its class's.
CLASS_SHAPES = {"pistol": "Pistol", "smg": "SMG", "shotgun": "Shotgun", "rifle": "AssaultRifle",
                "sniper": "SniperRifle", "lmg": "LightMachineGun"}


def table_guns(assets):
    """The model name and shape of every gun of assets/weapons.json, in its order."""
    with open(os.path.join(assets, "weapons.json"), encoding="utf-8") as f:
        rows = [r for r in json.load(f)["weapons"] if r.get("class") != "grenade"]
    guns = []
    for r in rows:
        shape = GUNS.get(r["model"]) or GUNS.get(CLASS_SHAPES.get(r["class"], ""))
        if shape is None:
            sys.exit(f"make_models: no shape for {r['name']} (model {r['model']}, class "
                     f"{r['class']}): add one to GUNS")
        guns.append((r["model"], shape))
    return guns


def grenade():
    return [
        part("Body", "sphere", (0, 0, 0), (0.065, 0.085, 0.065), OD, texture="metal"),
        part("Fuse", "cylinder", (0, 0.048, 0), (0.022, 0.025, 0.022), STEEL),
        box("Lever", (0.018, 0.03, 0), (0.008, 0.06, 0.014), STEEL, (0, 0, -15)),
        part("Ring", "cylinder", (-0.02, 0.055, 0), (0.025, 0.004, 0.025), [0.7, 0.7, 0.72, 1]),
    ]


def gun_model(name, parts):
    return {"name": name, "children": parts}


# --- people ----------------------------------------------------------------------------------
SKIN = [0.78, 0.6, 0.47, 1]
CAMO = [0.33, 0.36, 0.24, 1]
VEST = [0.24, 0.26, 0.18, 1]
BOOTS = [0.12, 0.1, 0.08, 1]
HELMET = [0.28, 0.31, 0.2, 1]


def limb(name, a, b, width, color, texture=None):
    """A capsule from joint `a` to joint `b`: the Euler angles turn its axis (-y) onto b - a."""
    d = [b[i] - a[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in d))
    d = [c / length for c in d]
    pitch = -math.degrees(math.acos(max(-1.0, min(1.0, -d[1]))))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    mid = [(a[i] + b[i]) / 2 for i in range(3)]
    return part(name, "capsule", mid, (width, length + width, width), color, (pitch, yaw, 0),
                texture)


def pivot(name, at, parts):
    """A joint at `at` holding `parts` (built in the model's space) in its own space, so that
    turning the joint swings them about it."""
    for p in parts:
        pos = p["transform"]["position"]
        p["transform"]["position"] = vec(*(pos[i] - at[i] for i in range(3)))
    return {"name": name, "transform": {"position": vec(*at)}, "children": parts}


def soldier():
    """Feet at the origin, facing +z, 1.8 m tall, holding a gun whose grip is at about
    (0.22, 1.25, 0.38) with both hands. The legs hang from hip joints and the arms from a
    shoulder joint, which the soldier's animation (SoldierAnimation on the root) turns."""
    hand_r, hand_l = (0.22, 1.2, 0.37), (0.2, 1.27, 0.64)
    elbow_r, elbow_l = (0.3, 1.1, 0.1), (-0.1, 1.13, 0.3)
    shoulder_r, shoulder_l = (0.23, 1.43, 0), (-0.23, 1.43, 0)
    hip_l, hip_r = (-0.11, 0.93, 0), (0.11, 0.93, 0)
    return {"name": "Soldier", "components": [{"type": "SoldierAnimation"}], "children": [
        pivot("HipL", hip_l, [
            limb("LegL", hip_l, (-0.12, 0.12, -0.02), 0.17, CAMO, "camo"),
            box("BootL", (-0.12, 0.06, 0.02), (0.13, 0.12, 0.28), BOOTS),
        ]),
        pivot("HipR", hip_r, [
            limb("LegR", hip_r, (0.13, 0.12, 0.04), 0.17, CAMO, "camo"),
            box("BootR", (0.13, 0.06, 0.08), (0.13, 0.12, 0.28), BOOTS),
        ]),
        box("Belt", (0, 0.95, 0), (0.4, 0.08, 0.24), BOOTS),
        box("Torso", (0, 1.22, 0), (0.42, 0.5, 0.24), CAMO, texture="camo"),
        box("Vest", (0, 1.24, 0.015), (0.44, 0.4, 0.28), VEST, texture="fabric"),
        box("Pouches", (0, 1.1, 0.15), (0.34, 0.1, 0.06), VEST),
        box("Backpack", (0, 1.25, -0.2), (0.32, 0.4, 0.16), OD, texture="fabric"),
        part("Neck", "cylinder", (0, 1.5, 0), (0.1, 0.08, 0.1), SKIN),
        part("Head", "sphere", (0, 1.64, 0.01), (0.2, 0.24, 0.22), SKIN),
        part("Helmet", "sphere", (0, 1.7, 0), (0.26, 0.18, 0.28), HELMET, texture="camo"),
        box("HelmetBrim", (0, 1.66, 0.02), (0.27, 0.03, 0.3), HELMET),
        box("Goggles", (0, 1.64, 0.115), (0.16, 0.04, 0.02), OPTIC),
        pivot("Arms", (0, 1.43, 0), [
            limb("ArmR", shoulder_r, elbow_r, 0.11, CAMO, "camo"),
            limb("ForearmR", elbow_r, hand_r, 0.1, CAMO, "camo"),
            limb("ArmL", shoulder_l, elbow_l, 0.11, CAMO, "camo"),
            limb("ForearmL", elbow_l, hand_l, 0.1, CAMO, "camo"),
            part("HandR", "sphere", hand_r, (0.08, 0.09, 0.09), SKIN),
            part("HandL", "sphere", hand_l, (0.08, 0.09, 0.09), SKIN),
        ]),
    ]}


SHIRT = [0.82, 0.8, 0.72, 1]
JEANS = [0.2, 0.26, 0.42, 1]
HAIR = [0.16, 0.1, 0.06, 1]


def hostage():
    """A civilian, feet at the origin, facing +z: light shirt, jeans, bare head, blindfolded,
    hands tied behind the back, so that nobody takes one for a soldier."""
    return {"name": "Hostage", "children": [
        limb("LegL", (-0.1, 0.9, 0), (-0.11, 0.1, 0), 0.16, JEANS, "fabric"),
        limb("LegR", (0.1, 0.9, 0), (0.11, 0.1, 0), 0.16, JEANS, "fabric"),
        box("ShoeL", (-0.11, 0.05, 0.03), (0.11, 0.1, 0.24), [0.85, 0.85, 0.82, 1]),
        box("ShoeR", (0.11, 0.05, 0.03), (0.11, 0.1, 0.24), [0.85, 0.85, 0.82, 1]),
        box("Torso", (0, 1.2, 0), (0.38, 0.56, 0.22), SHIRT, texture="fabric"),
        part("Neck", "cylinder", (0, 1.52, 0), (0.1, 0.08, 0.1), SKIN),
        part("Head", "sphere", (0, 1.65, 0), (0.2, 0.24, 0.22), SKIN),
        part("Hair", "sphere", (0, 1.71, -0.02), (0.21, 0.15, 0.22), HAIR),
        limb("ArmL", (-0.22, 1.44, 0), (-0.25, 1.16, -0.09), 0.1, SHIRT, "fabric"),
        limb("ForearmL", (-0.25, 1.16, -0.09), (-0.05, 0.99, -0.17), 0.09, SKIN),
        limb("ArmR", (0.22, 1.44, 0), (0.25, 1.16, -0.09), 0.1, SHIRT, "fabric"),
        limb("ForearmR", (0.25, 1.16, -0.09), (0.05, 0.99, -0.17), 0.09, SKIN),
        box("Rope", (0, 0.99, -0.17), (0.16, 0.05, 0.06), [0.72, 0.62, 0.4, 1]),
        box("Blindfold", (0, 1.66, 0.01), (0.215, 0.05, 0.23), [0.75, 0.2, 0.15, 1]),
    ]}


def main():
    assets, check, _ = asset_json.arguments()
    models = os.path.join(assets, "templates", "Models")
    outputs = [(os.path.join(models, "Soldier.json"), soldier()),
               (os.path.join(models, "Hostage.json"), hostage())]
    outputs += [(os.path.join(models, "Guns", f"{name}.json"), gun_model(name, parts))
                for name, parts in table_guns(assets)]
    outputs.append((os.path.join(models, "Guns", "Grenade.json"), gun_model("Grenade", grenade())))
    asset_json.sync(outputs, assets, check, "make_models")


if __name__ == "__main__":
    main()
