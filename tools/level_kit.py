"""The building kit the mission levels are put together from: walls with doorways and windows,
rooms and storeys, ramps for stairs, flat roofs with parapets, ladders, fences, vehicles and
containers as cover.

Everything solid is an axis-aligned box (ramps aside), so that the window draws the level as
repeated boxes and the generator can test sight lines against the same boxes. A `Site` collects
the parts of a level in named groups, keeps the solid boxes for those tests, and writes the
groups as template objects whose children sit relative to the group's origin.

Each building also reports the places it offers to the level: `Spot`s in its rooms, at its
windows and on its roofs, each with the way out to the street that a patrol walks.
"""

import math

import shapes  # rounded numbers, drawn parts

WALL = 0.3         # wall thickness
STOREY = 3.2       # floor to floor
SLAB = 0.25        # floor and roof thickness
DOOR_W = 2.0       # doorway width: the navigation mesh keeps 0.6 m off each side
OPEN_TOP = 2.4     # top of doorways and windows
SILL = 1.0         # windows: below an enemy's eyes, so that it looks and shoots out
WINDOW_W = 1.4
PARAPET = 1.0      # roof parapets: cover for a crouching player, not for a standing one
RAMP_W = 2.4       # stair (ramp) width: the mesh keeps off its open side and the wall
RAMP_RUN = 8.0     # horizontal length of a ramp that climbs one storey: 22 degrees, which the
                   # navigation mesh and a walker both climb
LANDING = 2.4      # the landing at a ramp's top
LADDER_OUT = 0.45  # a ladder's line in front of its wall: more than the player's radius
LADDER_REACH = 1.0  # how far a ladder's volume reaches above its top


r, vec = shapes.r, shapes.vec


class Spot:
    """A place a building offers: `kind` is room, window, roof, floor or yard; `p` the point on
    the floor (x, y, z); `yaw` the way it faces; `route` the patrol points from it (floor points
    (x, y, z) that a walker reaches from `p`); `owner` the building's name; `room` a key shared
    by the spots of one room (two things are not put into one small room)."""

    def __init__(self, kind, p, yaw, route, owner, room=None, small=False):
        self.kind, self.p, self.yaw, self.route, self.owner = kind, p, yaw, route, owner
        self.small = small  # a pad with room for a small target only
        self.room = room or f"{owner}:{kind}:{r(p[0])}:{r(p[2])}"


