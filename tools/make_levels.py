#!/usr/bin/env python3
"""Writes the twenty mission level templates and the templates they use.

    python3 tools/make_levels.py [--all] [--check] [ASSETS_DIR]

Output, under ASSETS_DIR (default: the repository's assets/):

    templates/Levels/Level1.json .. Level20.json   one template per mission level (rewritten)
    templates/Targets/<kind>.json                  the four explosive mission targets
    templates/Items/<gun>Item.json                 the guns that killed enemies leave behind

The level files are this script's output: change a level here, not in its file. The target and
gun item templates are only written when they do not exist yet, because other components (the
targets' explosives) are added to them by hand; `--all` rewrites them too. `--check` writes
nothing and exits 1 when a committed level file differs from what the script would write (the
test suite runs it that way; with `--all` the targets and gun items are checked too).

Every level is a place of its chapter's theme (level_layouts.py): plots of buildings, courts
and yards between streets inside an outer wall, built from the parts of level_kit.py, with the
player's spawn point ("PlayerSpawner") in the south street behind something solid. The buildings
offer spots (rooms, upper windows, roofs reached by stairs, yards, street crossings); enemies
tagged "Flesh" are posted on those out of the spawn's sight, each patrolling a route of
Patrol_Node objects through its building, and drop their gun when they die. A level lists up to
20 enemy posts in order; level_difficulty.py says how many it uses and how strong they are.
Hostages ("npcMove") are held in rooms where the briefing names captives, on one rescue route:
freeing a hostage arms the trigger of the next one, and every hostage runs to the extraction
point beside the spawn. The spawner markers at which the mission controller spawns the explosive
targets stand on open pads (yards, courts, hangar floors, a hill top) where the briefing names
targets or assets, and the intel items of the pickup table lie up the stairs, on roofs and in
rooms. An intel item is recognised by its object name ("File(Clone)" ...), so the items carry
those names.

Every level also holds explosive drums ("Props/ExplosiveDrum"): one beside each target, so that a
shot drum sets the target off, and a few along the streets. A target carries its explosive with a
health bar and the show of its explosion (camera shake, fireball, flash, sound, wreck, shrapnel,
smoke).

The output is deterministic: every level draws its layout from a random generator seeded with
its number, and running the script again rewrites the same bytes.
"""

import json
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import asset_json  # noqa: E402  (the layout of the JSON assets)
import level_difficulty  # noqa: E402  (how many enemies each level uses, and how strong)
import level_kit as kit  # noqa: E402  (the building kit)
import level_layouts as layouts  # noqa: E402  (the chapter themes and the lot plans)
import shapes  # noqa: E402  (rounded numbers, drawn parts)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_mission_tables():
    """The pickup table and the spawner tags, from the C++ header the game reads them from."""
    path = os.path.join(ROOT, "state", "MissionTables.h")
    with open(path, encoding="utf-8") as f:
        text = f.read()

    def table(name):
        m = re.search(name + r"\s*=\s*\{([^}]*)\}", text)
        if not m:
            sys.exit(f"{path}: no table {name}")
        return [v.strip() for v in m.group(1).split(",") if v.strip()]

    levels = int(re.search(r"kLevels\s*=\s*(\d+)", text).group(1))
    pickups = [int(v) for v in table("kPickupTable")]
    tags = [json.loads(v) for v in table("kSpawnerTags")]
    if len(pickups) != levels:
        sys.exit(f"{path}: the pickup table has {len(pickups)} entries for {levels} levels")
    return levels, pickups, tags


# Intel pickups each level needs (the session record's pickup table).
LEVELS, PICKUPS, SPAWNER_TAGS = read_mission_tables()
INTEL_NAMES = ["Birefcase Silver(Clone)", "File(Clone)", "Newspaper(Clone)"]

# The mission controller spawns target template k at every object tagged SPAWNER_TAGS[k].
TARGETS = ["RocketLauncher", "Gun25mm", "Radar", "Truck"]

# Gun items left by killed enemies: template name -> (weapon number, rounds, model).
GUN_ITEMS = {
    "SmgItem": (3, 40, "SMG"),
    "ShotgunItem": (4, 8, "Shotgun"),
    "RifleItem": (5, 30, "AssaultRifle"),
}
ENEMY_GUNS = ["RifleItem", "SmgItem", "RifleItem", "ShotgunItem"]

LAYER_CHARACTERS = 13
MIN_GAP = 3.0  # metres between placed things


r, vec = shapes.r, shapes.vec


def chapter(n):
    return (n - 1) // 5 + 1


def enemy_count(n):
    return level_difficulty.enemy_count(n)


def box(name, position, size, color, rotation=None, layer=None, texture=None):
    o = {"name": name, "transform": {"position": vec(*position)}}
    if rotation:
        o["transform"]["rotation"] = vec(*rotation)
    if layer is not None:
        o["layer"] = layer
    renderer = {"type": "Renderer", "shape": "box", "size": vec(*size), "color": color}
    if texture:
        renderer["texture"] = texture
    o["components"] = [renderer, {"type": "BoxCollider", "size": vec(*size)}]
    return o


