#!/usr/bin/env python3
"""Writes the survival scene and the templates of its enemies.

    python3 tools/make_survival.py [--check] [ASSETS_DIR]

Output, under ASSETS_DIR (default: the repository's assets/):

    scenes/Survival.json              the survival scene (rewritten)
    templates/Survival/Enemy.json     the enemy every wave spawns
    templates/Survival/RifleItem.json the gun a killed survival enemy leaves behind

The survival scene is this script's output: change it here, not in its file. What both gameplay
scenes share (the player rig, the HUD, the cover panel, the effects, the object pool, the ads
bootstrap and the scene loader) is authored once, in the mission scene (scenes/Chapters.json),
and copied from there: after changing those objects in the mission scene, run this script again.
Only the mission scene's own objects are left out: its controller and its environment.

The arena is a walled square with the player's start in the middle behind a broken ring of
sandbags with two ammunition crates inside, cover (crates, walls, sandbags) and explosive drums spread over it, and spawner markers
("EnemySpawner") round its edge, where the wave sequencer spawns its enemies. The enemies hunt:
they know where the player is and run at the player until they can shoot.

`--check` writes nothing and exits 1 when a committed file differs from what the script would
write (the test suite runs it that way).

The output is deterministic: the layout comes from a random generator with a fixed seed.
"""

import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import asset_json  # noqa: E402  (the layout of the JSON assets)
import make_levels  # noqa: E402  (shares the level builders)
from make_levels import box, cover, vec  # noqa: E402

HALF = 32  # half the side of the arena
SPAWN = (0.0, 0.0)  # the player's start
# The mission scene's own objects; everything else of it is shared with the survival scene.
MISSION_ONLY = {"GameManager", "Environment"}

# Where the waves come in: the corners, the middles of the sides and between them.
SPAWNERS = [(x, z) for x in (-27, 0, 27) for z in (-27, 0, 27) if (x, z) != (0, 0)] + [
    (-14, 28), (14, -28)]

ENEMY = "Survival/Enemy"
DROP = "Survival/RifleItem"
# The rifle a killed survival enemy drops: weapon number, colour (as the mission's), and the
# rounds left in it after its fight: a few, so that the gun a player brings, refilled at each
# wave's end, stays the one that counts.
DROP_GUN = make_levels.GUN_ITEMS["RifleItem"]
DROP_ROUNDS = 8
DROP_SECONDS = 45  # a dropped gun nobody picks up goes after this long
# The first wave's enemy (EnemyAI fields; the later waves' grow from it): a fair fight for the
# starting pistol, as strong as an enemy of the first chapter's middle, but seeing and shooting
# from further off, across the open arena. Its own numbers, so that tuning the mission levels
# leaves survival as it is.
SKILL = {"hitPoints": 74.21, "hitChance": 0.21, "shotDamage": 5.2, "fireInterval": 1.52,
         "reactionTime": 0.82, "magazine": 7, "sightRange": 34, "attackRange": 24,
         "fieldOfView": 114.74, "walkSpeed": 1.66, "runSpeed": 3.59, "memory": 5.63,
         "useCover": False, "strafe": True, "flankAfter": 0}
# How each wave's enemies outdo the first's (tuned with tools/autoplay.py: a better gun holds
# out to a later wave), and the refill of the player's guns at each wave's end.
WAVE_GROWTH = {"healthGrowth": 0.3, "damageGrowth": 0.005, "aimGrowth": 0.002,
               "maxHitChance": 0.6, "resupply": True}
LANE = 3.2  # half the width of the lanes kept free of cover
# Ammunition crates inside the sandbag ring, either side of the start: each tops up the guns
# the player brought, then stands empty for a while, so that a long wave never leaves the
# player with nothing to shoot.
AMMO_CRATES = [(-2.6, 1.5), (2.6, 1.5)]
AMMO_RESTOCK_SECONDS = 30


def enemy_template():
    """A mission enemy of SKILL_LEVEL that hunts instead of patrolling, and whose
    dropped gun goes away after a while, so that endless waves leave nothing behind."""
    e = make_levels.enemy(1, 1, (0, 0), 0, [], "RifleItem", SKILL)
    e["name"] = "Enemy"
    del e["transform"]
    for c in e["components"]:
        if c["type"] == "EnemyAI":
            del c["waypoints"]
            c["hunt"] = True
        elif c["type"] == "EnemyCharacterController":
            c["gunItem"] = DROP
            c["gunObj"] = "@Gun"
    return e