class Site:
    def __init__(self, palette):
        self.palette = palette
        self.groups = []      # (name, origin (x, z), children)
        self.solids = []      # world boxes (x0, y0, z0, x1, y1, z1, blocks_sight)
        self.spots = []
        self.ladders = []     # (group path, ladder name) of every ladder, for the climb tests
        self.keep = []        # ground rectangles kept clear of cover: stair feet, doorways
        self._current = None

    # -- groups and parts -------------------------------------------------------------------

    def begin(self, name, origin):
        self._current = (name, origin, [])
        self.groups.append(self._current)
        return name

    def _add(self, o):
        self._current[2].append(o)

    def _local(self, x, y, z):
        _, (ox, oz), _ = self._current
        return vec(x - ox, y, z - oz)

    def box(self, name, x0, y0, z0, x1, y1, z1, color, texture=None, sight=True, collide=True):
        """A solid box between two world corners."""
        x0, x1 = min(x0, x1), max(x0, x1)
        y0, y1 = min(y0, y1), max(y0, y1)
        z0, z1 = min(z0, z1), max(z0, z1)
        if x1 - x0 < 0.01 or y1 - y0 < 0.01 or z1 - z0 < 0.01:
            return
        size = vec(x1 - x0, y1 - y0, z1 - z0)
        o = {"name": name, "transform": {"position": self._local((x0 + x1) / 2, (y0 + y1) / 2,
                                                                  (z0 + z1) / 2)}}
        renderer = {"type": "Renderer", "shape": "box", "size": size, "color": color}
        if texture:
            renderer["texture"] = texture
        o["components"] = [renderer]
        if collide:
            o["components"].append({"type": "BoxCollider", "size": size})
            self.solids.append((x0, y0, z0, x1, y1, z1, sight))
        self._add(o)

    def shape(self, name, kind, x, y, z, size, color, rotation=None, texture=None):
        """A part that is only drawn."""
        o = shapes.part(name, kind, (0, 0, 0), size, color, rotation, texture)
        o["transform"]["position"] = self._local(x, y, z)
        self._add(o)

    def ramp(self, name, start, end, y0, y1, color, texture="wall", width=RAMP_W):
        """A stair as a ramp from floor `start` (x, z) at height y0 to `end` at y1, along x or
        z. Its top surface meets both floors; drawn as the ramp with step edges on it."""
        (sx, sz), (ex, ez) = start, end
        run = math.hypot(ex - sx, ez - sz)
        rise = y1 - y0
        pitch = math.degrees(math.atan2(rise, run))
        yaw = math.degrees(math.atan2(ex - sx, ez - sz))
        slope = math.hypot(run, rise)
        thick = 0.3
        # The centre of the box sits half its thickness below the middle of the top surface.
        cx, cz = (sx + ex) / 2, (sz + ez) / 2
        cy = (y0 + y1) / 2 - thick / 2 * math.cos(math.radians(pitch))
        ux, uz = (ex - sx) / run, (ez - sz) / run
        cx += ux * thick / 2 * math.sin(math.radians(pitch))
        cz += uz * thick / 2 * math.sin(math.radians(pitch))
        size = vec(width, thick, slope + 0.25)
        self._add({"name": name, "transform": {"position": self._local(cx, cy, cz),
                                                "rotation": vec(-pitch, yaw, 0)},
                   "components": [{"type": "Renderer", "shape": "box", "size": size, "color": color,
                                   "texture": texture},
                                  {"type": "BoxCollider", "size": size}]})
        # Its footprint blocks placing things, not sight (it is low at one end); the ground
        # before its foot is kept clear, so that the way onto it stays open.
        hw = width / 2
        fx, fz = sx - ux * 2.5, sz - uz * 2.5
        self.keep_clear(min(sx, fx) - (hw + 0.3 if uz else 0), min(sz, fz) - (hw + 0.3 if ux else 0),
                        max(sx, fx) + (hw + 0.3 if uz else 0), max(sz, fz) + (hw + 0.3 if ux else 0))
        self.solids.append((min(sx, ex) - (hw if uz else 0), y0, min(sz, ez) - (hw if ux else 0),
                            max(sx, ex) + (hw if uz else 0), y1, max(sz, ez) + (hw if ux else 0),
                            False))

    def ladder(self, name, foot, facing, height, color=(0.25, 0.25, 0.27, 1)):
        """A ladder whose foot stands at `foot` (x, y, z) in front of a wall; `facing` is the yaw
        from the wall out to the climber. The climber faces the wall; the volume runs from the
        foot to a little above the top, so that a climber leaves it with the feet above the top
        and steps on."""
        gname = self._current[0]
        self._add(ladder_object(name, f"@{gname}/{name}", self._local(*foot), facing, height, color))
        self.ladders.append((gname, name))

    def item(self, o):
        """Any ready-made object (a template instance, a marker) in the current group, at a
        world position given in its transform."""
        t = o.setdefault("transform", {})
        if "position" in t:
            t["position"] = self._local(*t["position"])
        self._add(o)

    def spot(self, kind, p, yaw, route, room=None, small=False):
        self.spots.append(Spot(kind, p, yaw, route, self._current[0], room, small))

    # -- queries ----------------------------------------------------------------------------

    def blocked(self, x, z, y=0.0, margin=0.5, height=1.8):
        """Whether a walker standing at (x, y, z) with `margin` round it meets a solid box."""
        for x0, y0, z0, x1, y1, z1, _ in self.solids:
            if y1 <= y + 0.35 or y0 >= y + height:
                continue
            if x0 - margin < x < x1 + margin and z0 - margin < z < z1 + margin:
                return True
        return False

    def keep_clear(self, x0, z0, x1, z1):
        self.keep.append((min(x0, x1), min(z0, z1), max(x0, x1), max(z0, z1)))

    def rect_blocked(self, x0, z0, x1, z1, y=0.0, margin=0.9, height=1.8):
        """Whether something put on the floor at height y over x0..x1, z0..z1 would come within
        `margin` of a solid box, or onto ground kept clear."""
        for bx0, by0, bz0, bx1, by1, bz1, _ in self.solids:
            if by1 <= y + 0.35 or by0 >= y + height:
                continue
            if bx0 - margin < x1 and x0 < bx1 + margin and bz0 - margin < z1 and z0 < bz1 + margin:
                return True
        if y <= 0.05:
            for kx0, kz0, kx1, kz1 in self.keep:
                if kx0 < x1 and x0 < kx1 and kz0 < z1 and z0 < kz1:
                    return True
        return False

    def standing(self, x, z, y, reach=0.3):
        """Whether there is floor at height y under (x, z): the ground, or a box whose top is
        there."""
        if y <= 0.05:
            return True
        return any(x0 < x < x1 and z0 < z < z1 and abs(y1 - y) < reach
                   for x0, y0, z0, x1, y1, z1, _ in self.solids)

    def sees(self, a, b):
        """Whether the straight line from eye point a to eye point b (x, y, z) is clear of every
        box that blocks sight."""
        dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        for x0, y0, z0, x1, y1, z1, sight in self.solids:
            if not sight:
                continue
            t0, t1 = 0.0, 1.0
            hit = True
            for o, d, lo, hi in ((a[0], dx, x0, x1), (a[1], dy, y0, y1), (a[2], dz, z0, z1)):
                if abs(d) < 1e-9:
                    if o < lo or o > hi:
                        hit = False
                        break
                    continue
                ta, tb = (lo - o) / d, (hi - o) / d
                if ta > tb:
                    ta, tb = tb, ta
                t0, t1 = max(t0, ta), min(t1, tb)
                if t0 > t1:
                    hit = False
                    break
            if hit and t1 > 0.001 and t0 < 0.999:
                return False
        return True

    def objects(self):
        return [{"name": name, "transform": {"position": vec(ox, 0, oz)}, "children": children}
                for name, (ox, oz), children in self.groups if children]


