"""What the window tests share: their start, skipped without the programs they drive."""

import os
import shutil
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The window driver (tools/screenshots.py) walks the menus for every window test.
sys.path.insert(0, os.path.join(ROOT, "tools"))


def skip_without(test, programs=("Xvfb", "xdotool")):
    """Exits 77 (ctest's skipped), saying so, when one of the programs is not installed."""
    for program in programs:
        if not shutil.which(program):
            print(f"{test}: {program} is missing; skipped")
            sys.exit(77)


def begin(test):
    """The command line `BRASTION WORK_DIR` of a test that plays in the window, with WORK_DIR
    made empty; skipped without Xvfb or xdotool."""
    brastion, work = sys.argv[1], sys.argv[2]
    skip_without(test)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return brastion, work
