#!/usr/bin/python3
"""Takes the README's screenshots from the real game, played in a window on a virtual display.

    /usr/bin/python3 tools/screenshots.py [--brastion BINARY] [OUT_DIR]

Starts Xvfb, runs `brastion play` on a fresh data folder, clicks through the menus as a player
does (xdotool) and captures the screen (ImageMagick's import; Debian's python3-pil reduces it to
256 colours) at the main menu, the inventory, a mission briefing, in a mission (a few steps in,
turned onto an enemy that sees the player and firing, with the objective panel),
in survival, and in level 6 once an enemy has worked round the cover the player stays behind.
Writes main_menu.png, inventory.png, briefing.png, mission.png, survival.png and flanking.png to
OUT_DIR (default docs/screenshots/), leaving a picture alone when the new one
shows the same: the game runs with --steady (no frame-rate readout). The three fights differ from
run to run. To aim, it stops the game, replays its record so far headless to read where the
view and the enemies are (`print view`, `print enemies`), and turns the view by the pixels that
takes.

The walk itself (`walk_menus`) serves the window test of screen shapes too
(tests/window/screen_shapes.py). A session keeps the game's layout file (`brastion play
--layout`) and clicks each button where the game says it is, once it shows: any window size, no
guessing how long a screen takes to open. `find_centre` gives the positions the menu templates
give at 1280 x 720, for scripts that play without a layout file.
"""

import argparse
import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))
WIDTH, HEIGHT = 1280, 720
# The most a colour level may differ between two screenshots that show the same.
UNSEEN = 16


def find_centre(template, name):
    """The screen point of the object `name` in a menu template at 1280 x 720: anchored
    positions add up from the screen's centre, y up."""
    with open(os.path.join(ROOT, "assets", "templates", "Menus", f"{template}.json"), encoding="utf-8") as f:
        root = json.load(f)

    def walk(o, x, y):
        rect = next((c for c in o.get("components", []) if c.get("type") == "RectTransform"), None)
        if rect:
            ax, ay = rect.get("anchoredPosition", [0, 0])
            x, y = x + ax, y + ay
        if o.get("name") == name:
            return x, y
        for c in o.get("children", []):
            found = walk(c, x, y)
            if found:
                return found
        return None

    found = walk(root, 0, 0)
    if not found:
        sys.exit(f"screenshots: no {name} in Menus/{template}")
    return int(WIDTH / 2 + found[0]), int(HEIGHT / 2 - found[1])


def start_display(width, height):
    """Xvfb of that size on a display number it picks itself: (process, ":N"). With -noreset the
    server does not reset when its last client leaves: a connection that a program (or its GL
    driver) opens and closes while starting would otherwise reset the server under the game's
    own connection, and the game dies of SIGPIPE writing to it."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("screenshots: Xvfb did not start")
    return xvfb, ":" + number


def read_layout(path):
    """The game's layout file (`brastion play --layout`), or None while there is none yet."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def _inside(inner, outer, slack=0.5):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack and
            inner[0] + inner[2] <= outer[0] + outer[2] + slack and
            inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def _intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return [x0, y0, max(0.0, x1 - x0), max(0.0, y1 - y0)]


def visible_items(layout):
    """The items of a layout a player can see: inside their scroll views' viewports and not
    under an opaque image drawn later (a cover, a panel, another menu) that is not their own
    child. Each comes with "shown", its rectangle cut to its viewport, and "ancestors"."""
    items = layout["items"]
    by_id = {it["id"]: it for it in items}
    for it in items:
        chain, p = set(), it["parent"]
        while p != -1 and p in by_id:
            chain.add(p)
            p = by_id[p]["parent"]
        it["ancestors"] = chain
        it["shown"] = _intersect(it["rect"], it["clip"]) if "clip" in it else list(it["rect"])
    covers = [it for it in items
              if it.get("image") and it["image"]["alpha"] >= 0.9 and it["shown"][2] > 0]
    seen = []
    for i, it in enumerate(items):
        if it["shown"][2] <= 0 or it["shown"][3] <= 0:
            continue
        if any(c["id"] > it["id"] and it["id"] not in c["ancestors"] and
               _inside(it["shown"], c["shown"]) for c in covers):
            continue
        seen.append(it)
    return seen


def shown_at(layout, name, after=-1):
    """The middle of `name` where the player can see it in `layout`, when that layout was drawn
    after frame `after`; None otherwise."""
    if layout and layout.get("frame", 0) > after:
        for it in visible_items(layout):
            if it["name"] == name:
                x, y, w, h = it["shown"]
                return x + w / 2, y + h / 2
    return None