def ladder_object(name, path, position, facing, height, color=(0.25, 0.25, 0.27, 1)):
    """A ladder's object: its climbing volume from the foot to a little above `height`, the
    foot and top points the climber moves between, and its rails and rungs against the wall
    behind it (the ladder's -z). `path` is its own reference path in its file."""
    color = list(color)
    rungs = [{"name": f"Rung{k}", "transform": {"position": vec(0, 0.3 + 0.4 * k, 0)},
              "components": [{"type": "Renderer", "shape": "box", "size": [0.7, 0.05, 0.05],
                              "color": color}]}
             for k in range(int((height - 0.1) / 0.4))]
    rails = [{"name": side, "transform": {"position": vec(x, height / 2, 0)},
              "components": [{"type": "Renderer", "shape": "box", "size": vec(0.07, height, 0.07),
                              "color": color}]}
             for side, x in (("Left", -0.38), ("Right", 0.38))]
    return {
        "name": name,
        "transform": {"position": list(position), "rotation": vec(0, facing, 0)},
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": vec(1.2, height + LADDER_REACH, 1.0),
             "center": vec(0, (height + LADDER_REACH) / 2, 0)},
            {"type": "LadderFps", "ladderTop": f"{path}/Top", "ladderBottom": f"{path}/Bottom"},
        ],
        "children": [
            {"name": "Bottom", "transform": {"position": [0, 0, 0]}},
            {"name": "Top", "transform": {"position": vec(0, height, 0)}},
            {"name": "Rails", "transform": {"position": vec(0, 0, -(LADDER_OUT - 0.1))},
             "children": rails + rungs},
        ],
    }


# ---- walls, rooms and buildings ---------------------------------------------------------------


def wall(site, name, a, b, y0, height, openings, color, texture="wall", top=OPEN_TOP):
    """A straight wall from a to b ((x, z), along x or z, its line the wall's middle) from y0 up
    `height`, with openings: (offset from a along the wall, kind "door" or "window", width).
    One box above the openings, a column between each two, a sill under each window."""
    (ax, az), (bx, bz) = a, b
    along_x = abs(bx - ax) > abs(bz - az)
    length = abs(bx - ax) if along_x else abs(bz - az)
    sign = 1 if (bx - ax if along_x else bz - az) >= 0 else -1
    t = WALL / 2

    def piece(pname, u0, u1, ya, yb):
        if u1 - u0 < 0.02 or yb - ya < 0.02:
            return
        if along_x:
            xa, xb = ax + sign * u0, ax + sign * u1
            site.box(pname, xa, ya, az - t, xb, yb, az + t, color, texture)
        else:
            za, zb = az + sign * u0, az + sign * u1
            site.box(pname, ax - t, ya, za, ax + t, yb, zb, color, texture)

    openings = sorted(openings)
    if not openings:
        piece(name, 0, length, y0, y0 + height)
        return
    if top >= height:
        top = height  # openings the whole height: no band above them
    else:
        top = min(top, height - 0.2)
        piece(f"{name}Top", 0, length, y0 + top, y0 + height)
    u = 0.0
    for k, (at, kind, width) in enumerate(openings, 1):
        piece(f"{name}Col{k}", u, at - width / 2, y0, y0 + top)
        if kind == "window":
            piece(f"{name}Sill{k}", at - width / 2, at + width / 2, y0, y0 + SILL)
        u = at + width / 2
    piece(f"{name}Col{len(openings) + 1}", u, length, y0, y0 + top)


