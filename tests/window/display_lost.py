#!/usr/bin/python3
"""The display server goes away in the middle of a mission: the game ends by itself, without a
crash or a memory fault (its sanitizer build stops at any), and the progress it made opens
undamaged at the next start.

    display_lost.py BRASTION WORK_DIR

Walks into the first mission in the window under Xvfb (tools/screenshots.py walks the menus),
kills the display, then reads the store back with `brastion run`. Exits 77 (skipped) when Xvfb or
xdotool is missing; 1 saying what went wrong.
"""

import os
import signal
import subprocess
import sys

from harness import begin

# What the C library or a sanitizer prints when memory is corrupted.
FAULTS = ("AddressSanitizer", "runtime error:", "corrupted", "double free", "free():", "malloc():")


def main():
    brastion, work = begin("display_lost")
    from screenshots import Session, walk_menus

    log = os.path.join(work, "game.log")
    s = Session(brastion, os.path.join(work, "layout.json"), log=log)
    data = s.data
    try:
        walk_menus(s, lambda screen: None)
        s.xvfb.kill()
        s.xvfb.wait()
        try:
            code = s.game.wait(30)
        except subprocess.TimeoutExpired:
            sys.exit("display_lost: the game still runs 30 s after its display went away")
        s.log.close()
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        faults = [line for line in text.splitlines() if any(f in line for f in FAULTS)]
        if code < 0 or faults:
            how = f"died of {signal.Signals(-code).name}" if code < 0 else f"exited {code}"
            sys.exit(f"display_lost: the game {how} when its display went away:\n" +
                     "\n".join(faults[:20] or text.splitlines()[-20:]))
        # The walk bought nothing: the main menu's first-launch cash is there, undamaged.
        out = subprocess.run([brastion, "run", "--data", data], input="print store TotalCash\n",
                             capture_output=True, text=True, timeout=60)
        if "store TotalCash = 3000" not in out.stdout or "damaged" in out.stdout:
            sys.exit("display_lost: the store after the lost display reads:\n" + out.stdout +
                     out.stderr)
    finally:
        s.close()
    print("display_lost: the game ended cleanly and its store opens undamaged")


if __name__ == "__main__":
    main()