def drop_template():
    weapon, _, color = DROP_GUN
    item = make_levels.gun_item("RifleItem", weapon, DROP_ROUNDS, color)
    item["components"].append({"type": "Lifetime", "seconds": DROP_SECONDS})
    return item


def place_ring(rng, layout, taken, count, rmin, rmax, gap):
    """`count` points between radius `rmin` and `rmax` of the start, `gap` from everything
    and clear of the lanes from the spawners to the start."""
    out = []
    for _ in range(count):
        for _ in range(2000):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(rmin, rmax)
            p = (SPAWN[0] + d * math.cos(a), SPAWN[1] + d * math.sin(a))
            if abs(p[0]) < HALF - 3 and abs(p[1]) < HALF - 3 and all(
                    math.dist(p, q) >= gap for q in taken) and layout.clear_of_legs(p, LANE):
                taken.append(p)
                out.append(p)
                break
        else:
            raise RuntimeError("no room left in the arena")
    return out


def arena(shared_environment):
    rng = random.Random(2002)
    layout = make_levels.Layout(rng, HALF)  # `cover` draws its kinds from the layout's source
    # Hunters run straight at the player: no cover stands in their way from a spawner to the
    # start, where they would stop behind it, out of sight.
    layout.legs = [(tuple(map(float, s)), SPAWN) for s in SPAWNERS]
    taken = [SPAWN] + [tuple(map(float, s)) for s in SPAWNERS]

    # A broken ring of sandbags round the start: cover to fight from, with gaps to get out.
    ring = []
    for k in range(6):
        a = 2 * math.pi * (k + 0.5) / 6
        p = (SPAWN[0] + 6 * math.cos(a), SPAWN[1] + 6 * math.sin(a))
        yaw = -math.degrees(a) + 90
        ring.append(box(f"Sandbags{k + 1}", (p[0], 0.45, p[1]), (2.6, 0.9, 0.8),
                        [0.6, 0.55, 0.4, 1], (0, r_deg(yaw), 0), texture="fabric"))
        taken.append(p)

    covers = [cover(layout, k, p)
              for k, p in enumerate(place_ring(rng, layout, taken, 24, 11, HALF - 4, 5.0), 1)]
    drums = [{"name": f"ExplosiveDrum{k}", "template": "Props/ExplosiveDrum",
              "transform": {"position": vec(p[0], make_levels.DRUM_HEIGHT / 2, p[1])}}
             for k, p in enumerate(place_ring(rng, layout, taken, 8, 9, HALF - 5, 3.5), 1)]

    children = list(shared_environment) + make_levels.yard(HALF, 4, [0.38, 0.37, 0.3, 1]) + [
        {"name": "Ring", "children": ring},
        {"name": "Cover", "children": covers},
        {"name": "Drums", "children": drums},
        {"name": "Towers", "children": towers(taken)},
        {"name": "Ammo", "children": [ammo_crate(f"AmmoCrate{k}", p)
                                      for k, p in enumerate(AMMO_CRATES, 1)]},
    ]
    return {"name": "Environment", "active": False, "children": children}


def ammo_crate(name, p):
    """A metal ammunition box with its rounds showing on top while it is stocked; walking up to
    it (its trigger reaches round the box) takes from it."""
    olive = [0.3, 0.34, 0.2, 1]
    brass = [0.85, 0.68, 0.25, 1]
    return {
        "name": name, "transform": {"position": vec(p[0], 0, p[1])},
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [2.0, 1.6, 1.6],
             "center": [0, 0.8, 0]},
            {"type": "AmmoCrate", "restockSeconds": AMMO_RESTOCK_SECONDS,
             "stock": f"@Environment/Ammo/{name}/Stock"},
        ],
        "children": [
            box("Box", (0, 0.3, 0), (1.0, 0.6, 0.6), olive, texture="metal"),
            {"name": "Stock", "transform": {"position": vec(0, 0.66, 0)}, "components": [
                {"type": "Renderer", "shape": "box", "size": vec(0.8, 0.12, 0.4), "color": brass}]},
        ],
    }


