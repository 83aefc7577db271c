#!/usr/bin/python3
"""A short mission played in the window under Xvfb and recorded: through the menus into level 1,
a fight in which every enemy is shot dead, and the clear screen with its pay. Then two headless
replays on fresh data folders: their traces are the window's own, line for line, and the store
ends the same.

    record_replay.py BRASTION WORK_DIR

The aiming does not hang on timing. To aim, the test stops the window's process (SIGSTOP),
replays the record so far headless and reads where the view and the enemies are (`print view`,
`print enemies`), turns the view by the pixels that takes (the mouse turns 0.1 axis units a
pixel, 2 degrees a unit, while the right button aims), lets the window run again and fires
once the record shows the turn's frame. Waits count the recorded frame times, not the clock.

Exits 77 (skipped) when Xvfb or xdotool is missing.
"""

import math
import os
import re
import signal
import subprocess
import sys
import time

from harness import begin

WIDTH, HEIGHT = 1280, 720
CENTRE = (WIDTH // 2, HEIGHT // 2)
DEGREES_PER_PIXEL = 0.1 * 2  # "Mouse X" per pixel x the player's look sensitivity
CHEST = 1.35  # heights above an enemy's feet to aim at: the top of its body, below the head,
HEAD = 1.68  # and its head, over cover that takes the shots at the body
DEADLINE = 240  # seconds of the clock the game may take in all (the ctest timeout is 300)
LEVEL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "templates",
                     "Levels", "Level1.json")
SHOT_LOUDNESS = 1.6  # a shot carries this many times an enemy's hearing range


def earshot():
    """Metres within which every enemy of level 1 hears a shot, a little short of the least
    hearing among them (EnemyAI's default 30 where a level leaves it out)."""
    with open(LEVEL, encoding="utf-8") as f:
        text = f.read()
    ranges = [30.0] if '"EnemyAI"' in text and '"hearingRange"' not in text else []
    ranges += [float(v) for v in re.findall(r'"hearingRange":\s*([0-9.]+)', text)]
    return 0.9 * SHOT_LOUDNESS * min(ranges)


def fail(message):
    sys.exit(f"record_replay: {message}")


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


def complete_lines(path):
    """The whole lines of a file another process is writing."""
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return []
    return text[: text.rfind("\n") + 1].splitlines()