def parapet(site, name, x0, z0, x1, z1, y, color, gaps=(), texture="wall", height=PARAPET):
    """A low wall round the rectangle's edge at height y; `gaps` are (side, offset, width) left
    open (side "s", "n", "w" or "e"; offset from the west or south end)."""
    t = WALL / 2
    sides = {"s": ((x0, z0 + t), (x1, z0 + t)), "n": ((x0, z1 - t), (x1, z1 - t)),
             "w": ((x0 + t, z0 + WALL), (x0 + t, z1 - WALL)),
             "e": ((x1 - t, z0 + WALL), (x1 - t, z1 - WALL))}
    for side, (a, b) in sides.items():
        ops = [(off - (WALL if side in "we" else 0), "door", w) for s, off, w in gaps if s == side]
        wall(site, f"{name}{side.upper()}", a, b, y, height, ops, color, texture, top=height + 1)


class Building:
    """A rectangular building of `storeys` on the footprint x0..x1, z0..z1 (outer faces), with
    doorways and windows on its faces and a flat roof with a parapet. An outside stair (a ramp
    along `stair_face`) climbs to a doorway of the upper storey of a two-storey building, or,
    with `roof_stair`, to the roof of a one-storey one. Faces are named by the way they look:
    "s" (-z), "n" (+z), "w" (-x), "e" (+x). `doors` maps a face to its ground doorways, each an
    offset from the face's west or south end or (offset, width); `ladder_face` puts a ladder up
    to the roof on that face. Without windows the ground doorways reach up to `door_top`."""

    def __init__(self, name, x0, z0, x1, z1, storeys, doors, stair_face=None, roof_stair=False,
                 ladder_face=None, partition=True, windows=True, wall_height=STOREY,
                 wall_color=None, roof_color=None, trim_color=None, door_top=OPEN_TOP):
        self.name = name
        self.x0, self.z0, self.x1, self.z1 = x0, z0, x1, z1
        self.storeys, self.doors = storeys, doors
        self.stair_face, self.roof_stair, self.ladder_face = stair_face, roof_stair, ladder_face
        self.partition, self.windows, self.h = partition, windows, wall_height
        self.wall_color, self.roof_color, self.trim_color = wall_color, roof_color, trim_color
        self.door_top = door_top

    def door_list(self, f):
        """The ground doorways of face f as (offset, width): an offset alone is a plain door."""
        return [d if isinstance(d, tuple) else (d, DOOR_W) for d in self.doors.get(f, [])]

    def face_line(self, f):
        """The middle line of face f as (a, b), from its west or south end."""
        t = WALL / 2
        x0, z0, x1, z1 = self.x0, self.z0, self.x1, self.z1
        return {"s": ((x0, z0 + t), (x1, z0 + t)), "n": ((x0, z1 - t), (x1, z1 - t)),
                "w": ((x0 + t, z0 + WALL), (x0 + t, z1 - WALL)),
                "e": ((x1 - t, z0 + WALL), (x1 - t, z1 - WALL))}[f]

    def face_length(self, f):
        return (self.x1 - self.x0) if f in "sn" else (self.z1 - self.z0 - 2 * WALL)

    def outward(self, f):
        return {"s": (0, -1), "n": (0, 1), "w": (-1, 0), "e": (1, 0)}[f]

    def face_point(self, f, off, out, y=0.0):
        """A point `out` metres in front of face f (negative: inside), `off` along it."""
        (ax, az), (bx, bz) = self.face_line(f)
        dx, dz = self.outward(f)
        if f in "sn":
            return (ax + off, y, az + dz * out)
        return (ax + dx * out, y, az + off)

    def build(self, site, rng):
        pal = site.palette
        wc = self.wall_color or pal["wall"]
        rc = self.roof_color or pal["roof"]
        tc = self.trim_color or pal["trim"]
        name = site.begin(self.name, ((self.x0 + self.x1) / 2, (self.z0 + self.z1) / 2))
        h = self.h
        top_y = h * self.storeys
        stair = self._stair_plan()
        for k in range(self.storeys):
            y = k * h
            for f in "snwe":
                length = self.face_length(f)
                ops = []
                if k == 0:
                    ops += [(off, "door", w) for off, w in self.door_list(f)]
                if stair and k == 1 and f == stair["face"]:
                    ops.append((stair["door"], "door", DOOR_W))
                blocked = [(o - w / 2 - 0.6, o + w / 2 + 0.6) for o, _, w in ops]
                if stair and f == stair["face"]:
                    # No windows behind the stair itself.
                    lo, hi = stair["span"]
                    blocked.append((lo - 0.5, hi + 0.5))
                if self.ladder_face == f:
                    blocked.append((length / 2 - 1.2, length / 2 + 1.2))
                if self.windows:
                    ops += self._windows(length, blocked)
                wall(site, f"F{k + 1}{f.upper()}", *self.face_line(f), y, h, ops, wc,
                     top=self.door_top if k == 0 and not self.windows else OPEN_TOP)
            # The floor above this storey: the next storey's, or the roof.
            t = WALL / 2
            site.box(f"Slab{k + 1}", self.x0 + t, y + h - SLAB, self.z0 + t, self.x1 - t, y + h,
                     self.z1 - t, rc if k == self.storeys - 1 else tc, "ground")
        # The ground before and behind each doorway stays clear of cover.
        for f in self.doors:
            for off, width in self.door_list(f):
                a = self.face_point(f, off - width / 2 - 0.3, 2.2)
                b = self.face_point(f, off + width / 2 + 0.3, -1.5)
                site.keep_clear(a[0], a[2], b[0], b[2])
        if self.partition:
            self._partition(site, wc)
        gaps = []
        if stair and self.storeys == 1:
            gaps.append(stair["roof_gap"])
        if self.ladder_face:
            f = self.ladder_face
            gaps.append((f, self.face_length(f) / 2 + (WALL if f in "we" else 0), 1.2))
        parapet(site, "Parapet", self.x0, self.z0, self.x1, self.z1, top_y, tc, gaps)
        if stair:
            self._stairs(site, stair, tc)
        if self.ladder_face:
            f = self.ladder_face
            length = self.face_length(f)
            foot = self.face_point(f, length / 2, WALL / 2 + LADDER_OUT)
            facing = math.degrees(math.atan2(*self.outward(f)))
            a = self.face_point(f, length / 2 - 1.0, WALL / 2)
            b = self.face_point(f, length / 2 + 1.0, WALL / 2 + 2.5)
            site.keep_clear(a[0], a[2], b[0], b[2])
            site.ladder("Ladder", foot, facing, top_y)
        self._spots(site, stair, rng)
        return name

    def _windows(self, length, blocked):
        out = []
        u = 1.4
        while u + WINDOW_W / 2 < length - 1.0:
            lo, hi = u - WINDOW_W / 2, u + WINDOW_W / 2
            if all(hi < b0 or lo > b1 for b0, b1 in blocked):
                out.append((u, "window", WINDOW_W))
                u += 3.2
            else:
                u += 0.5
        return out

    def _stair_plan(self):
        """Where the outside stair runs: along its face from one end up to a landing before a
        doorway of the upper storey (two storeys), or to the roof (one storey)."""
        f = self.stair_face
        if not f or (self.storeys == 1) != self.roof_stair:
            return None
        length = self.face_length(f)
        if length < LANDING + 4:
            return None
        # The landing sits at one end of the face; the ramp may reach past the other end.
        door = length - LANDING / 2 - 0.2
        # A one-storey building's stair ends at the roof: the parapet is open over its landing.
        return {"face": f, "door": door, "span": (0.0, length),
                "roof_gap": (f, door + (WALL if f in "we" else 0), LANDING)}

    def _stairs(self, site, plan, color):
        f = plan["face"]
        length = self.face_length(f)
        out = WALL / 2 + RAMP_W / 2
        y1 = self.h
        start = self.face_point(f, length - LANDING - RAMP_RUN - 0.2, out)
        end = self.face_point(f, length - LANDING - 0.2, out)
        site.ramp("Stair", (start[0], start[2]), (end[0], end[2]), 0, y1, color)
        # The landing before the upper doorway (or the roof's edge).
        lo = self.face_point(f, length - LANDING - 0.2, WALL / 2)
        hi = self.face_point(f, length - 0.2, WALL / 2 + RAMP_W + 0.1)
        site.box("Landing", lo[0], y1 - SLAB, lo[2], hi[0], y1, hi[2], color, "wall")

    def _partition(self, site, color):
        """An inner wall across the ground storey's longer side, with a doorway in it."""
        w, d = self.x1 - self.x0, self.z1 - self.z0
        if max(w, d) < 9:
            return
        if w >= d:
            x = (self.x0 + self.x1) / 2
            wall(site, "Partition", (x, self.z0 + WALL), (x, self.z1 - WALL), 0, self.h - SLAB,
                 [((d - 2 * WALL) / 2, "door", DOOR_W)], color)
        else:
            z = (self.z0 + self.z1) / 2
            wall(site, "Partition", (self.x0 + WALL, z), (self.x1 - WALL, z), 0, self.h - SLAB,
                 [((w - 2 * WALL) / 2, "door", DOOR_W)], color)

    def rooms(self):
        """The ground rooms' inner rectangles."""
        m = WALL + 0.6
        x0, z0, x1, z1 = self.x0 + m, self.z0 + m, self.x1 - m, self.z1 - m
        w, d = self.x1 - self.x0, self.z1 - self.z0
        if not self.partition or max(w, d) < 9:
            return [(x0, z0, x1, z1)]
        if w >= d:
            x = (self.x0 + self.x1) / 2
            return [(x0, z0, x - m, z1), (x + m, z0, x1, z1)]
        z = (self.z0 + self.z1) / 2
        return [(x0, z0, x1, z - m), (x0, z + m, x1, z1)]

    def _spots(self, site, stair, rng):
        """Rooms, windows of the upper storey, and the roof (when a stair reaches it)."""
        door_out = []
        for f in self.doors:
            for off, _ in self.door_list(f):
                door_out.append((self.face_point(f, off, 1.6), self.face_point(f, off, -1.0), f))
        if not door_out:
            return
        for k, (x0, z0, x1, z1) in enumerate(self.rooms(), 1):
            c = ((x0 + x1) / 2, 0.0, (z0 + z1) / 2)
            # The nearest doorway out of the building, through the partition if need be.
            outside, inside, f = min(door_out, key=lambda d: math.dist((d[1][0], d[1][2]),
                                                                       (c[0], c[2])))
            yaw = math.degrees(math.atan2(*self.outward(f)))
            site.spot("room", c, yaw, [inside, outside], room=f"{self.name}:room{k}")
        if stair and self.storeys >= 2:
            f = stair["face"]
            landing = self.face_point(f, stair["door"], WALL / 2 + RAMP_W / 2, self.h)
            inside = self.face_point(f, stair["door"], -1.2, self.h)
            # Upper storey: a post by a window on each face that has one.
            m = WALL + 0.9
            for g in "snwe":
                if g == f:
                    continue
                length = self.face_length(g)
                p = self.face_point(g, length / 2 + rng.uniform(-1, 1), -m, self.h)
                yaw = math.degrees(math.atan2(*self.outward(g)))
                site.spot("window", p, yaw, [inside, landing], room=f"{self.name}:upper")
        if stair and self.storeys == 1:
            y = self.h
            m = WALL + 1.0
            corners = [(self.x0 + m, y, self.z0 + m), (self.x1 - m, y, self.z1 - m),
                       (self.x0 + m, y, self.z1 - m), (self.x1 - m, y, self.z0 + m)]
            for k, p in enumerate(corners[:2]):
                other = corners[1 - k]
                yaw = math.degrees(math.atan2(p[0] - (self.x0 + self.x1) / 2,
                                              p[2] - (self.z0 + self.z1) / 2))
                site.spot("roof", p, yaw, [corners[2 + k], other], room=f"{self.name}:roof{k}")


