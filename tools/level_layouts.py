"""The places of the twenty mission levels: four chapter themes, each a kind of place with its
own palette and building kit, and the lot plan every level is laid out on.

A level is a lot of plots between streets: a grid whose column widths, row depths and street
widths come from the level's own random source, with plots of the theme's kinds (houses,
barracks, hangars, walled courts, yards, container rows, a radar hill, closed blocks that break
the grid into corners and dead ends). The player starts at the lot's south edge, behind
something solid; every building reports its rooms, windows and roofs as spots, and the level
(make_levels.py) puts its enemies, hostages, targets and intel on them.
"""

import json
import math
import os

import level_kit as kit
from level_kit import Building, Site

# ---- the four chapter themes ------------------------------------------------------------------

def _load_themes():
    """The chapter themes of level_themes.json, by chapter number. Each has a palette (ground,
    walls: several, one per building; roof, trim: parapets, stairs, low walls; fences, crates,
    sandbags, vehicles, containers, the perimeter wall), the sky the window draws (zenith,
    horizon, haze, fog density), the plot kinds with how often each is drawn, and the range of
    street widths."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "level_themes.json")
    with open(path, encoding="utf-8") as f:
        return {int(chapter): theme for chapter, theme in json.load(f).items()}


THEMES = _load_themes()

# Plot kinds that leave an open pad (a target fits there) and those that shield the spawn.
PAD_KINDS = {"yard", "court", "hill", "hangar", "warehouse"}
SHIELD_KINDS = {"house", "hq", "office", "shop", "barracks", "bunker", "hangar", "warehouse",
                "block", "court"}

# Lot shapes per level: columns and rows of plots. Different shapes, not one square grown.
GRIDS = {
    1: (2, 2), 2: (3, 2), 3: (3, 3), 4: (2, 4), 5: (4, 3),
    6: (3, 3), 7: (2, 4), 8: (4, 2), 9: (3, 4), 10: (4, 3),
    11: (3, 3), 12: (4, 2), 13: (3, 4), 14: (4, 3), 15: (4, 4),
    16: (3, 3), 17: (4, 3), 18: (3, 4), 19: (4, 4), 20: (4, 4),
}


def max_area(n):
    """The ground a level may cover, in square metres: from 2900 at level 1 to 8100 at level 20,
    growing through each chapter and from one chapter to the next."""
    side = 2 * (27 + 3 * ((n - 1) // 5) + 2 * ((n - 1) % 5))
    return side * side


class Lot:
    """The plan of a level: plot rectangles between streets, inside an outer wall."""

    def __init__(self, n, rng, theme):
        self.cols, self.rows = GRIDS[n]
        lo, hi = theme["street"]
        self.street = rng.uniform(lo, hi)
        self.widths = [rng.choice([12, 13, 14, 15, 16]) for _ in range(self.cols)]
        self.depths = [rng.choice([12, 13, 14, 15, 16]) for _ in range(self.rows)]
        # Within the level's area: the largest plots give a metre, the streets a little, until
        # it fits (a level costs what its ground costs: the navigation mesh, the physics).
        for plot_floor, street_floor in ((12, 5.5), (11, 5.0)):
            while self._area() > max_area(n):
                sizes = self.widths + self.depths
                if max(sizes) > plot_floor:
                    big = max(sizes)
                    if big in self.widths:
                        self.widths[self.widths.index(big)] -= 1
                    else:
                        self.depths[self.depths.index(big)] -= 1
                elif self.street > street_floor:
                    self.street = max(street_floor, self.street - 0.25)
                else:
                    break
        s = self.street
        self.width = sum(self.widths) + (self.cols + 1) * s
        # The south street is deeper: the player starts there.
        self.south = s + 4
        self.depth = sum(self.depths) + self.rows * s + self.south
        self.x0, self.z0 = -self.width / 2, -self.depth / 2
        self.x1, self.z1 = self.width / 2, self.depth / 2
        # Each row's plots slide east or west a little: streets that do not run straight.
        self.shift = [0.0] + [rng.uniform(-2, 2) for _ in range(self.rows - 1)]

    def _area(self):
        s = self.street
        return ((sum(self.widths) + (self.cols + 1) * s) *
                (sum(self.depths) + self.rows * s + s + 4))

    def plot(self, c, row):
        s = self.street
        x = self.x0 + s + sum(self.widths[:c]) + c * s + self.shift[row]
        z = self.z0 + self.south + sum(self.depths[:row]) + row * s
        x = max(self.x0 + 3, min(x, self.x1 - 3 - self.widths[c]))
        return (x, z, x + self.widths[c], z + self.depths[row])


def perimeter(site, lot, theme, height=4.0):
    color = theme["perimeter"]
    site.begin("Perimeter", (0, 0))
    x0, z0, x1, z1 = lot.x0, lot.z0, lot.x1, lot.z1
    site.box("North", x0 - 1, 0, z1, x1 + 1, height, z1 + 1, color, "wall")
    site.box("South", x0 - 1, 0, z0 - 1, x1 + 1, height, z0, color, "wall")
    site.box("East", x1, 0, z0, x1 + 1, height, z1, color, "wall")
    site.box("West", x0 - 1, 0, z0, x0, height, z1, color, "wall")


# ---- plot builders ----------------------------------------------------------------------------


def _pick_faces(rng, rect, lot):
    """The faces of a plot that look onto streets, the likelier first."""
    faces = ["s", "n", "w", "e"]
    rng.shuffle(faces)
    return faces


def house(site, name, rect, rng, theme, storeys=2, ladder=True, margin=2.0, kind="house"):
    """A building in the middle of its plot, with doorways towards the streets, an outside stair
    and (two storeys) a ladder to its roof."""
    x0, z0, x1, z1 = rect
    w = min(x1 - x0 - 2 * margin, rng.choice([9, 10, 11, 12]))
    d = min(z1 - z0 - 2 * margin, rng.choice([8.5, 9, 10, 11]))
    cx, cz = (x0 + x1) / 2 + rng.uniform(-0.8, 0.8), (z0 + z1) / 2 + rng.uniform(-0.8, 0.8)
    bx0, bz0, bx1, bz1 = cx - w / 2, cz - d / 2, cx + w / 2, cz + d / 2
    faces = _pick_faces(rng, rect, None)
    stair = faces[0]
    door_faces = [f for f in faces if f != stair][:2]
    doors = {}
    for f in door_faces:
        length = w if f in "sn" else d - 2 * kit.WALL
        doors[f] = [round(length * rng.choice([0.28, 0.72]), 2)]
    ladder_face = None
    if ladder and storeys >= 2:
        # The ladder goes up a face without a doorway in the middle: any but the stair's.
        ladder_face = next((f for f in faces if f != stair and f not in doors), None)
    wc = rng.choice(theme["walls"])
    b = Building(name, bx0, bz0, bx1, bz1, storeys, doors, stair_face=stair,
                 roof_stair=storeys == 1, ladder_face=ladder_face, wall_color=wc)
    b.build(site, rng)
    if ladder_face:
        # A gun on the roof for the climber.
        gun = rng.choice(["RifleItem", "SmgItem", "ShotgunItem"])
        site.item({"name": "GunCache", "template": f"Items/{gun}",
                   "transform": {"position": [cx, storeys * kit.STOREY + 0.3, cz],
                                 "rotation": [0, 90, 0]}})
    return b


def hall(site, name, rect, rng, theme, kind):
    """A hangar or warehouse: one tall storey, wide doorways on two faces, crates inside, and a
    pad in the middle that a target fits on."""
    x0, z0, x1, z1 = rect
    w, d = x1 - x0 - 1.5, z1 - z0 - 1.5
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    faces = _pick_faces(rng, rect, None)
    doors = {}
    for f in faces[:2]:
        length = w if f in "sn" else d - 2 * kit.WALL
        doors[f] = [(round(length / 2, 2), 5.0)]
    b = Building(name, cx - w / 2, cz - d / 2, cx + w / 2, cz + d / 2, 1, doors, partition=False,
                 windows=False, wall_height=6.0, door_top=4.2,
                 wall_color=rng.choice(theme["walls"]))
    b.build(site, rng)
    # Its floor is one room, whose middle is the pad: a target there leaves no room for a post.
    for spot in site.spots:
        if spot.owner == name and spot.kind == "room":
            spot.room = f"{name}:pad"
    # Crates along the walls inside.
    m = kit.WALL + 1.0
    for k, (px, pz) in enumerate([(cx - w / 2 + m, cz - d / 2 + m), (cx + w / 2 - m, cz + d / 2 - m),
                                   (cx - w / 2 + m, cz + d / 2 - m)], 1):
        kit.crates(site, f"Crates{k}", px, pz, rng, theme_palette(theme))
    site.spot("pad", (cx, 0.0, cz), 0, [], room=f"{name}:pad")
    return b


def court(site, name, rect, rng, theme):
    """A walled courtyard with gates, cover inside and an open pad."""
    x0, z0, x1, z1 = rect
    site.begin(name, ((x0 + x1) / 2, (z0 + z1) / 2))
    pal = theme_palette(theme)
    faces = _pick_faces(rng, rect, None)
    gates = set(faces[:2])
    t = kit.WALL / 2
    lines = {"s": ((x0, z0 + t), (x1, z0 + t)), "n": ((x0, z1 - t), (x1, z1 - t)),
             "w": ((x0 + t, z0 + kit.WALL), (x0 + t, z1 - kit.WALL)),
             "e": ((x1 - t, z0 + kit.WALL), (x1 - t, z1 - kit.WALL))}
    for f, (a, b) in lines.items():
        length = math.dist(a, b)
        gate = (round(length * rng.uniform(0.3, 0.7), 2), 2.4) if f in gates else None
        kit.fence(site, f"Wall{f.upper()}", a, b, {"fence": rng.choice(theme["walls"])},
                  height=2.6, gate=gate)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    for k in range(2):
        px = cx + rng.choice([-1, 1]) * rng.uniform(3, (x1 - x0) / 2 - 2)
        pz = cz + rng.choice([-1, 1]) * rng.uniform(3, (z1 - z0) / 2 - 2)
        if rng.random() < 0.5:
            kit.crates(site, f"Crates{k + 1}", px, pz, rng, pal)
        else:
            kit.sandbags(site, f"Sandbags{k + 1}", px, pz, rng.random() < 0.5, pal)
    site.spot("pad", (cx, 0.0, cz), 0, [], room=f"{name}:pad")
    _yard_spots(site, name, rect, rng)


def yard(site, name, rect, rng, theme, tower=False):
    """An open yard: a fence along one side, cover, a pad, perhaps a watchtower."""
    x0, z0, x1, z1 = rect
    site.begin(name, ((x0 + x1) / 2, (z0 + z1) / 2))
    pal = theme_palette(theme)
    f = rng.choice("snwe")
    t = kit.WALL / 2
    a, b = {"s": ((x0, z0 + t), (x1, z0 + t)), "n": ((x0, z1 - t), (x1, z1 - t)),
            "w": ((x0 + t, z0), (x0 + t, z1)), "e": ((x1 - t, z0), (x1 - t, z1))}[f]
    kit.fence(site, "Fence", a, b, pal, gate=(round(math.dist(a, b) / 2, 2), 3.0))
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    corners = [(x0 + 2.5, z0 + 2.5), (x1 - 2.5, z1 - 2.5), (x0 + 2.5, z1 - 2.5), (x1 - 2.5, z0 + 2.5)]
    rng.shuffle(corners)
    kit.sandbags(site, "Sandbags", *corners[0], rng.random() < 0.5, pal)
    kit.crates(site, "Crates", *corners[1], rng, pal)
    if rng.random() < 0.6:
        along = rng.random() < 0.5
        kit.vehicle(site, "Vehicle", *corners[2], along, vehicle_palette(theme, rng), rng,
                    rng.choice(["car", "truck"]))
    site.spot("pad", (cx, 0.0, cz), 0, [], room=f"{name}:pad")
    _yard_spots(site, name, rect, rng)
    return corners[3]


def _yard_spots(site, name, rect, rng):
    x0, z0, x1, z1 = rect
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    a = (cx + rng.uniform(-3, 3), 0.0, z0 + 2.2)
    b = (cx + rng.uniform(-3, 3), 0.0, z1 - 2.2)
    c = (x0 + 2.2, 0.0, cz + rng.uniform(-3, 3))
    e = (x1 - 2.2, 0.0, cz + rng.uniform(-3, 3))
    site.spot("yard", (cx + 3.5, 0.0, cz + 3.5), 180, [a, c, b, e], room=f"{name}:yard")


def containers(site, name, rect, rng, theme):
    """Rows of shipping containers, one or two high, with aisles between them and a stair up
    onto one stack."""
    x0, z0, x1, z1 = rect
    site.begin(name, ((x0 + x1) / 2, (z0 + z1) / 2))
    colors = theme["containers"]
    along_x = rng.random() < 0.5

    # Worked out along the stacks (u) and across them (v), then turned to x and z.
    def xz(u, v):
        return (u, v) if along_x else (v, u)

    def at(u, v, y):
        x, z = xz(u, v)
        return (x, y, z)

    (u0, v0), (u1, v1) = xz(x0, z0), xz(x1, z1)
    # Three rows of stacks; the middle one is one high, and a stair climbs onto its roof.
    lines = [v0 + 2.5, (v0 + v1) / 2, v1 - 2.5]
    alongs = [(u0 + u1) / 2 + rng.uniform(-2, 2) for _ in lines]
    for k, (u, v) in enumerate(zip(alongs, lines)):
        kit.container(site, f"Stack{k + 1}", *xz(u, v), along_x,
                      1 if k == 1 else 1 + (rng.random() < 0.7), rng.choice(colors))
    # The middle stack is one high: a ramp climbs onto its roof from an aisle end.
    tu, tv = alongs[1], lines[1]
    pal = theme_palette(theme)
    site.ramp("Stair", xz(tu - 3.05 - 5.2, tv), xz(tu - 3.05, tv), 0, 2.6, pal["trim"])
    route = [at(tu + 2.2, tv, 2.6), at(tu - 2.2, tv, 2.6)]
    site.spot("roof", at(tu, tv, 2.6), 180, route, room=f"{name}:top")
    aisle = at((u0 + u1) / 2, (v0 + (v0 + v1) / 2) / 2 + 0.6, 0.0)
    site.spot("yard", aisle, 180, [], room=f"{name}:aisle")


def hill(site, name, rect, rng, theme):
    """A hill with a flat top (a radar's place), a ramp up its south side from the street and a
    low wall of rocks along its north edge."""
    x0, z0, x1, z1 = rect
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    site.begin(name, (cx, cz))
    ground = theme["ground"]
    rock = [c * 0.88 for c in ground[:3]] + [1]
    h = 2.0
    hz0, hz1 = z0 + 3.4, z1 - 0.5
    site.box("Hill", x0 + 0.5, 0, hz0, x1 - 0.5, h, hz1, rock, "ground")
    site.box("Rocks", x0 + 0.5, h, hz1 - 1.0, x1 - 3.5, h + 1.0, hz1, rock, "ground")
    rx = cx + rng.uniform(-(x1 - x0) / 4, (x1 - x0) / 4)
    site.ramp("Ramp", (rx, hz0 - 5.0), (rx, hz0 + 0.1), 0, h, rock, "ground", width=2.8)
    mid = (hz0 + hz1 - 1.0) / 2
    site.spot("pad", (cx, h, mid), 0, [], room=f"{name}:top", small=True)
    site.spot("roof", (x0 + 2.0, h, hz1 - 2.2), 180, [(x1 - 2.0, h, hz1 - 2.2)],
              room=f"{name}:crest")


def block(site, name, rect, rng, theme):
    """A closed building that nobody enters: it breaks the grid into corners and blocks sight."""
    x0, z0, x1, z1 = rect
    m = 1.0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    site.begin(name, (cx, cz))
    height = rng.choice([6.4, 7.5, 9.6])
    color = rng.choice(theme["walls"])
    site.box("Block", x0 + m, 0, z0 + m, x1 - m, height, z1 - m, color, "wall")
    site.box("Cornice", x0 + m - 0.2, height, z0 + m - 0.2, x1 - m + 0.2, height + 0.4, z1 - m + 0.2,
             theme["trim"], "wall")


def theme_palette(theme):
    return {"trim": theme["trim"], "fence": theme["fence"], "crate": theme["crate"],
            "sandbag": theme["sandbag"], "wall": theme["walls"][0], "roof": theme["roof"]}


def vehicle_palette(theme, rng):
    return {"vehicle": rng.choice(theme["vehicles"])}


def build_plot(site, kind, name, rect, rng, theme):
    if kind in ("house", "hq", "office"):
        house(site, name, rect, rng, theme, storeys=2)
    elif kind in ("shop", "bunker", "barracks"):
        x0, z0, x1, z1 = rect
        if kind == "barracks":
            # Long and low: the whole plot's length.
            house(site, name, rect, rng, theme, storeys=1, margin=1.5, kind=kind)
        else:
            house(site, name, rect, rng, theme, storeys=1, margin=2.5, kind=kind)
    elif kind in ("hangar", "warehouse"):
        hall(site, name, rect, rng, theme, kind)
    elif kind == "court":
        court(site, name, rect, rng, theme)
    elif kind == "yard":
        yard(site, name, rect, rng, theme)
    elif kind == "containers":
        containers(site, name, rect, rng, theme)
    elif kind == "hill":
        hill(site, name, rect, rng, theme)
    elif kind == "block":
        block(site, name, rect, rng, theme)
    else:
        raise ValueError(kind)


def plan_kinds(n, lot, rng, theme, pads_needed, spawn_col):
    """The kind of every plot: the theme's mix, with pads enough for the level's targets, a
    shield in front of the spawn, and no more than a few closed blocks."""
    kinds = theme["kinds"]
    pool = [k for k, w in kinds.items() for _ in range(w)]
    plan = {}
    cells = [(c, row) for row in range(lot.rows) for c in range(lot.cols)]
    for cell in cells:
        plan[cell] = rng.choice(pool)
    # The plot in front of the spawn shields it.
    front = (spawn_col, 0)
    if plan[front] not in SHIELD_KINDS:
        plan[front] = rng.choice([k for k in kinds if k in SHIELD_KINDS and k != "court"])
    # Closed blocks: at most one per row, none in front of the spawn's row beside the front.
    for row in range(lot.rows):
        blocks = [c for c in range(lot.cols) if plan[(c, row)] == "block"]
        for c in blocks[1:]:
            plan[(c, row)] = "yard"
    # Pads for the targets, away from the spawn's row.
    far = [cell for cell in cells if cell[1] >= 1 or lot.rows == 1]
    have = [cell for cell in far if plan[cell] in PAD_KINDS]
    spare = [cell for cell in far if plan[cell] not in PAD_KINDS and cell != front]
    rng.shuffle(spare)
    while len(have) < pads_needed and spare:
        cell = spare.pop()
        plan[cell] = "yard" if theme["name"] != "harbour" else rng.choice(["yard", "warehouse"])
        have.append(cell)
    return plan


# What a merged pair of plots becomes, per chapter.
MERGED_KINDS = {1: "hangar", 2: "court", 3: "yard", 4: "warehouse"}


def merge_plots(n, lot, plan, rng, theme, spawn_col):
    """Joins two neighbouring plots of a row behind the spawn's into one, in levels whose lot is
    three plots wide or more; returns the two cells (the west one keeps the plot) or None."""
    if lot.cols < 3 or lot.rows < 2:
        return None
    # A pair of which at most one plot was a pad: the joined plot has one pad of its own.
    pairs = [(c, row) for row in range(1, lot.rows) for c in range(lot.cols - 1)
             if (plan[(c, row)] in PAD_KINDS) + (plan[(c + 1, row)] in PAD_KINDS) <= 1]
    if not pairs:
        return None
    c, row = rng.choice(pairs)
    chapter = next(k for k, t in THEMES.items() if t is theme)
    plan[(c, row)] = MERGED_KINDS[chapter]
    plan[(c + 1, row)] = plan[(c, row)]
    return (c, row), (c + 1, row)


def street_cover(site, lot, rng, theme, spawn):
    """Cover along the streets: parked vehicles, sandbag barricades and crates at the street
    sides, so that a middle lane stays open and long views down a street are broken."""
    pal = theme_palette(theme)
    s = lot.street
    site.begin("StreetCover", (0, 0))
    placed = []

    def free(x, z, r=3.5):
        if math.dist((x, z), (spawn[0], spawn[2])) < 5:
            return False
        return all(math.dist((x, z), q) >= r for q in placed) and not site.blocked(x, z, margin=1.2)

    # The middle lines of the east-west streets (the south street first) and of the north-south
    # ones (the west street first).
    xs = [lot.x0 + s / 2] + [lot.plot(c, 0)[2] + s / 2 for c in range(lot.cols)]
    zs = [lot.z0 + lot.south / 2] + [lot.plot(0, row)[3] + s / 2 for row in range(lot.rows)]
    count = 0

    def cover(along_x, middle, lo, hi, vehicles):
        """A piece of cover at a random place between lo and hi along a street, at one of its
        sides."""
        nonlocal count
        along = rng.uniform(lo, hi)
        across = middle + rng.choice([-1, 1]) * (s / 2 - 1.2)
        x, z = (along, across) if along_x else (across, along)
        if not free(x, z):
            return
        placed.append((x, z))
        count += 1
        what = rng.random()
        if what < 0.35:
            kit.vehicle(site, f"Vehicle{count}", x, z, along_x, vehicle_palette(theme, rng), rng,
                        rng.choice(vehicles))
        elif what < 0.7:
            kit.sandbags(site, f"Barricade{count}", x, z, along_x, pal)
        else:
            kit.crates(site, f"Crates{count}", x, z, rng, pal)

    for z in zs:
        for _ in range(lot.cols):
            cover(True, z, lot.x0 + 4, lot.x1 - 4, ["car", "car", "truck", "wreck"])
    for x in xs:
        for _ in range(lot.rows):
            cover(False, x, lot.z0 + lot.south + 2, lot.z1 - 4, ["car", "truck", "wreck"])
    # Street spots at the crossings and halfway along the streets between them, each with a
    # patrol up and down its street.
    def street_spot(x, z, along_x, key):
        if site.blocked(x, z, margin=0.8):
            return
        d = (6, 0) if along_x else (0, 6)
        route = [(x + d[0], 0.0, z + d[1]), (x - d[0], 0.0, z - d[1])]
        route = [p for p in route if not site.blocked(p[0], p[2], margin=0.8)]
        site.spot("street", (x, 0.0, z), 180, route, room=key)

    site.begin("Streets", (0, 0))
    for j, z in enumerate(zs[1:], 1):
        for i, x in enumerate(xs):
            street_spot(x, z, True, f"street:{i}:{j}")
            if i + 1 < len(xs):
                street_spot((x + xs[i + 1]) / 2, z, True, f"street:{i}.5:{j}")
    for i, x in enumerate(xs):
        for j, z in enumerate(zs[1:-1], 1):
            street_spot(x, (z + zs[j + 1]) / 2, False, f"street:{i}:{j}.5")