def towers(taken):
    """Two watchtowers on opposite sides, their ladders towards the start: a place to fight
    from above, with a gun cache on top. They draw from their own random source and come last,
    so that they move nothing else of the arena; they keep clear of the hunters' lanes."""
    rng = random.Random(2003)
    out = []
    for k, side in enumerate((1, -1), 1):
        for _ in range(2000):
            p = (rng.uniform(8, HALF - 7) * side, rng.uniform(-HALF + 7, HALF - 7))
            lanes = make_levels.Layout(rng, HALF)
            lanes.legs = [(tuple(map(float, s)), SPAWN) for s in SPAWNERS]
            if all(math.dist(p, q) >= 5 for q in taken) and lanes.clear_of_legs(p, LANE + 2.3):
                taken.append(p)
                # The ladder side (-z of the tower) faces the start.
                yaw = math.degrees(math.atan2(SPAWN[0] - p[0], SPAWN[1] - p[1])) + 180
                out.append(make_levels.tower(f"Tower{k}", p, r_deg(yaw), "RifleItem",
                                             "@Environment/Towers"))
                break
        else:
            raise RuntimeError("no room for a tower in the arena")
    return out


def spawners():
    """The markers stand outside the environment: the wave sequencer looks them up on its first
    frame, which may come before the controller's, which shows the environment."""
    return {"name": "Spawners", "children": [
        {"name": f"EnemySpawner{k}", "tag": "EnemySpawner", "transform": {"position": vec(x, 0, z)}}
        for k, (x, z) in enumerate(SPAWNERS, 1)]}


def r_deg(d):
    return make_levels.r(d % 360, 1)


def panel(name, text):
    """A full-screen cover with a line of text, as the mission scene's loading panel; it covers
    a screen of any shape."""
    return {"name": name, "active": True, "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [1280, 720],
         "stretch": [1, 1]},
        {"type": "Image", "color": [1, 1, 1, 1], "sprite": "backdrop_loading", "cover": True},
    ], "children": [{"name": f"{name}Text", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [400, 40],
         "anchor": [0, -1]},
        {"type": "Text", "text": text, "fontSize": 28},
    ]}]}


def scene(chapters):
    objects = chapters["objects"]
    environment = next((o for o in objects if o.get("name") == "Environment"), {})
    shared = [json.loads(json.dumps(o)) for o in objects if o.get("name") not in MISSION_ONLY]
    for o in shared:
        if o.get("name") == "PlayerObj":
            # Survival places no player: the rig starts where the scene puts it.
            o["transform"] = {"position": vec(SPAWN[0], 0, SPAWN[1] - 2), "rotation": [0, 0, 0]}
    # The sky, light and ground beyond the walls are the mission scene's.
    outside = [c for c in environment.get("children", [])]
    return {"objects": [arena(outside), spawners()] + shared + [
        panel("FakeLoading", "Stand by..."),
        {"name": "WaveManager", "transform": {"position": [0, 0, 0], "rotation": [0, 180, 0]},
         "components": [{"type": "MyWaveManager", "FakeLoading": "@FakeLoading",
                         "EnemyTemplate": ENEMY, **WAVE_GROWTH}, {"type": "WavePanel"}]},
        {"name": "GameManagerSurvival", "tag": "GameManagerSurvival", "components": [
            {"type": "GameManagerSurvival", "Environment": "@Environment",
             "Cam": "@PlayerObj/CameraRig/Main Camera", "playerObj": "@PlayerObj",
             "loadingPanel": "@LoadingPanel"}]},
    ]}


def outputs(assets):
    with open(os.path.join(assets, "scenes", "Chapters.json"), encoding="utf-8") as f:
        chapters = json.load(f)
    templates = os.path.join(assets, "templates")
    return [
        (os.path.join(assets, "scenes", "Survival.json"), scene(chapters)),
        (os.path.join(templates, ENEMY + ".json"), enemy_template()),
        (os.path.join(templates, DROP + ".json"), drop_template()),
    ]


def main():
    assets, check, _ = asset_json.arguments()
    asset_json.sync(outputs(assets), assets, check, "make_survival")


if __name__ == "__main__":
    main()