# ---- cover and props ----------------------------------------------------------------------


def vehicle(site, name, x, z, along_x, pal, rng, kind="car"):
    """A parked vehicle as cover: a solid body, a cab, wheels. `along_x` turns it east-west."""
    body = pal["vehicle"] if kind != "wreck" else [0.22, 0.2, 0.18, 1]
    length, width, high = (4.4, 1.9, 1.0) if kind != "truck" else (6.5, 2.4, 1.5)
    hl, hw = (length / 2, width / 2) if along_x else (width / 2, length / 2)
    if site.rect_blocked(x - hl, z - hw, x + hl, z + hw):
        return False
    site.box(f"{name}Body", x - hl, 0.3, z - hw, x + hl, 0.3 + high, z + hw, body, "metal")
    cab_l = length * (0.45 if kind != "truck" else 0.3)
    fx, fz = (1, 0) if along_x else (0, 1)
    cx, cz = x + fx * (length / 2 - cab_l / 2 - 0.2), z + fz * (length / 2 - cab_l / 2 - 0.2)
    ch = 0.8 if kind != "truck" else 1.3
    cl, cw = (cab_l / 2, width / 2 - 0.1) if along_x else (width / 2 - 0.1, cab_l / 2)
    site.box(f"{name}Cab", cx - cl, 0.3 + high, cz - cw, cx + cl, 0.3 + high + ch, cz + cw, body,
             "metal")
    for i, (u, v) in enumerate(((-1, -1), (-1, 1), (1, -1), (1, 1)), 1):
        wx = x + (u * (hl - 0.7) if along_x else v * (hw + 0.02))
        wz = z + (v * (hw + 0.02) if along_x else u * (hl - 0.7))
        site.shape(f"{name}Wheel{i}", "cylinder", wx, 0.4, wz, (0.8, 0.28, 0.8),
                   [0.08, 0.08, 0.08, 1], (90, 0, 0) if along_x else (0, 0, 90))
    return True