class Game:
    """The window being played and recorded, and what its record and trace show so far."""

    def __init__(self, brastion, work, env):
        self.brastion, self.work, self.env = brastion, work, env
        self.record = os.path.join(work, "game.record")
        self.trace = os.path.join(work, "window.trace")
        self.data = os.path.join(work, "played")
        self.started = time.monotonic()
        self.out = open(self.trace, "w")
        self.process = subprocess.Popen([brastion, "play", "--data", self.data, "--seed", "7",
                                         "--record", self.record], env=env, stdout=self.out,
                                        stderr=subprocess.DEVNULL)
        self.stopped = False
        self.right_held = False

    # What the window wrote.
    def frames(self):
        """The frame times recorded so far."""
        return [float(line.split()[1]) for line in complete_lines(self.record) if line.startswith("f ")]

    def game_time(self):
        return sum(self.frames())

    def trace_lines(self):
        return complete_lines(self.trace)

    def wait(self, what, test, timeout=30):
        limit = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                fail(f"the window closed (exit {self.process.returncode}) waiting for {what}")
            found = test()
            if found:
                return found
            if time.monotonic() > limit or time.monotonic() - self.started > DEADLINE:
                fail(f"the window showed no {what} (trace: {self.trace})")
            time.sleep(0.02)

    def wait_trace(self, text, count=1, timeout=30):
        self.wait(f"'{text}' x{count}", lambda: self.count(text) >= count, timeout)

    def wait_game(self, seconds):
        """Until the game has run `seconds` more of its own time."""
        end = self.game_time() + seconds
        self.wait(f"{seconds} s of play", lambda: self.game_time() >= end)

    def wait_frames_after(self, prefix, frames=2):
        """Until a record line starting with `prefix` is followed by `frames` frames."""
        def seen():
            lines = complete_lines(self.record)
            for i in range(len(lines) - 1, -1, -1):
                if lines[i].startswith(prefix):
                    return sum(line.startswith("f ") for line in lines[i + 1:]) >= frames
            return False
        self.wait(f"record line '{prefix}'", seen)

    # Input.
    def xdo(self, *args):
        subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env, check=True)

    def count(self, text):
        return sum(text in line for line in self.trace_lines())

    def click(self, template, name, expect, count=1):
        """Clicks a menu's button and waits for `count` more trace lines holding `expect`."""
        from screenshots import find_centre
        before = self.count(expect)
        x, y = find_centre(template, name)
        self.xdo("mousemove", x, y, "click", "1")
        self.wait_trace(expect, before + count)
        # The menus animate in game time: let the next one settle.
        self.wait_game(0.4)

    def hold(self, key, seconds):
        self.xdo("keydown", key)
        self.wait_game(seconds)
        self.xdo("keyup", key)

    # Freezing the window while the test works out where to aim.
    def stop(self):
        self.process.send_signal(signal.SIGSTOP)
        self.stopped = True

    def go_on(self):
        if self.stopped:
            self.process.send_signal(signal.SIGCONT)
            self.stopped = False

    def state(self):
        """The view and the living enemies as the stopped window has them: the record so far
        replayed headless."""
        lines = complete_lines(self.record)
        last = max(i for i, line in enumerate(lines) if line.startswith("f "))
        partial = os.path.join(self.work, "partial.record")
        with open(partial, "w") as f:
            f.write("\n".join(lines[: last + 1]) + "\n")
        script = os.path.join(self.work, "look.txt")
        with open(script, "w") as f:
            f.write("print view\nprint enemies\nprint weapon\n")
        r = run([self.brastion, "run", "--replay", partial, "--script", script])
        if r.returncode != 0:
            fail(f"a replay of the record so far failed: {r.stderr}")
        view = re.search(r"^view position=\((\S+) (\S+) (\S+)\) yaw=(\S+) pitch=(\S+)$", r.stdout, re.M)
        if not view:
            fail(f"no view in the replay:\n{r.stdout[-2000:]}")
        enemies = [(m[0], tuple(float(v) for v in m[1:4]), m[4], float(m[5])) for m in
                   re.findall(r"^enemy (\S+) position=\((\S+) (\S+) (\S+)\) state=(\S+) hitPoints=(\S+)$",
                              r.stdout, re.M)]
        reloading = "reloading=true" in r.stdout
        return tuple(float(v) for v in view.groups()), enemies, reloading

    def aim_at(self, view, target):
        """Turns the view from `view` towards the point `target`, holding the right button (which
        aims, and turns the view as the pointer moves). Returns whether it is on the target."""
        x, y, z, yaw, pitch = view
        dx, dy, dz = target[0] - x, target[1] - y, target[2] - z
        want_yaw = math.degrees(math.atan2(dx, dz))
        want_pitch = math.degrees(math.atan2(dy, math.hypot(dx, dz)))
        turn = (want_yaw - yaw + 180) % 360 - 180
        # A longer turn takes more than one go: the pointer keeps clear of the HUD's buttons
        # (the top left row, the medikit and grenade pair low on the right).
        px = max(-400, min(400, round(turn / DEGREES_PER_PIXEL)))
        # Moving the pointer up looks up.
        py = max(-250, min(110, round((pitch - want_pitch) / DEGREES_PER_PIXEL)))
        if self.right_held:
            self.xdo("mouseup", "3")
        # Back to the centre with no button held: that does not turn the view.
        self.xdo("mousemove", *CENTRE)
        self.xdo("mousedown", "3")
        self.right_held = True
        target_pointer = (CENTRE[0] + px, CENTRE[1] + py)
        self.xdo("mousemove", *target_pointer)
        self.go_on()
        self.wait_frames_after(f"m {target_pointer[0]} {target_pointer[1]} ")
        return -400 < px < 400 and -250 < py < 110

    def release_aim(self):
        if self.right_held:
            self.xdo("mouseup", "3")
            self.right_held = False

    def fire(self):
        """Clicks the fire button; whether a shot went off within a second of play (none while
        the gun reloads)."""
        shots = self.count("sound: shot_")
        self.xdo("click", "1")
        end = self.game_time() + 1.0
        self.wait("a shot", lambda: self.count("sound: shot_") > shots or self.game_time() >= end)
        return self.count("sound: shot_") > shots

    def close(self):
        self.go_on()
        # SDL turns the signal into a quit: the window closes as if by its close button.
        self.process.send_signal(signal.SIGINT)
        self.process.wait(60)
        self.out.close()


