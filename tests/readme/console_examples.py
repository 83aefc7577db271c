#!/usr/bin/python3
"""Runs README's console examples as a reader would: each block marked `<!-- console example -->`
is a whole script, run with `brastion run` on a fresh data folder, in the order README shows
them. Each must end with exit 0, nothing on standard error and no `note:` (a command that
found nothing to act on); a `print` line whose comment is a line of its output (the comment
starts with the word the output starts with and has no <placeholder>) must print that line.

    console_examples.py BRASTION README WORK
"""
import os
import re
import shutil
import subprocess
import sys

MARK = "<!-- console example -->"
# The first word of each print's output.
OUTPUT_WORD = {"scene": "scene", "tag": "tag", "player": "player", "text": "text",
               "store": "store", "object": "object", "field": "field", "timescale": "timescale",
               "volume": "volume", "transform": "transform", "weapon": "weapon", "view": "view"}


def examples(readme):
    lines = open(readme, encoding="utf-8").read().split("\n")
    found = []
    for i, line in enumerate(lines):
        if line.strip() != MARK:
            continue
        if i + 1 >= len(lines) or not lines[i + 1].startswith("```"):
            sys.exit(f"README line {i + 1}: {MARK} is not followed by a code block")
        end = lines.index("```", i + 2)
        found.append((i + 2, lines[i + 2:end]))
    return found


def expected_lines(script):
    for line in script:
        m = re.match(r"print (\w+)[^#]*#\s*(.*\S)\s*$", line)
        if not m or "<" in m.group(2):
            continue
        word = OUTPUT_WORD.get(m.group(1))
        if word and m.group(2).split()[0] == word:
            yield m.group(2)


def main():
    brastion, readme, work = (os.path.abspath(a) for a in sys.argv[1:4])
    blocks = examples(readme)
    if not blocks:
        sys.exit("README has no console examples")
    failures = 0
    for number, (line, script) in enumerate(blocks, 1):
        folder = os.path.join(work, f"example{number}")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        with open(os.path.join(folder, "game.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(script) + "\n")
        run = subprocess.run([brastion, "run", "--data", os.path.join(folder, "data"),
                              "--script", "game.txt"], cwd=folder, capture_output=True,
                             text=True, timeout=600)
        out = run.stdout.split("\n")
        problems = []
        if run.returncode != 0:
            problems.append(f"exit {run.returncode}")
        if run.stderr:
            problems.append("standard error: " + run.stderr.strip())
        problems += [l for l in out if l.startswith("note:")]
        problems += [f"no line '{e}'" for e in expected_lines(script) if e not in out]
        status = "ok" if not problems else "FAIL"
        print(f"{status}: the example at README line {line} ({len(script)} lines)")
        for p in problems:
            print("   ", p)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