def yard(h, height, ground_color):
    """The ground of a square yard of half side h and its four walls of that height. The floor
    runs on under the walls: no seam at a wall's foot for debris to slip through."""
    wall_color = [0.42, 0.4, 0.37, 1]
    y = height / 2
    return [
        box("Ground", (0, -0.5, 0), (2 * h + 2, 1, 2 * h + 2), ground_color, texture="ground"),
        {"name": "Walls", "children": [
            box("North", (0, y, h + 0.5), (2 * h + 2, height, 1), wall_color, texture="wall"),
            box("South", (0, y, -h - 0.5), (2 * h + 2, height, 1), wall_color, texture="wall"),
            box("East", (h + 0.5, y, 0), (1, height, 2 * h), wall_color, texture="wall"),
            box("West", (-h - 0.5, y, 0), (1, height, 2 * h), wall_color, texture="wall"),
        ]},
    ]


def shape(name, kind, position, size, color, rotation=None, texture=None):
    """A part that is only drawn: no collider of its own."""
    return shapes.part(name, kind, position, size, color, rotation, texture)


class Layout:
    """Places things on the yard floor with a minimum gap between them, and keeps cover off the
    patrol legs so that patrolling enemies never walk into a crate."""

    def __init__(self, rng, half):
        self.rng = rng
        self.half = half
        self.points = []
        self.legs = []

    def free(self, p, gap):
        return all(math.dist(p, q) >= gap for q in self.points)

    def clear_of_legs(self, p, gap):
        for a, b in self.legs:
            ax, az = a
            bx, bz = b
            dx, dz = bx - ax, bz - az
            length2 = dx * dx + dz * dz
            t = 0 if length2 == 0 else max(0, min(1, ((p[0] - ax) * dx + (p[1] - az) * dz) / length2))
            if math.dist(p, (ax + t * dx, az + t * dz)) < gap:
                return False
        return True

    def place(self, zmin, zmax, gap=MIN_GAP, margin=3.0, legs=0.0):
        """A free point; `legs` is the clearance it keeps from the patrol legs."""
        h = self.half
        for _ in range(1000):
            p = (self.rng.uniform(-h + margin, h - margin), self.rng.uniform(zmin, zmax))
            if self.free(p, gap) and (legs <= 0 or self.clear_of_legs(p, legs)):
                self.points.append(p)
                return p
        raise RuntimeError("no room left on the yard")

    def inside(self, p, margin=2.0):
        h = self.half - margin
        return (max(-h, min(h, p[0])), max(-h, min(h, p[1])))


def enemy(n, i, post, yaw, route, gun, skill=None):
    """Enemy `i` of level `n`, as strong as the level's row of the difficulty table (or as
    `skill`, EnemyAI fields, when given)."""
    base = f"Enemies/Enemy{i}"
    ai = {"type": "EnemyAI"}
    ai.update({k: v if isinstance(v, bool) else r(v)
               for k, v in (skill or level_difficulty.enemy_skill(n)).items()})
    ai["waypoints"] = [f"@Patrol/Route{i}/Node{k + 1}" for k in range(len(route))]
    order = ["type", "hitPoints", "waypoints"]
    ai = {k: ai[k] for k in order + [k for k in ai if k not in order]}
    return {
        "name": f"Enemy{i}",
        "tag": "Flesh",
        "layer": LAYER_CHARACTERS,
        "transform": {"position": vec(*at_height(post)), "rotation": vec(0, yaw, 0)},
        "components": [
            ai,
            # The capsule it walks with; shots on it reach the enemy through its character
            # health. It ends below the head, so that head shots reach the head's hit box.
            {"type": "CharacterBody", "height": 1.5, "radius": 0.33, "center": [0, 0.75, 0]},
            {"type": "CharacterDamage"},
            {"type": "EnemyCharacterController", "gunItem": f"Items/{gun}", "gunObj": f"@{base}/Gun"},
            {"type": "MinimapMarker", "color": [1, 0.25, 0.2, 1]},
        ],
        "children": [
            {"name": "Body", "template": "Models/Soldier", "layer": LAYER_CHARACTERS},
            {
                "name": "Head",
                "layer": LAYER_CHARACTERS,
                "transform": {"position": [0, 1.68, 0]},
                "components": [
                    {"type": "SphereCollider", "radius": 0.16},
                    {"type": "HitBox", "multiplier": 3},
                ],
            },
            {"name": "Gun", "template": f"Models/Guns/{GUN_ITEMS[gun][2]}", "layer": LAYER_CHARACTERS,
             "transform": {"position": [0.22, 1.25, 0.38]}},
        ],
    }


def at_height(p):
    """A floor point (x, y, z) from (x, y, z) or a ground point (x, z)."""
    return (p[0], 0, p[1]) if len(p) == 2 else tuple(p)


def hostage(j, p):
    return {
        "name": f"Hostage{j}",
        "tag": "npcMove",
        "layer": LAYER_CHARACTERS,
        "transform": {"position": vec(*at_height(p)), "rotation": [0, 180, 0]},
        "components": [
            {"type": "Hostage", "walkSpeed": 1.5, "runSpeed": 3.5},
            {"type": "CharacterBody", "height": 1.7, "radius": 0.3, "center": [0, 0.85, 0]},
            {"type": "CharacterDamage", "hitPoints": 100, "removeDelay": -1},
            {"type": "MinimapMarker", "color": [0.3, 1, 0.4, 1]},
        ],
        "children": [{"name": "Body", "template": "Models/Hostage", "layer": LAYER_CHARACTERS}],
    }


