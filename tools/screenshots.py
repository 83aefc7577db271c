#!/usr/bin/python3
"""Takes the README's screenshots from the real game, played in a window on a virtual display.

    /usr/bin/python3 tools/screenshots.py [--brastion BINARY] [OUT_DIR]

Starts Xvfb, runs `brastion play` on a fresh data folder, clicks through the menus as a player
does (xdotool) and captures the screen (ImageMagick's import; Debian's python3-pil reduces it to 256 colours) at the main menu, the inventory, a
mission briefing and in a mission. Writes main_menu.png, inventory.png, briefing.png and
mission.png to OUT_DIR (default docs/screenshots/). Button positions come from the menu
templates, so the clicks follow the layout.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))
WIDTH, HEIGHT = 1280, 720


def find_centre(template, name):
    """The screen point of the object `name` in a menu template: anchored positions add up from
    the screen's centre, y up."""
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


class Session:
    def __init__(self, brastion, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        self.data = tempfile.mkdtemp(prefix="brastion-shots-")
        self.xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        self.game = subprocess.Popen([brastion, "play", "--data", self.data], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)

    def click(self, template, name, wait=1.2):
        x, y = find_centre(template, name)
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=self.env, check=True)
        time.sleep(wait)

    def key(self, key, seconds):
        subprocess.run(["xdotool", "keydown", key], env=self.env, check=True)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", key], env=self.env, check=True)

    def shot(self, path):
        # Away from any button, so that no hover highlight shows.
        subprocess.run(["xdotool", "mousemove", str(WIDTH - 2), str(HEIGHT - 2)], env=self.env, check=True)
        time.sleep(0.4)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        # A palette of 256 colours keeps the committed pictures small. (Imported here: the window
        # test borrows find_centre without the picture library.)
        from PIL import Image

        Image.open(path).convert("RGB").quantize(256, method=Image.MEDIANCUT, dither=Image.NONE).save(
            path, optimize=True)
        print(f"screenshots: {path}")

    def close(self):
        for p in (self.game, self.xvfb):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.data, ignore_errors=True)


def main():
    args = sys.argv[1:]
    brastion = os.path.join(ROOT, "build", "app", "brastion")
    if "--brastion" in args:
        i = args.index("--brastion")
        brastion = args[i + 1]
        del args[i:i + 2]
    out = os.path.abspath(args[0] if args else os.path.join(ROOT, "docs", "screenshots"))
    os.makedirs(out, exist_ok=True)
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            sys.exit(f"screenshots: {tool} is missing (Debian: xvfb xdotool imagemagick)")
    s = Session(brastion, ":%d" % (90 + os.getpid() % 100))
    try:
        s.shot(os.path.join(out, "main_menu.png"))
        s.click("MainMenu", "PlayButton")
        s.click("Inventory", "GunTile5")
        s.shot(os.path.join(out, "inventory.png"))
        s.click("Inventory", "InventoryPlayButton")
        s.click("ModeSelectionMenu", "MissionModeButton")
        s.click("ModeSelectionMenu", "ModePlayButton")
        s.click("ModeSelectionMenu", "Chapter1Button")
        s.click("ModeSelectionMenu", "ChapterPlayButton")
        s.click("ModeSelectionMenu", "Level1Button")
        s.shot(os.path.join(out, "briefing.png"))
        s.click("ModeSelectionMenu", "MissionPlayButton", wait=6)
        s.key("w", 1.2)
        time.sleep(0.5)
        s.shot(os.path.join(out, "mission.png"))
    finally:
        s.close()


if __name__ == "__main__":
    main()