def fight(game):
    """Shoots every enemy of the level. An enemy that fights the player (shoots, takes cover
    between shots, holds or works round to the player's side) is aimed at. While none does, the player walks towards the
    nearest that has not noticed and is out of earshot, or calls those in earshot with a shot,
    and waits for those that come."""
    last_call = -10.0
    reach = earshot()
    tries = {}  # enemy -> its hit points when last shot at, shots in a row that missed it
    walked_from = None  # where the last walk towards an enemy began
    blocked_walks = 0
    for _ in range(300):
        if game.count("ENEMIES LEFT  0"):
            return
        game.stop()
        view, enemies, reloading = game.state()
        if not enemies:
            break
        x, _, z = view[:3]

        def distance(e):
            return math.hypot(e[1][0] - x, e[1][2] - z)
        # Those in the fight: shooting, behind cover between shots, holding or working round.
        attacking = sorted((e for e in enemies if e[2] in ("attack", "cover", "flank")
                            or (e[2] == "chase" and distance(e) < 25)), key=distance)
        if attacking:
            walked_from = None
        unaware = sorted((e for e in enemies if e[2] == "patrol"), key=distance)
        if attacking and not reloading:
            name, (ex, ey, ez), _, hp = attacking[0]
            shot_at, missed = tries.get(name, (None, 0))
            missed = missed + 1 if shot_at is not None and hp >= shot_at else 0
            if missed >= 6:
                # Cover takes every shot: a step aside.
                game.release_aim()
                game.go_on()
                game.hold("d", 0.5)
                tries[name] = (None, 0)
                continue
            height = CHEST if missed < 3 else HEAD
            if game.aim_at(view, (ex, ey + height, ez)) and game.fire():
                tries[name] = (hp, missed)
                # The recoil settles before the next look.
                game.wait_game(0.35)
        elif not attacking and unaware and distance(unaware[0]) > reach:
            # Out of earshot: towards it on foot; along the wall in the way when a walk made no
            # headway (a building stands between).
            target = unaware[0][1]
            game.aim_at(view, (target[0], view[1], target[2]))
            game.release_aim()
            if walked_from is not None and math.hypot(x - walked_from[0], z - walked_from[1]) < 0.5:
                side = "d" if (blocked_walks // 3) % 2 == 0 else "a"
                blocked_walks += 1
                game.hold(side, 1.2)
            game.hold("w", 0.8)
            walked_from = (x, z)
        elif not attacking and unaware and game.game_time() - last_call > 2:
            # A shot into the air calls those within earshot.
            target = unaware[0][1]
            game.aim_at(view, (target[0], view[1] + 10, target[2]))
            game.fire()
            last_call = game.game_time()
        else:
            game.go_on()
            game.wait_game(0.3)
    game.go_on()
    if not game.count("ENEMIES LEFT  0"):
        fail("the fight did not end")


def check_turn(game):
    """The mouse turns the view 0.2 degrees a pixel in the window, as `input mouse` does in the
    console: a turn of 100 pixels right and 50 up."""
    game.stop()
    before = game.state()[0]
    game.xdo("mousemove", *CENTRE)
    game.xdo("mousedown", "3")
    game.xdo("mousemove", CENTRE[0] + 100, CENTRE[1] - 50)
    game.go_on()
    game.wait_frames_after(f"m {CENTRE[0] + 100} {CENTRE[1] - 50} ")
    game.xdo("mouseup", "3")
    game.stop()
    after = game.state()[0]
    game.go_on()
    turned = ((after[3] - before[3]) % 360, after[4] - before[4])
    if abs(turned[0] - 20) > 0.05 or abs(turned[1] - 10) > 0.05:
        fail(f"100 x 50 pixels turned the view {turned[0]} x {turned[1]} degrees, not 20 x 10")


def play(game):
    game.wait_trace("open: Menus/MainMenu")
    game.wait_game(0.5)
    # Menus into the first mission.
    game.click("MainMenu", "PlayButton", "open: Menus/Inventory")
    game.click("Inventory", "InventoryPlayButton", "open: Menus/ModeSelectionMenu")
    game.click("ModeSelectionMenu", "MissionModeButton", "sound: buttonclick", 2)
    game.click("ModeSelectionMenu", "ModePlayButton", "levels unlocked")
    game.click("ModeSelectionMenu", "Chapter1Button", "sound: buttonclick", 2)
    game.click("ModeSelectionMenu", "ChapterPlayButton", "chapter Selected 1")
    game.click("ModeSelectionMenu", "Level1Button", "Current Level  1")
    game.click("ModeSelectionMenu", "MissionPlayButton", "log info: Level Created")
    game.wait_game(1.0)
    check_turn(game)
    fight(game)
    game.release_aim()
    game.wait_trace("open: Menus/LevelClearMenu", timeout=30)
    game.wait_game(1.0)


def main():
    brastion, work = begin("record_replay")
    from screenshots import start_display
    xvfb, display = start_display(WIDTH, HEIGHT)
    # A few drawing threads are enough for the software renderer; the replays follow whatever
    # frame times the window had.
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="2")
    game = None
    try:
        game = Game(brastion, work, env)
        play(game)
        game.close()
        if game.process.returncode != 0:
            fail(f"the window exited with {game.process.returncode}")
    finally:
        if game and game.process.poll() is None:
            game.go_on()
            game.process.kill()
        xvfb.terminate()
        xvfb.wait(10)

    window = "\n".join(game.trace_lines()) + "\n"
    for line in ("ENEMIES LEFT  0", "OBjective Enemies Complete", "open: Menus/LevelClearMenu"):
        if line not in window:
            fail(f"the window's trace has no '{line}'")
    end_store = store_of(brastion, game.data, work)
    # Cash paid and the next level open: against the store as the mission began, from a replay
    # that stops there.
    begun = next(line for line in game.trace_lines() if "Level Created" in line)
    script = os.path.join(work, "cash.txt")
    with open(script, "w") as f:
        f.write("print store TotalCash UnlockedLevels\n")
    r = run([brastion, "run", "--replay", game.record, "--until", begun[1:begun.index("]")],
             "--script", script])
    before = dict(re.findall(r"^store (\S+) (?:= )?(\S+)$", r.stdout, re.M))
    after = dict(re.findall(r"^store (\S+) = (\S+)$", end_store, re.M))
    if not before or int(after.get("TotalCash", 0)) <= int(before["TotalCash"]) or \
            after.get("UnlockedLevels") != "1" or before.get("UnlockedLevels") != "absent":
        fail(f"the clear did not pay or open the next level: {before} -> {after}")
    inspect = os.path.join(work, "inspect.txt")
    with open(inspect, "w") as f:
        f.write("print scene\nprint player\nprint weapon\nprint timescale\nprint enemies\n")
    states = []
    for n in (1, 2):
        data = os.path.join(work, f"replayed{n}")
        r = run([brastion, "run", "--replay", game.record, "--data", data, "--script", inspect])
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
    if "enemies none" not in states[0] or states[0] != states[1]:
        fail(f"the replays end in different states:\n{states[0]}\n{states[1]}")
    print(f"record_replay: a fight and a clear, {window.count(chr(10))} trace lines replayed twice, "
          "identical")


if __name__ == "__main__":
    main()