def rescue_trigger(j, p, last):
    t = {
        "name": f"Trigger{j}",
        "transform": {"position": vec(*at_height(p))},
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [3, 3, 3], "center": [0, 1.5, 0]},
            {
                "type": "RescueTrigger",
                "hostage": f"@Hostages/Hostage{j}",
                "goal": "@Rescue/Extraction",
                "run": True,
            },
        ],
    }
    if not last:
        t["components"][1]["nextTrigger"] = f"@Rescue/Trigger{j + 1}"
    if j > 1:
        t["active"] = False  # armed when the previous hostage is freed
    return t


# The look of each kind of intel item: (size, colour, pattern) of its body.
INTEL_LOOKS = {
    "Birefcase Silver(Clone)": ([0.46, 0.34, 0.12], [0.75, 0.76, 0.78, 1], "metal"),
    "File(Clone)": ([0.32, 0.04, 0.24], [0.85, 0.7, 0.4, 1], None),
    "Newspaper(Clone)": ([0.4, 0.05, 0.3], [0.88, 0.87, 0.82, 1], "fabric"),
}


def intel(name, p):
    size, color, texture = INTEL_LOOKS[name]
    renderer = {"type": "Renderer", "shape": "box", "size": size, "color": color}
    if texture:
        renderer["texture"] = texture
    children = [
        # A crate the item lies on, so that it is seen from afar.
        shape("Stand", "box", (0, -0.2, 0), (0.6, 0.4, 0.5), [0.45, 0.33, 0.2, 1], texture="wood"),
        # A blue glow marks something to pick up.
        shape("Marker", "cylinder", (0, -0.39, 0), (1.1, 0.02, 1.1), [0.3, 0.6, 1, 0.45]),
    ]
    if name.startswith("Birefcase"):
        children.append(shape("Handle", "box", (0, 0.21, 0), (0.16, 0.04, 0.03), [0.1, 0.1, 0.1, 1]))
    return {
        "name": name,
        "transform": {"position": vec(at_height(p)[0], at_height(p)[1] + 0.4, at_height(p)[2])},
        "components": [
            renderer,
            {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1.2, 1.2]},
            {"type": "IntelPickup", "removeOnUse": True},
            {"type": "MinimapMarker", "color": [0.3, 0.6, 1, 1]},
        ],
        "children": children,
    }


def cover(layout, k, p):
    kind = layout.rng.choice(["crate", "crates", "wall", "sandbags"])
    yaw = layout.rng.choice([0, 90])
    if kind == "crate":
        return box(f"Crate{k}", (p[0], 0.6, p[1]), (1.2, 1.2, 1.2), [0.55, 0.42, 0.25, 1], (0, yaw, 0),
                   texture="wood")
    if kind == "crates":
        return {
            "name": f"Crates{k}",
            "transform": {"position": vec(p[0], 0, p[1]), "rotation": [0, yaw, 0]},
            "children": [
                box("Low", (0, 0.6, 0), (1.2, 1.2, 1.2), [0.55, 0.42, 0.25, 1], texture="wood"),
                box("Side", (1.25, 0.6, 0), (1.2, 1.2, 1.2), [0.5, 0.38, 0.22, 1], texture="wood"),
                box("Top", (0.6, 1.8, 0), (1.2, 1.2, 1.2), [0.58, 0.45, 0.27, 1], texture="wood"),
            ],
        }
    if kind == "wall":
        return box(f"Wall{k}", (p[0], 1.1, p[1]), (4, 2.2, 0.4), [0.5, 0.5, 0.48, 1], (0, yaw, 0),
                   texture="wall")
    return box(f"Sandbags{k}", (p[0], 0.45, p[1]), (2.6, 0.9, 0.8), [0.6, 0.55, 0.4, 1], (0, yaw, 0),
               texture="fabric")


# What each level holds besides its enemies, true to its briefing: hostages where the briefing
# names captured soldiers, officers or hostages to save; explosive targets (indexes into
# SPAWNER_TAGS) where it names targets, military assets or safe havens to demolish, and in
# every level of chapters 3 and 4, whose chapter briefings name targets and military assets.
# Intel comes from the pickup table.
CONTENT = {
    1: (0, []), 2: (0, []), 3: (0, []), 4: (0, []), 5: (0, []),
    6: (0, []), 7: (0, []), 8: (0, []), 9: (0, []), 10: (0, []),
    11: (2, [0, 3]),              # "enemy who took hostages ... save hostage and eliminate targets"
    12: (2, [1, 2]),              # "saving innocent hostages"
    13: (3, [0, 1, 3]),           # "at deserted military base enemy has captured our soldiers"
    14: (3, [0, 1, 2, 3]),        # "has kidnaped our officers from military base"
    15: (0, [0, 1, 2, 3, 0]),     # "an impossible mission of surgical strike"
    16: (2, [2, 3]),              # "destroy all their military assets and save possible hostages"
    17: (0, [0, 1]),              # "make sure of their military assets' destruction"
    18: (3, [0, 2, 3]),           # "demolishing their safe havens and save hostages"
    19: (0, [1, 2, 3]),           # "demolish them all"
    20: (0, [0, 1, 2, 3]),        # "abolish their havens"
}
TARGET_KINDS = {n: kinds for n, (_, kinds) in CONTENT.items() if kinds}

