#!/usr/bin/env python3
"""Plays every mission level and the survival run with the self-playing player (the console's
`autoplay`), each from a fresh data folder and with several seeds, and prints what it measured:

    tools/autoplay.py [--game build/app/brastion] [--seeds 1-20] [--levels 1-20]
                      [--survival 1,3,5,9,11] [--survival-seeds 1-20] [--jobs N]

Per level: how many seeds cleared it, and the mean time of the clearing attempt, health lost (over
all attempts) and deaths. Survival: the wave the player reached with each gun as its primary, seed
by seed and the mean, with the share of shots that hit, the mean seconds from an enemy's coming
into sight to its fall and the medikits bought and used. A level starts with the cash a player
has by then (`cash_at`), survival with the first run's 3000, and the player buys medikits with
it. Exit 1 when a level was not cleared with every seed. Each level is played with the gun a
player has bought by then (`primary_gun`); tools/level_difficulty.py is the table this tunes.

The curve is judged on the means over 20 seeds (the default): a level's mean over 5 seeds
wanders from one set of seeds to another by about 7% of its time and a fifth of its health,
as much as one level's step, so 5 seeds can put a level below the one before by chance.
"""

import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINE = re.compile(r"^autoplay (?:survival )?((?:level|weapon)=.*)")


def chapter(level):
    return (level - 1) // 5 + 1


def play(game, script, seed):
    with tempfile.TemporaryDirectory(prefix="brastion-autoplay-") as data:
        out = subprocess.run([game, "run", "--data", data, "--seed", str(seed)], input=script,
                             capture_output=True, text=True, timeout=1800)
    for line in out.stdout.splitlines():
        m = LINE.search(line)
        if m:
            return dict(kv.split("=") for kv in m.group(1).split())
    raise RuntimeError(f"no autoplay result (exit {out.returncode}) for seed {seed}:\n{script}"
                       f"{out.stdout.strip()[-600:]}\n{out.stderr.strip()[-400:]}")


# The gun a player has bought by each level with the cash the levels before it paid (3000 at
# the first run, a level's bonus at each clear): the SMG at once, the assault rifle from level 9,
# the battle rifle from level 17; the pistol as the second gun.
def primary_gun(level):
    return 3 if level < 9 else 5 if level < 17 else 7


def arm(gun):
    """The store lines of a player who bought `gun` and chose it, with the pistol second."""
    return (f"set store PlayerLock{gun - 1} 1\nset store PrimaryWeaponIndex {gun}\n"
            f"set store SecondaryWeaponIndex 1\n")


GUN_PRICES = {3: 2500, 5: 5000, 7: 7000}


def cash_at(level):
    """The cash a player has when level `level` starts: the 3000 of the first run and each
    earlier level's clear bonus (400 + 50 x (n - 1)), less the guns bought by then. The
    self-playing player spends it on medikits in the shop."""
    earned = 3000 + sum(400 + 50 * (n - 1) for n in range(1, level))
    spent = sum(GUN_PRICES[g] for g in sorted(set(map(primary_gun, range(1, level + 1)))))
    return max(0, earned - spent)


def level_script(level, seconds, attempts):
    return (arm(primary_gun(level)) + f"set store TotalCash {cash_at(level)}\n" +
            f"set Constants.selectedLevel {level}\nset Constants.chapterToLoad {chapter(level)}\n"
            f"set Constants.sceneToLoad 1\nload Chapters\nautoplay {seconds} {attempts}\n")


def survival_script(weapon, seconds):
    return arm(weapon) + f"set Constants.sceneToLoad 2\nload Survival\nautoplay {seconds}\n"


def numbers(text):
    out = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        out += list(range(int(lo), int(hi or lo) + 1))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "app", "brastion"))
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--levels", default="1-20")
    ap.add_argument("--survival", default="1,3,5,9,11",
                    help="guns (weapon numbers) to survive with")
    ap.add_argument("--survival-seeds", default="1-20",
                    help="seeds of the survival runs (a run's wave varies by a wave or two from "
                         "seed to seed: the guns' order shows over twenty or more)")
    ap.add_argument("--seconds", type=float, default=600, help="game seconds per attempt")
    ap.add_argument("--attempts", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    args = ap.parse_args()
    seeds = numbers(args.seeds)
    levels = numbers(args.levels) if args.levels else []
    guns = numbers(args.survival) if args.survival else []
    survival_seeds = numbers(args.survival_seeds)

    runs = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for level in levels:
            for seed in seeds:
                runs[("level", level, seed)] = pool.submit(
                    play, args.game, level_script(level, args.seconds, args.attempts), seed)
        for gun in guns:
            for seed in survival_seeds:
                runs[("survival", gun, seed)] = pool.submit(
                    play, args.game, survival_script(gun, 3600), seed)
        results = {k: f.result() for k, f in runs.items()}

    failed = False
    if levels:
        print("| level | cleared | time (s) | health lost | deaths | medikits bought / used |")
        print("| ---: | ---: | ---: | ---: | ---: | ---: |")
        for level in levels:
            rs = [results[("level", level, s)] for s in seeds]
            cleared = sum(r["cleared"] == "1" for r in rs)
            failed |= cleared < len(rs)
            mean = lambda key: statistics.mean(float(r[key]) for r in rs)
            print(f"| {level} | {cleared}/{len(rs)} | {mean('time'):.1f} | "
                  f"{mean('healthLost'):.0f} | {mean('deaths'):.2f} | "
                  f"{sum(int(r['bought']) for r in rs)} / {sum(int(r['medikits']) for r in rs)} |")
    if guns:
        print()
        print("| gun | waves reached (seed " + " ".join(map(str, survival_seeds)) + ") | mean wave | "
              "time (s) | hit | kill (s) | medikits bought / used |")
        print("| ---: | --- | ---: | ---: | ---: | ---: | ---: |")
        for gun in guns:
            rs = [results[("survival", gun, s)] for s in survival_seeds]
            waves = [int(r["wave"]) for r in rs]
            hit = sum(int(r["hits"]) for r in rs) / max(1, sum(int(r["shots"]) for r in rs))
            print(f"| {gun} | {' '.join(map(str, waves))} | {statistics.mean(waves):.2f} | "
                  f"{statistics.mean(float(r['time']) for r in rs):.0f} | {hit:.2f} | "
                  f"{statistics.mean(float(r['ttk']) for r in rs):.1f} | "
                  f"{sum(int(r['bought']) for r in rs)} / {sum(int(r['medikits']) for r in rs)} |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