def held_still(find, name):
    """Where `name` shows once it holds still (a screen may still be sliding in): `find(name,
    after=FRAME)` gives its point and the frame of the layout that shows it."""
    point, frame = find(name)
    for _ in range(10):
        again, frame = find(name, after=frame)
        if again == point:
            break
        point = again
    return point


class Session:
    """The game in a window on its own virtual display of `size`, on a fresh data folder."""

    def __init__(self, brastion, layout, size=(WIDTH, HEIGHT), log=None, args=(), store=()):
        self.width, self.height = size
        self.layout = layout
        self.data = tempfile.mkdtemp(prefix="brastion-shots-")
        if store:
            # Progress a player made before (levels unlocked), written by the game's console.
            subprocess.run([brastion, "run", "--data", self.data],
                           input="".join(f"set store {k} {v}\n" for k, v in store),
                           capture_output=True, text=True, check=True)
        self.xvfb, self.display = start_display(self.width, self.height)
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        command = [brastion, "play", "--data", self.data, "--size", f"{self.width}x{self.height}",
                   "--layout", layout, *args]
        self.log = open(log, "w") if log else subprocess.DEVNULL
        self.game = subprocess.Popen(command, env=self.env, stdout=self.log, stderr=subprocess.STDOUT)

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def wait_for(self, name, timeout=30, after=-1):
        """The window point of the middle of `name` once the player can see it, and the frame of
        the layout that shows it (one drawn after frame `after`)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.game.poll() is not None:
                raise RuntimeError(f"the game exited ({self.game.returncode}) before showing {name}")
            layout = read_layout(self.layout)
            point = shown_at(layout, name, after)
            if point:
                return (int(point[0]), int(point[1])), layout["frame"]
            time.sleep(0.1)
        raise RuntimeError(f"{name} did not show within {timeout} s")

    def click(self, name, wait=0.5):
        """Clicks `name` once it shows and holds still (a screen may still be sliding in)."""
        x, y = held_still(self.wait_for, name)
        self.xdo("mousemove", str(x), str(y), "click", "1")
        time.sleep(wait)

    def key(self, key, seconds):
        self.xdo("keydown", key)
        time.sleep(seconds)
        self.xdo("keyup", key)

    def capture(self, path):
        """The whole screen into a PNG, the pointer moved away from any button first so that no
        hover highlight shows."""
        self.xdo("mousemove", str(self.width - 2), str(self.height - 2))
        time.sleep(0.6)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)

    def close(self):
        for p in (self.game, self.xvfb):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if self.log is not subprocess.DEVNULL:
            self.log.close()
        shutil.rmtree(self.data, ignore_errors=True)


QUALITY_BUTTONS = ("QualityLowButton", "QualityMediumButton", "QualityHighButton")


def walk_menus(s, shoot, touch=False, quality=None, arrival=False, walk=True):
    """Walks from the main menu through the inventory and the briefing into the first mission,
    calling shoot(SCREEN) at "main_menu", "inventory", "briefing" and "mission". With `touch`
    (a game played with --touch: the mouse is one finger) the player walks in by the movement
    stick instead of the W key. With `quality` (0 low to 2 high) the settings menu sets the
    graphics quality first. With `arrival`, "mission_arrival" is shot before the walk, from
    where the player starts. Without `walk` the mission is shot where the player starts, so
    that the picture does not depend on how far the player got in the time given."""
    s.wait_for("PlayButton")
    if quality is not None:
        s.click("SettingsButton")
        s.click(QUALITY_BUTTONS[quality])
        s.click("CloseSettingsButton", wait=1.0)
        s.wait_for("PlayButton")
    time.sleep(0.5)
    shoot("main_menu")
    s.click("PlayButton")
    s.click("GunTile5")
    shoot("inventory")
    s.click("InventoryPlayButton")
    s.click("MissionModeButton")
    s.click("ModePlayButton")
    s.click("Chapter1Button")
    s.click("ChapterPlayButton")
    s.click("Level1Button")
    s.wait_for("MissionPlayButton")
    time.sleep(0.5)
    shoot("briefing")
    s.click("MissionPlayButton")
    s.wait_for("PauseButton", timeout=60)
    time.sleep(1)
    if arrival:
        shoot("mission_arrival")
    if not walk:
        pass
    elif touch:
        (x, y), _ = s.wait_for("StickBase")
        s.xdo("mousemove", str(x), str(y), "mousedown", "1")
        s.xdo("mousemove", str(x), str(y - s.height // 6))
        time.sleep(1.2)
        s.xdo("mouseup", "1")
    else:
        s.key("w", 1.2)
    time.sleep(0.5)
    shoot("mission")


DEGREES_PER_PIXEL = 0.2  # the window's mouse-look: 0.1 of "Mouse X" a pixel, 2 degrees each
CHEST = 1.35  # how high above an enemy's feet to aim


def game_state(s, brastion, record):
    """The view and the living enemies of the game in the window, which is stopped meanwhile:
    the record so far replayed headless (`print view`, `print enemies`)."""
    s.game.send_signal(signal.SIGSTOP)
    try:
        with open(record, encoding="utf-8") as f:
            lines = f.read().split("\n")[:-1]  # the last line may be half written
        last = max(i for i, line in enumerate(lines) if line.startswith("f "))
        work = os.path.dirname(record)
        partial, script = os.path.join(work, "partial.record"), os.path.join(work, "look.txt")
        with open(partial, "w", encoding="utf-8") as f:
            f.write("\n".join(lines[: last + 1]) + "\n")
        with open(script, "w", encoding="utf-8") as f:
            f.write("print view\nprint enemies\n")
        r = subprocess.run([brastion, "run", "--replay", partial, "--script", script],
                           capture_output=True, text=True)
    finally:
        s.game.send_signal(signal.SIGCONT)
    view = re.search(r"^view position=\((\S+) (\S+) (\S+)\) yaw=(\S+) pitch=(\S+)$", r.stdout, re.M)
    enemies = [(float(m[0]), float(m[1]), float(m[2]), m[3]) for m in
               re.findall(r"^enemy \S+ position=\((\S+) (\S+) (\S+)\) state=(\S+) hitPoints=\S+$",
                          r.stdout, re.M)]
    return (tuple(float(v) for v in view.groups()) if view else None), enemies


def face_the_nearest_enemy(s, brastion, record, shots=3):
    """Turns the view onto the nearest enemy, one that sees the player (attacks) first (holding
    the aim button, which turns the view with the pointer) and fires a few shots at it, so that
    the picture shows a fight. The pointer then rests inside the view, clear of the HUD's
    buttons."""
    centre = (s.width // 2, s.height // 2)
    for _ in range(3):  # a long turn takes more than one go
        view, enemies = game_state(s, brastion, record)
        if not view or not enemies:
            return False
        x, y, z, yaw, pitch = view
        ex, ey, ez, _ = min(enemies, key=lambda e: (e[3] != "attack",
                                                     math.hypot(e[0] - x, e[2] - z)))
        want_yaw = math.degrees(math.atan2(ex - x, ez - z))
        want_pitch = math.degrees(math.atan2(ey + CHEST - y, math.hypot(ex - x, ez - z)))
        turn = (want_yaw - yaw + 180) % 360 - 180
        px = max(-400, min(400, round(turn / DEGREES_PER_PIXEL)))
        py = max(-250, min(110, round((pitch - want_pitch) / DEGREES_PER_PIXEL)))
        s.xdo("mousemove", *map(str, centre))
        s.xdo("mousedown", "3")
        s.xdo("mousemove", str(centre[0] + px), str(centre[1] + py))
        time.sleep(0.4)
        # Let go of the aim before the pointer moves on (the capture moves it away).
        s.xdo("mouseup", "3")
        if abs(px) < 400:
            break
    for _ in range(shots):
        s.xdo("click", "1")
        time.sleep(0.25)
    return True


def survival(s, brastion, record, shoot):
    """From the main menu into survival; the picture once its first wave is in sight."""
    s.wait_for("PlayButton")
    s.click("PlayButton")
    s.click("InventoryPlayButton")
    s.click("SurvivalModeButton")
    s.click("ModePlayButton")
    s.wait_for("PauseButton", timeout=60)
    deadline = time.time() + 30
    while time.time() < deadline and not game_state(s, brastion, record)[1]:
        time.sleep(1)
    time.sleep(3)  # the wave comes closer
    face_the_nearest_enemy(s, brastion, record, shots=1)
    shoot("survival")


FLANK_LEVEL = 6  # the first level whose enemies work round a player who stays in cover


def flanking(s, brastion, record, shoot, seconds=45):
    """Into level FLANK_LEVEL (unlocked in the session's store); a shot calls the enemies in
    earshot, the player steps back behind the cover at the start and stays there until an
    enemy that works round to its side (state `flank`) sees it: the view turns onto that enemy.
    False when none came round in `seconds`."""
    s.wait_for("PlayButton")
    s.click("PlayButton")
    s.click("InventoryPlayButton")
    s.click("MissionModeButton")
    s.click("ModePlayButton")
    s.click(f"Chapter{(FLANK_LEVEL - 1) // 5 + 1}Button")
    s.click("ChapterPlayButton")
    s.click(f"Level{FLANK_LEVEL}Button")
    s.click("MissionPlayButton")
    s.wait_for("PauseButton", timeout=60)
    time.sleep(1)
    s.key("w", 1.2)
    s.xdo("click", "1")
    s.key("s", 1.2)  # back behind the cover the player came from
    deadline = time.time() + seconds
    flanked = False
    while time.time() < deadline and not flanked:
        flanked = any(e[3] == "flank" for e in game_state(s, brastion, record)[1])
        time.sleep(0.3)
    if not flanked:
        return False
    # The flanker comes round and attacks from the side: faced once it sees the player.
    while time.time() < deadline:
        enemies = game_state(s, brastion, record)[1]
        if any(e[3] == "attack" for e in enemies) or not any(e[3] == "flank" for e in enemies):
            break
        time.sleep(0.3)
    face_the_nearest_enemy(s, brastion, record, shots=0)
    shoot("flanking")
    return True


def main():
    parser = argparse.ArgumentParser(description="Takes the README's screenshots.")
    parser.add_argument("--brastion", default=os.path.join(ROOT, "build", "app", "brastion"),
                        help="the built game")
    parser.add_argument("out", nargs="?", default=os.path.join(ROOT, "docs", "screenshots"))
    options = parser.parse_args()
    brastion, out = options.brastion, os.path.abspath(options.out)
    os.makedirs(out, exist_ok=True)
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            sys.exit(f"screenshots: {tool} is missing (Debian: xvfb xdotool imagemagick)")
    from PIL import Image, ImageChops

    def shoot(screen):
        path = os.path.join(out, f"{screen}.png")
        taken = os.path.join(work, f"{screen}.png")
        s.capture(taken)
        # A palette of 256 colours keeps the committed pictures small.
        picture = Image.open(taken).convert("RGB").quantize(256, method=Image.MEDIANCUT,
                                                             dither=Image.NONE)
        # A picture that shows the same as the one there is left alone, so a run that changes
        # nothing visible changes no file. The menus' slowly turning 3-D backdrop shows through
        # by a few levels on a few pixels; a visible change moves far more than that.
        if os.path.exists(path):
            with Image.open(path) as old:
                same = old.size == picture.size and ImageChops.difference(
                    old.convert("RGB"), picture.convert("RGB")).point(
                        lambda v: 255 if v > UNSEEN else 0).getbbox() is None
            if same:
                print(f"screenshots: {path} unchanged")
                return
        picture.save(path, optimize=True)
        print(f"screenshots: {path}")

    work = tempfile.mkdtemp(prefix="brastion-shots-layout-")
    record = os.path.join(work, "game.record")

    def menus_then_fight(screen):
        # The mission's picture is a fight: a shot calls the enemies in earshot, and once one
        # sees the player the view turns onto it and fires.
        if screen == "mission":
            s.xdo("click", "1")
            deadline = time.time() + 20
            while time.time() < deadline and not any(
                    e[3] == "attack" for e in game_state(s, brastion, record)[1]):
                time.sleep(1)
            face_the_nearest_enemy(s, brastion, record, shots=2)
        shoot(screen)

    try:
        # --steady: no frame-rate readout, which differs from run to run.
        s = Session(brastion, layout=os.path.join(work, "layout.json"),
                    args=("--steady", "--record", record))
        try:
            walk_menus(s, menus_then_fight)
        finally:
            s.close()
        s = Session(brastion, layout=os.path.join(work, "layout.json"),
                    args=("--steady", "--record", record))
        try:
            survival(s, brastion, record, shoot)
        finally:
            s.close()
        s = Session(brastion, layout=os.path.join(work, "layout.json"),
                    args=("--steady", "--record", record),
                    store=(("UnlockedLevels", FLANK_LEVEL - 1), ("CurrentLevel", FLANK_LEVEL)))
        try:
            if not flanking(s, brastion, record, shoot):
                print("screenshots: no enemy came round the cover in time; flanking.png left as it was")
        finally:
            s.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