# Enemy placements each level lists, in order; the difficulty table uses the first few.
PLACEMENTS = 20
SPAWN_SAFE = 24.0   # no enemy post or patrol point nearer the spawn than this
EYE = 1.6
LARGE_TARGETS = {0, 3}  # the rocket launcher and the truck, as indexes into SPAWNER_TAGS


def hostage_count(n):
    return CONTENT[n][0]


def level(n):
    """Level n's template. A level whose joined plot leaves too little room for what it must
    hold (rooms for its hostages, pads for its targets) is laid out without joining."""
    try:
        return build_level(n, join=True)
    except RuntimeError:
        return build_level(n, join=False)


def build_level(n, join):
    rng = random.Random(1000 + n)
    theme = layouts.THEMES[chapter(n)]
    lot = layouts.Lot(n, rng, theme)
    site = kit.Site(layouts.theme_palette(theme))
    spawn_col = rng.randrange(lot.cols)
    hostages_wanted, target_kinds = CONTENT[n]
    plan = layouts.plan_kinds(n, lot, rng, theme, len(target_kinds), spawn_col)

    # One pair of neighbouring plots becomes one large plot (a big hangar or warehouse, a walled
    # square, a parade ground) where the lot is wide enough: the street between them ends there.
    merged = join and layouts.merge_plots(n, lot, plan, random.Random(3000 + n), theme, spawn_col)

    layouts.perimeter(site, lot, theme)
    for (c, row), kind in sorted(plan.items(), key=lambda kv: (kv[0][1], kv[0][0])):
        rect = lot.plot(c, row)
        if merged and (c, row) == merged[0]:
            rect = (rect[0], rect[1], lot.plot(c + 1, row)[2], rect[3])
        elif merged and (c, row) == merged[1]:
            continue
        layouts.build_plot(site, kind, f"{kind.capitalize()}{row + 1}{c + 1}", rect, rng, theme)
    spawn, extraction = spawn_corner(site, lot, rng, theme, spawn_col)
    layouts.street_cover(site, lot, rng, theme, spawn)

    eye = (spawn[0], EYE, spawn[2])

    # What of the player an enemy could see at the start: the body and the head, standing at
    # the spawn or a step beside it.
    seen = [(spawn[0] + dx, y, spawn[2] + dz) for dx, dz in ((0, 0), (-1, 0), (1, 0), (0, 1))
            for y in (1.0, 1.7)]

    def hidden(p):
        return (math.dist((p[0], p[2]), (spawn[0], spawn[2])) >= SPAWN_SAFE
                and not any(site.sees((p[0], p[1] + EYE, p[2]), q) for q in seen))

    def walk_hidden(post, route):
        """Whether an enemy walking its patrol legs never sees the spawn."""
        loop = [post] + list(route) + [post]
        for a, b in zip(loop, loop[1:]):
            steps = max(1, int(math.dist(a, b) / 1.0))
            for k in range(steps + 1):
                t = k / steps
                if not hidden(tuple(a[i] + (b[i] - a[i]) * t for i in range(3))):
                    return False
        return True

    # Spots and patrol points clear of everything placed, with room to stand.
    def clear(p):
        return (lot.x0 + 1.2 < p[0] < lot.x1 - 1.2 and lot.z0 + 1.2 < p[2] < lot.z1 - 1.2
                and not site.blocked(p[0], p[2], p[1], margin=0.75)
                and site.standing(p[0], p[2], p[1]))

    spots = []
    for s in site.spots:
        if clear(s.p):
            s.route = [q for q in s.route if clear(q)]
            spots.append(s)
    far = [s for s in spots if s.p[2] > spawn[2] + 18]

    # Hostages: in ground rooms, each in a building of its own, the farthest first.
    hostage_spots = []
    rooms = sorted((s for s in far if s.kind == "room"), key=lambda s: -s.p[2])
    for s in rooms:
        if len(hostage_spots) < hostages_wanted and all(s.owner != h.owner for h in hostage_spots):
            hostage_spots.append(s)
    if len(hostage_spots) < hostages_wanted:
        raise RuntimeError(f"level {n}: room for {len(hostage_spots)} of {hostages_wanted} hostages")
    hostage_spots.sort(key=lambda s: s.p[2])
    used_rooms = {s.room for s in hostage_spots}

    # Targets: on the pads away from the spawn.
    pads = [s for s in far if s.kind == "pad" and s.room not in used_rooms]
    rng.shuffle(pads)
    if len(pads) < len(target_kinds):
        raise RuntimeError(f"level {n}: pads for {len(pads)} of {len(target_kinds)} targets")
    # The large targets (rocket launchers, trucks) take the large pads.
    pads.sort(key=lambda s: s.small)
    placed_kinds = sorted(target_kinds, key=lambda kind: kind not in LARGE_TARGETS)
    if sum(not s.small for s in pads) < sum(kind in LARGE_TARGETS for kind in target_kinds):
        raise RuntimeError(f"level {n}: too few large pads for its targets")
    spawners = []
    for k, (kind, s) in enumerate(zip(placed_kinds, pads), 1):
        used_rooms.add(s.room)
        spawners.append({"name": f"{SPAWNER_TAGS[kind]}{k}", "tag": SPAWNER_TAGS[kind],
                         "transform": {"position": vec(*s.p),
                                       "rotation": [0, rng.choice([0, 90, 180, 270]), 0]}})

    # Intel: up the stairs and on the roofs first, then in the rooms.
    intel_pool = [s for s in far if s.kind in ("window", "roof", "room") and s.room not in used_rooms]
    rng.shuffle(intel_pool)
    intel_pool.sort(key=lambda s: s.kind == "room")
    items = []
    for k in range(PICKUPS[n - 1]):
        if not intel_pool:
            raise RuntimeError(f"level {n}: no place left for intel")
        s = intel_pool.pop(0)
        used_rooms.add(s.room)
        p = (s.p[0] + 0.8 * math.sin(math.radians(s.yaw)), s.p[1], s.p[2] + 0.8 * math.cos(math.radians(s.yaw)))
        items.append(intel(INTEL_NAMES[k % len(INTEL_NAMES)], p))

    # Enemies: every spot out of the spawn's sight, one to a room, spread over the buildings
    # (round the owners in turn) so that any first few of them hold the whole lot.
    posts = [s for s in spots if s.kind in ("room", "window", "roof", "yard", "street")
             and s.room not in used_rooms and walk_hidden(s.p, s.route)]
    by_owner = {}
    for s in posts:
        by_owner.setdefault(s.owner, []).append(s)
    owners = list(by_owner)
    rng.shuffle(owners)
    for o in owners:
        rng.shuffle(by_owner[o])
        by_owner[o].sort(key=lambda s: s.kind in ("yard", "street"))
    # One to a room first; then the second posts of rooms with several (the windows of one
    # upper storey, the corners of one roof).
    ordered, taken, second = [], set(), []
    while len(ordered) < PLACEMENTS and any(by_owner.values()):
        for o in owners:
            while by_owner[o] and by_owner[o][0].room in taken:
                second.append(by_owner[o].pop(0))
            if by_owner[o] and len(ordered) < PLACEMENTS:
                s = by_owner[o].pop(0)
                taken.add(s.room)
                ordered.append(s)
    for s in second:
        if len(ordered) < PLACEMENTS and all(math.dist(s.p, q.p) > 2.5 for q in ordered):
            ordered.append(s)
    wanted = enemy_count(n)
    if len(ordered) < wanted:
        print(f"make_levels: level {n} has {len(ordered)} enemy placements for {wanted} enemies",
              file=sys.stderr)
    enemies, routes = [], []
    for i, s in enumerate(ordered[:wanted], 1):
        nodes = [q for q in s.route] + [s.p]
        routes.append({"name": f"Route{i}", "children": [
            {"name": f"Node{k + 1}", "transform": {"position": vec(*q)},
             "components": [{"type": "Patrol_Node"}]} for k, q in enumerate(nodes)]})
        enemies.append(enemy(n, i, s.p, s.yaw, nodes, ENEMY_GUNS[i % len(ENEMY_GUNS)]))

    hostages, triggers = [], []
    for j, s in enumerate(hostage_spots, 1):
        hostages.append(hostage(j, s.p))
        triggers.append(rescue_trigger(j, s.p, j == len(hostage_spots)))

    ground = theme["ground"]
    children = [
        box("Ground", (0, -0.5, 0), (lot.width + 2, 1, lot.depth + 2), ground, texture="ground"),
        {"name": "Sky", "components": [dict({"type": "Atmosphere"}, **theme["sky"])]},
    ] + site.objects() + [
        {"name": "PlayerSpawner", "tag": "PlayerSpawner",
         "transform": {"position": vec(*spawn), "rotation": [0, 0, 0]}},
        {"name": "Patrol", "children": routes},
        {"name": "Enemies", "children": enemies},
    ]
    if hostages:
        rescue = [{"name": "Extraction", "transform": {"position": vec(*extraction)},
                   "components": [{"type": "Renderer", "shape": "box", "size": [3, 0.02, 3],
                                   "color": [0.2, 0.7, 0.3, 1]}]}] + triggers
        children += [{"name": "Hostages", "children": hostages}, {"name": "Rescue", "children": rescue}]
    if items:
        children.append({"name": "Intel", "children": items})
    if spawners:
        children.append({"name": "Targets", "children": spawners})
    children.append({"name": "Drums", "children": drums(n, site, lot, spawners, spawn)})
    children += sky_and_props(n, lot)
    return {"name": f"Level{n}", "children": children}


