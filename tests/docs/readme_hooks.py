#!/usr/bin/env python3
"""README's table of the platform's hooks says what the code does: every hook of
platform/hooks.h has a row, and each row names exactly the game files that fill its hook
(`plat::Hooks().<hook>.Set(...)`)."""

import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
GAME = ("state", "hud", "mission", "destructibles", "survival", "movement", "frontend")


def main():
    header = open(os.path.join(ROOT, "platform", "hooks.h"), encoding="utf-8").read()
    body = header[header.index("struct GameHooks"):]
    hooks = re.findall(r"^\s*Hook<[^;]*>\s+(\w+);", body, re.M)
    readme = open(os.path.join(ROOT, "README.md"), encoding="utf-8").read()
    rows = dict(re.findall(r"^\| `(\w+)` \| [^|]* \| ([^|]*) \|$", readme, re.M))
    filled = {h: set() for h in hooks}
    for folder in GAME:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                text = open(os.path.join(base, name), encoding="utf-8").read()
                rel = os.path.relpath(os.path.join(base, name[:-4]), ROOT)
                for h in hooks:
                    if re.search(r"\." + h + r"\.Set\(", text):
                        filled[h].add(rel)
    wrong = []
    for h in hooks:
        if h not in rows:
            wrong.append(f"{h}: no row in README's hook table")
            continue
        listed = set(re.findall(r"`([\w/]+)`", rows[h]))
        if listed != filled[h]:
            wrong.append(f"{h}: README says {sorted(listed) or 'none'}, the code "
                         f"{sorted(filled[h]) or 'none'}")
    for w in wrong:
        print("readme_hooks: " + w, file=sys.stderr)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
