#!/usr/bin/python3
"""A game played in the window under Xvfb and recorded, then replayed headless twice on fresh
data folders: the replays' traces are the window's own, line for line, and the store ends the same.

    record_replay.py BRASTION WORK_DIR

Exits 77 (skipped) when Xvfb or xdotool is missing.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))


def fail(message):
    sys.exit(f"record_replay: {message}")


def start_display():
    """Xvfb on a display number it picks itself."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return xvfb, ":" + number


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=240, **kw)


def store_of(brastion, data, work):
    script = os.path.join(work, "print_store.txt")
    with open(script, "w") as f:
        f.write("print store\n")
    r = run([brastion, "run", "--data", data, "--script", script])
    if r.returncode != 0:
        fail(f"print store on {data}: {r.stderr}")
    return r.stdout


def main():
    brastion, work = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"record_replay: {tool} is missing; skipped")
            sys.exit(77)
    from screenshots import find_centre

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    record = os.path.join(work, "game.record")
    played = os.path.join(work, "played")
    xvfb, display = start_display()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    try:
        with open(os.path.join(work, "window.trace"), "w") as out:
            game = subprocess.Popen([brastion, "play", "--data", played, "--seed", "7",
                                     "--record", record], env=env, stdout=out,
                                    stderr=subprocess.DEVNULL)

            def xdo(*args):
                subprocess.run(["xdotool", *args], env=env, check=True)

            def click(template, name, wait=1.0):
                x, y = find_centre(template, name)
                xdo("mousemove", str(x), str(y), "click", "1")
                time.sleep(wait)

            def hold(key, seconds):
                xdo("keydown", key)
                time.sleep(seconds)
                xdo("keyup", key)

            time.sleep(3)
            # Menus into the first mission, then walking, turning, firing, aiming and a pause.
            click("MainMenu", "PlayButton")
            click("Inventory", "InventoryPlayButton")
            click("ModeSelectionMenu", "MissionModeButton")
            click("ModeSelectionMenu", "ModePlayButton")
            click("ModeSelectionMenu", "Chapter1Button")
            click("ModeSelectionMenu", "ChapterPlayButton")
            click("ModeSelectionMenu", "Level1Button")
            click("ModeSelectionMenu", "MissionPlayButton", wait=5)
            hold("w", 1.0)
            xdo("mousemove", "640", "360", "mousedown", "1")
            for step in range(8):
                xdo("mousemove_relative", "--", str(15 if step < 4 else -10), "2")
                time.sleep(0.1)
            xdo("mouseup", "1")
            xdo("mousedown", "3")
            time.sleep(0.3)
            xdo("click", "1")
            xdo("mouseup", "3")
            hold("r", 0.1)
            hold("d", 0.5)
            time.sleep(1)
            hold("p", 0.1)
            time.sleep(1.5)
            # SDL turns the signal into a quit: the window closes as if by its close button.
            game.send_signal(signal.SIGINT)
            game.wait(60)
        if game.returncode != 0:
            fail(f"the window exited with {game.returncode}")
    finally:
        xvfb.terminate()
        xvfb.wait(10)

    with open(os.path.join(work, "window.trace")) as f:
        window = f.read()
    if "scene: 1 " not in window:
        fail("the window's trace shows no scene change: the clicks did not reach the game")
    end_store = store_of(brastion, played, work)
    inspect = os.path.join(work, "inspect.txt")
    with open(inspect, "w") as f:
        f.write("print scene\nprint player\nprint weapon\nprint timescale\n")
    states = []
    for n in (1, 2):
        data = os.path.join(work, f"replayed{n}")
        r = run([brastion, "run", "--replay", record, "--data", data, "--script", inspect])
        if r.returncode != 0:
            fail(f"replay {n} exited with {r.returncode}: {r.stderr}")
        with open(os.path.join(work, f"replay{n}.trace"), "w") as f:
            f.write(r.stdout)
        if not r.stdout.startswith(window):
            fail(f"replay {n}'s trace differs from the window's (diff {work}/window.trace "
                 f"{work}/replay{n}.trace)")
        states.append(r.stdout[len(window):])
        if store_of(brastion, data, work) != end_store:
            fail(f"replay {n} ends with another store than the window")
    if "weapon 1" not in states[0] or states[0] != states[1]:
        fail(f"the replays end in different states:\n{states[0]}\n{states[1]}")
    print(f"record_replay: {window.count(chr(10))} trace lines replayed twice, identical")


if __name__ == "__main__":
    main()