def spawn_corner(site, lot, rng, theme, col):
    """The player's start in the south street, in front of the plot that shields it from the
    north, with cover of the theme beside it on one side; and the hostages' extraction point."""
    x0, _, x1, _ = lot.plot(col, 0)
    z = lot.z0 + lot.south / 2 - 0.5
    x = (x0 + x1) / 2 + rng.uniform(-2.5, 2.5)
    side = rng.choice([-1, 1])
    pal = layouts.theme_palette(theme)
    site.begin("SpawnCover", (x, z))
    what = rng.choice(["vehicle", "wall", "crates"] if chapter_of_theme(theme) != 4
                      else ["containers", "vehicle", "crates"])
    cx = x + side * 4.2
    if what == "vehicle":
        kit.vehicle(site, "Truck", cx, z + 0.5, False, layouts.vehicle_palette(theme, rng), rng, "truck")
    elif what == "containers":
        kit.container(site, "Container", cx, z + 0.5, False, 1, rng.choice(theme["containers"]))
    elif what == "wall":
        site.box("Wall", cx - 0.2, 0, z - 2.5, cx + 0.2, 2.4, z + 3, theme["trim"], "wall")
        kit.sandbags(site, "Sandbags", x - side * 3.5, z + 2.2, True, pal)
    else:
        kit.crates(site, "CratesA", cx, z + 1.5, rng, pal)
        kit.crates(site, "CratesB", cx, z - 1.0, rng, pal)
    extraction = (x - side * 3.5, 0.0, z - 1.5)
    return (x, 0.0, z), extraction