def container(site, name, x, z, along_x, levels, color):
    """Shipping containers stacked `levels` high, as one solid block with a rib pattern."""
    hl, hw = (3.05, 1.22) if along_x else (1.22, 3.05)
    for k in range(levels):
        site.box(f"{name}Box{k + 1}", x - hl, 2.6 * k, z - hw, x + hl, 2.6 * (k + 1), z + hw,
                 color if k % 2 == 0 else [c * 0.85 for c in color[:3]] + [1], "metal")


def crates(site, name, x, z, rng, pal):
    """One to three crates; none where they would block a way (see Site.rect_blocked)."""
    two = rng.random() < 0.6
    dx = rng.choice([-1.25, 1.25])
    three = rng.random() < 0.5
    lo, hi = (min(0, dx), max(0, dx)) if two else (0, 0)
    if site.rect_blocked(x + lo - 0.6, z - 0.6, x + hi + 0.6, z + 0.6):
        return False
    site.box(f"{name}A", x - 0.6, 0, z - 0.6, x + 0.6, 1.2, z + 0.6, pal["crate"], "wood")
    if two:
        site.box(f"{name}B", x + dx - 0.6, 0, z - 0.6, x + dx + 0.6, 1.2, z + 0.6,
                 [c * 0.92 for c in pal["crate"][:3]] + [1], "wood")
        if three:
            site.box(f"{name}C", x + dx / 2 - 0.6, 1.2, z - 0.6, x + dx / 2 + 0.6, 2.4, z + 0.6,
                     pal["crate"], "wood")
    return True


def sandbags(site, name, x, z, along_x, pal):
    hl, hw = (1.4, 0.4) if along_x else (0.4, 1.4)
    if site.rect_blocked(x - hl, z - hw, x + hl, z + hw):
        return False
    site.box(name, x - hl, 0, z - hw, x + hl, 0.95, z + hw, pal["sandbag"], "fabric")
    return True


def low_wall(site, name, x, z, along_x, length, pal, height=1.1):
    hl, hw = (length / 2, 0.2) if along_x else (0.2, length / 2)
    site.box(name, x - hl, 0, z - hw, x + hl, height, z + hw, pal["trim"], "wall")


def fence(site, name, a, b, pal, height=2.2, gate=None):
    """A fence from a to b along x or z, with an optional gate (offset, width) left open. It
    stops a walker and a bullet, as a wall of planks or sheet metal does."""
    ops = [(gate[0], "door", gate[1])] if gate else []
    wall(site, name, a, b, 0, height, ops, pal["fence"], "metal", top=height + 1)