def chapter_of_theme(theme):
    return next(k for k, t in layouts.THEMES.items() if t is theme)


DRUM_HEIGHT = 0.9
DRUM_NEAR_TARGET = 3.6  # clear of every target's footprint, well inside a drum's blast


def drums(n, site, lot, spawners, spawn):
    """Explosive drums: one beside each target, so that shooting it sets the target off, and a
    few along the streets and yards. They draw from their own random source and come last, so
    that they move nothing else of the level."""
    rng = random.Random(5000 + n)
    out = []
    placed = []

    def add(x, y, z):
        placed.append((x, z))
        out.append({"name": f"ExplosiveDrum{len(out) + 1}", "template": "Props/ExplosiveDrum",
                    "transform": {"position": vec(x, y + DRUM_HEIGHT / 2, z)}})

    for spawner in spawners:
        x, y, z = spawner["transform"]["position"]
        for _ in range(100):
            a = rng.uniform(0, 2 * math.pi)
            p = (x + DRUM_NEAR_TARGET * math.cos(a), z + DRUM_NEAR_TARGET * math.sin(a))
            if not site.blocked(p[0], p[1], y, margin=0.7) and site.standing(p[0], p[1], y):
                add(p[0], y, p[1])
                break
    for _ in range(2 + n // 5):
        for _ in range(200):
            p = (rng.uniform(lot.x0 + 3, lot.x1 - 3), rng.uniform(lot.z0 + lot.south + 4, lot.z1 - 3))
            if (not site.blocked(p[0], p[1], 0, margin=1.0)
                    and all(math.dist(p, q) >= 3 for q in placed)
                    and math.dist(p, (spawn[0], spawn[2])) > 12):
                add(p[0], 0, p[1])
                break
    return out


def sky_and_props(n, lot):
    """Moving scenery that takes no part in play (no colliders): a turning beacon on a mast in a
    corner of the odd levels, and a helicopter that flies in over every fourth level and hovers
    above the far end of the lot."""
    out = []
    if n % 2 == 1:
        out.append({"name": "BeaconMast", "transform": {"position": vec(lot.x1 - 1.2, 0, lot.z1 - 1.2)},
                    "children": [
                        shape("Mast", "box", (0, 4, 0), (0.25, 8, 0.25), [0.3, 0.3, 0.32, 1]),
                        {"name": "Beacon", "transform": {"position": [0, 8.2, 0]},
                         "components": [{"type": "Rotate_Move", "TurnY": 120}],
                         "children": [shape("BeaconHead", "box", (0.35, 0, 0), (0.7, 0.3, 0.3),
                                          [0.75, 0.2, 0.1, 1])]},
                    ]})
    if n % 4 == 0:
        out.append({"name": "HoverPoint", "transform": {"position": vec(0, 16, lot.z1 * 0.6)}})
        out.append({
            "name": "Helicopter",
            "transform": {"position": vec(lot.x0 - 60, 22, lot.z0 - 20)},
            "components": [{"type": "chopperMove", "MoveTowards": "@HoverPoint", "moveSpeed": 9}],
            "children": [
                shape("HeliBody", "box", (0, 0, 0), (1.8, 1.6, 4), [0.25, 0.3, 0.22, 1]),
                shape("HeliTail", "box", (0, 0.3, -3.4), (0.4, 0.4, 3.2), [0.25, 0.3, 0.22, 1]),
                {"name": "MainRotor", "transform": {"position": [0, 1.0, 0]},
                 "components": [{"type": "Rotate_Move", "TurnY": 900}],
                 "children": [shape("RotorBlades", "box", (0, 0, 0), (9, 0.05, 0.3), [0.1, 0.1, 0.1, 1])]},
                {"name": "TailRotor", "transform": {"position": [0.3, 0.4, -4.9]},
                 "components": [{"type": "Rotate_Move", "TurnX": 1200}],
                 "children": [shape("TailBlades", "box", (0, 0, 0), (0.05, 1.6, 0.2), [0.1, 0.1, 0.1, 1])]},
            ],
        })
    return out


def target(kind):
    """A mission target: tagged "Explodeable", solid, on the minimap. Its parts are children so
    that they sit on the ground around the root, which stands at the spawner marker."""
    olive, dark, steel = [0.3, 0.34, 0.24, 1], [0.2, 0.22, 0.17, 1], [0.4, 0.41, 0.42, 1]
    wheels = lambda xs, zs, y, d: [  # noqa: E731
        shape(f"Wheel{i + 1}", "cylinder", (x, y, z), (d, 0.3, d), [0.08, 0.08, 0.08, 1], (0, 0, 90))
        for i, (x, z) in enumerate((x, z) for z in zs for x in xs)]
    parts = {
        "RocketLauncher": ([2.6, 1.6, 1.8], [
            box("Base", (0, 0.35, 0), (2.6, 0.7, 1.8), olive, texture="camo"),
            box("Turntable", (0, 0.75, -0.1), (1.2, 0.15, 1.2), dark, texture="metal"),
        ] + [
            shape(f"Tube{i + 1}", "cylinder", (x, 1.15 + y, -0.1), (0.32, 1.7, 0.32), olive, (70, 0, 0),
                  "camo")
            for i, (x, y) in enumerate([(-0.36, 0), (0, 0), (0.36, 0), (-0.18, 0.3), (0.18, 0.3)])
        ] + [
            shape(f"Warhead{i + 1}", "sphere", (x, 1.44 + y, 0.7), (0.26, 0.26, 0.26),
                  [0.55, 0.12, 0.08, 1])
            for i, (x, y) in enumerate([(-0.36, 0), (0, 0), (0.36, 0), (-0.18, 0.3), (0.18, 0.3)])
        ]),
        "Gun25mm": ([2, 1.6, 2], [
            shape("Mount", "cylinder", (0, 0.45, 0), (1.6, 0.9, 1.6), dark, texture="metal"),
            box("Shield", (0, 1.1, 0.35), (1.3, 0.6, 0.12), olive, (-10, 0, 0), texture="camo"),
            box("Breech", (0, 1.15, -0.1), (0.5, 0.4, 0.8), olive, texture="metal"),
            shape("Barrel", "cylinder", (0, 1.2, 1.1), (0.12, 2, 0.12), [0.12, 0.12, 0.12, 1],
                  (85, 0, 0), "metal"),
            shape("MuzzleBrake", "cylinder", (0, 1.29, 2.08), (0.2, 0.2, 0.2), [0.12, 0.12, 0.12, 1],
                  (85, 0, 0)),
            box("AmmoBox", (0.45, 1.0, -0.2), (0.3, 0.35, 0.5), [0.3, 0.33, 0.2, 1]),
        ]),
        "Radar": ([2, 3.2, 2], [
            box("Cabin", (0, 0.45, 0), (1.6, 0.9, 1.4), olive, texture="camo"),
            shape("Mast", "cylinder", (0, 1.7, 0), (0.2, 1.8, 0.2), steel, texture="metal"),
            shape("Dish", "sphere", (0, 2.75, 0.05), (2, 1.1, 0.25), [0.78, 0.78, 0.8, 1], (-15, 0, 0),
                  "metal"),
            shape("Feed", "cylinder", (0, 2.85, 0.45), (0.06, 0.7, 0.06), steel, (75, 0, 0)),
            shape("Beacon", "sphere", (0, 3.3, 0), (0.14, 0.14, 0.14), [1, 0.2, 0.1, 1]),
        ]),
        "Truck": ([2.4, 2.4, 5.6], [
            box("Chassis", (0, 0.7, 0), (2.2, 0.5, 5.6), dark, texture="metal"),
            box("Cab", (0, 1.55, 1.9), (2.3, 1.3, 1.6), olive, texture="camo"),
            box("Windscreen", (0, 1.85, 2.71), (2.0, 0.55, 0.03), [0.2, 0.3, 0.38, 1]),
            box("Bumper", (0, 0.55, 2.85), (2.4, 0.25, 0.12), dark),
            box("Cargo", (0, 1.5, -0.9), (2.3, 1.1, 3.6), olive, texture="camo"),
            shape("Canvas", "cylinder", (0, 2.05, -0.9), (2.3, 3.6, 0.9), [0.4, 0.42, 0.3, 1],
                  (90, 0, 0), "fabric"),
        ] + wheels((-1.05, 1.05), (1.8, -0.8, -2.0), 0.5, 1.0)),
    }
    size, children = parts[kind]
    # The parts are shapes only: the root's box is the target's one collider, so that a shot or
    # a blast meets the target itself first and not a part whose face lies on the box's.
    for part in children:
        part["components"] = [c for c in part["components"] if c["type"] != "BoxCollider"]
    height = size[1]
    return {
        "name": kind,
        "tag": "Explodeable",
        "components": [
            {"type": "BoxCollider", "size": size, "center": [0, height / 2, 0]},
            {"type": "MinimapMarker", "color": [1, 0.85, 0.2, 1]},
        ] + target_explosive(kind),
        "children": children + target_extras(height),
    }


# Hit points of each target kind: several shots of any gun, or a drum blast and a few shots.
TARGET_HIT_POINTS = {"RocketLauncher": 250, "Gun25mm": 200, "Radar": 150, "Truck": 300}


def target_explosive(kind):
    """What makes a target blow up: its explosive with a health bar, and the show of its
    explosion (the camera shakes, a fireball, a flash, a sound, wreck, shrapnel and smoke)."""
    return [
        {"type": "ExplodeableObject", "hitPoints": TARGET_HIT_POINTS[kind], "explosionDamage": 200,
         "damageDelay": 0.2, "blastForce": 15, "radius": 7, "blastMask": -1,
         "healthBar": "@HealthBar"},
        {"type": "BoomBox",
         # The push throws loose things off the blast and removes the target itself (its
         # collider with it) a tenth of a second later: nothing invisible is left standing.
         "explosiveForce": {"addExplosiveForce": True, "explosionRadius": 7,
                            "explosionPower": 300, "shakeTheCamera": True, "shakePower": 12},
         "explosionAudio": {"playExplosionAudio": True, "explosionSound": ["bigexplosion"]},
         "explosionParticles": {"generateParticles": True,
                                "explosionEffect": "Destructibles/Fireball"},
         "lights": {"emitLight": True, "lightTemplate": "Destructibles/FlashLight"},
         "shrapnel": {"generateShrapnel": True, "shrapnelMin": 4, "shrapnelMax": 9,
                      "randomizeScale": True, "lifeSpan": 6,
                      "shrapnelFragments": [f"Destructibles/Shrapnel{k}" for k in (1, 2, 3)],
                      "shrapnelOrigin": "@ShrapnelOrigin"},
         "wreckage": {"generateWreckage": True,
                      "wreckedObject": ["Destructibles/WreckPlate", "Destructibles/WreckBeam",
                                        "Destructibles/WreckWheel"]},
         "smokeParticles": {"generateSmoke": True, "smokeSystem": "Destructibles/Smoke"}},
    ]


def target_extras(height):
    """The health bar floating over a target, and the point its shrapnel flies from."""
    return [
        {"name": "HealthBar", "transform": {"position": vec(0, height + 0.6, 0)}, "components": [
            {"type": "Image", "color": [0.85, 0.15, 0.1, 1]},
            {"type": "Renderer", "shape": "box", "size": [2, 0.15, 0.05],
             "color": [0.85, 0.15, 0.1, 1]},
            {"type": "TargetHealthBar", "width": 2},
        ]},
        {"name": "ShrapnelOrigin", "transform": {"position": vec(0, height / 2 + 0.5, 0)}},
    ]


# The watchtower of the survival arena.
TOWER_SIZE = 3.0      # side of the block
TOWER_HEIGHT = 4.0    # its deck


def tower(name, p, yaw, gun, path="@Towers"):
    """A watchtower at `p`: a solid block whose deck has a parapet on three sides, the open side
    over a ladder on the block's -z face. The ladder's volume runs from the ground to a little
    above the deck, so that a climber leaves it with the feet above the deck and steps on. The
    ladder object is turned to face away from the block: the climber faces the block. `path` is
    the reference path of the tower's parent in its file."""
    h, half = TOWER_HEIGHT, TOWER_SIZE / 2
    line = -half - kit.LADDER_OUT
    wall = [0.42, 0.41, 0.38, 1]
    metal = [0.25, 0.25, 0.27, 1]
    ladder = kit.ladder_object("Ladder", f"{path}/{name}/Ladder", vec(0, 0, line), 180, h, metal)
    parapet = [
        box("ParapetBack", (0, h + 0.5, half - 0.1), (TOWER_SIZE, 1, 0.2), wall, texture="wall"),
        box("ParapetLeft", (-half + 0.1, h + 0.5, 0), (0.2, 1, TOWER_SIZE), wall, texture="wall"),
        box("ParapetRight", (half - 0.1, h + 0.5, 0), (0.2, 1, TOWER_SIZE), wall, texture="wall"),
    ]
    return {
        "name": name,
        "transform": {"position": vec(p[0], 0, p[1]), "rotation": vec(0, yaw, 0)},
        "children": [box("Block", (0, h / 2, 0), (TOWER_SIZE, h, TOWER_SIZE), wall,
                         texture="wall")] + parapet + [
            ladder,
            {"name": "GunCache", "template": f"Items/{gun}",
             "transform": {"position": vec(0, h + 0.3, 0.4), "rotation": [0, 90, 0]}},
        ],
    }


def gun_item(name, weapon, ammo, model):
    """A gun lying on the ground: its model on its side."""
    return {
        "name": name,
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [0.8, 0.8, 1.2]},
            {"type": "WeaponPickup", "weaponNumber": weapon, "ammo": ammo},
        ],
        "children": [{"name": "Model", "template": f"Models/Guns/{model}",
                      "transform": {"position": [0, 0.03, -0.3], "rotation": [0, 0, 90]}}],
    }


write = asset_json.write


def main():
    assets, check, flags = asset_json.arguments()
    rewrite_all = "--all" in flags
    templates = os.path.join(assets, "templates")
    outputs = [(os.path.join(templates, "Levels", f"Level{n}.json"), level(n))
               for n in range(1, LEVELS + 1)]
    once = [(os.path.join(templates, "Targets", f"{kind}.json"), target(kind)) for kind in TARGETS]
    once += [(os.path.join(templates, "Items", f"{name}.json"), gun_item(name, weapon, ammo, color))
             for name, (weapon, ammo, color) in GUN_ITEMS.items()]
    # The targets and gun items are written once and then kept (they are finished by hand),
    # unless --all.
    outputs += [(p, d) for p, d in once if rewrite_all or (not check and not os.path.exists(p))]
    asset_json.sync(outputs, assets, check, "make_levels")


if __name__ == "__main__":
    main()
