#!/usr/bin/python3
"""Runs the headless benchmarks that the game's speed goals are measured by and keeps their
figures in docs/bench-figures.md (README links it): a store commit against its floor, crowds of
enemies on level 20, level loads, and the frames of survival and of the largest mission.

    /usr/bin/python3 tools/bench_figures.py [--build build] [--baseline NAME=BUILD_DIR ...]
        [--rounds N] [--instructions] [--out docs/bench-figures.md]

Each round runs every benchmark of this build and then of each baseline build (another build
folder, an earlier version of the game with its own levels), so that all of them meet the same
load; a figure is the median over the rounds. A benchmark that a build does not have shows as
"-". With --instructions the survival and mission frames are also counted in instructions of the
measured frames under valgrind (callgrind), a figure that the machine's load does not move. The
load average is written with the figures: on a shared machine it says how far the times can be
trusted.
"""

import argparse
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))

# The benchmark programs and the benchmarks of each that the table reads.
PROGRAMS = {
    "store_bench": "BM_CommitFrameWithWrites|BM_FloorWriteInPlace|BM_SqliteWalFull",
    "scale_bench": "BM_MissionCrowd/",
    "scene_load_bench": "BM_LoadLevel/",
    "survival_bench": "BM_SurvivalFrame|BM_MissionFrame",
}
CROWDS = (10, 100, 300, 1000)
LEVELS = (1, 10, 20)
FRAME = 1.0 / 60  # seconds of play in one measured frame
FRAMES = ("BM_SurvivalFrame", "BM_MissionFrame")


def run(program, pattern):
    """{benchmark name: its JSON entry} of one run of a program, or {} when it is not there."""
    if not os.path.exists(program):
        return {}
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_min_time=0.3",
                          f"--benchmark_filter={pattern}"], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"bench_figures: {program} failed:\n{out.stderr[-2000:]}")
    benchmarks = json.loads(out.stdout)["benchmarks"] if out.stdout.strip() else []
    return {b["name"].replace("/real_time", ""): b for b in benchmarks
            if not b.get("error_occurred")}


def instructions_per_frame(program, name):
    """Instructions of one measured frame of `name` under callgrind, or None."""
    if not os.path.exists(program):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "callgrind.out")
        out = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={data}",
                              "--toggle-collect=*MeasureFrames*", program,
                              f"--benchmark_filter=^{name}$", "--benchmark_min_time=0.01"],
                             capture_output=True, text=True)
        if out.returncode != 0 or not os.path.exists(data):
            return None
        tree = subprocess.run(["callgrind_annotate", "--tree=caller", data],
                              capture_output=True, text=True).stdout
    # The frames the measurement ran: the calls of RunFrame from the measuring loop (the caller
    # lines, marked "<", come before the function's own line, marked "*").
    lines = tree.splitlines()
    for i, line in enumerate(lines):
        if re.search(r"\*\s+\S*World::RunFrame\(", line):
            for caller in reversed(lines[:i]):
                if "<" not in caller:
                    break
                found = re.match(r"\s*([\d,]+) .*< .*MeasureFrames.*\((\d+)x\)", caller)
                if found:
                    return int(found.group(1).replace(",", "")) / int(found.group(2))
    return None


def medians(runs):
    """{name: {"us": median real time in microseconds, counters...}} over the runs."""
    seen = {}
    for results in runs:
        for name, b in results.items():
            seen.setdefault(name, []).append(b)
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}
    rows = {}
    for name, bs in seen.items():
        row = {"us": statistics.median(b["real_time"] * scale[b["time_unit"]] for b in bs)}
        for key in ("sim_x", "enemies"):
            if key in bs[0]:
                row[key] = statistics.median(b[key] for b in bs)
        rows[name] = row
    return rows


def load_key(name):
    """("level", N, baked) for a level load: a build without the baked variant loads the level as
    it was shipped then."""
    m = re.match(r"BM_LoadLevel/level:(\d+)(?:/baked:(\d))?$", name)
    if not m:
        return None
    return int(m.group(1)), m.group(2) != "0"


def section(lines, title, text, head, body):
    """A heading, a line saying what is measured, and the table of it."""
    lines += [f"## {title}", "", text, "",
              "| " + " | ".join(head) + " |", "| " + " | ".join("---" for _ in head) + " |"]
    lines += ["| " + " | ".join(r) + " |" for r in body]
    lines.append("")


def main():
    parser = argparse.ArgumentParser(description="Keeps the headless benchmark figures.")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--baseline", action="append", default=[], metavar="NAME=BUILD_DIR")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "bench-figures.md"))
    options = parser.parse_args()
    builds = [("this build", os.path.abspath(options.build))]
    for baseline in options.baseline:
        name, _, path = baseline.partition("=")
        if not path:
            parser.error("--baseline takes NAME=BUILD_DIR")
        builds.append((name, os.path.abspath(path)))
    rounds = options.rounds

    load_before = os.getloadavg()
    runs = {name: [] for name, _ in builds}
    for _ in range(rounds):
        for name, path in builds:
            results = {}
            for program, pattern in PROGRAMS.items():
                results.update(run(os.path.join(path, "bench", program), pattern))
            runs[name].append(results)
    rows = {name: medians(r) for name, r in runs.items()}
    counts = {}
    if options.instructions:
        # After the timed rounds, all at once: the counts do not depend on the load.
        jobs = [(name, frame, os.path.join(path, "bench", "survival_bench"))
                for name, path in builds for frame in FRAMES]
        with concurrent.futures.ThreadPoolExecutor(len(jobs)) as pool:
            for (name, frame, _), count in zip(jobs, pool.map(
                    lambda job: instructions_per_frame(job[2], job[1]), jobs)):
                counts[(name, frame)] = count
    load_after = os.getloadavg()
    names = [name for name, _ in builds]

    def cell(name, key, fmt):
        r = rows[name].get(key)
        return fmt(r) if r else "-"

    def ratio(name, key, base, scale=1):
        a, b = rows[name].get(key), rows[name].get(base)
        return f"{a['us'] / b['us'] * scale:.2f}x" if a and b else "-"

    lines = ["# Headless benchmark figures", "",
             f"Written by `./run bench` (tools/bench_figures.py) on "
             f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {os.cpu_count()} processors, "
             f"load average {load_before[0]:.1f} before and {load_after[0]:.1f} after; medians "
             f"of {rounds} rounds, the builds taking turns in each. Each build plays its own "
             "levels.", ""]
    for name, path in builds[1:]:
        lines.append(f"- {name}: `{path}`")
    if builds[1:]:
        lines.append("")

    body = []
    for frame, label in (("BM_SurvivalFrame", "survival, 30 enemies"),
                         ("BM_MissionFrame", "mission, level 20")):
        body.append([label] + [cell(n, frame, lambda r: f"{r['us']:.1f} us "
                                                       f"({1e6 * FRAME / r['us']:.0f}x)")
                               for n in names])
        if options.instructions:
            body.append([f"{label}, instructions"] +
                        [f"{counts[(n, frame)] / 1000:.0f}k" if counts.get((n, frame)) else "-"
                         for n in names])
    section(lines, "Survival and the mission frame",
            "One frame of 1/60 s: survival with its 30 enemies of wave 28 closing in on the "
            "player, and level 20 with its enemies. Real time: simulated seconds a second.",
            ["frame"] + names, body)

    body = [[f"{n} enemies, per enemy"] +
            [cell(b, f"BM_MissionCrowd/enemies:{n}", lambda r, n=n: f"{r['us'] / n:.2f} us")
             for b in names] for n in CROWDS]
    body += [[f"{n} against 10"] +
             [ratio(b, f"BM_MissionCrowd/enemies:{n}", "BM_MissionCrowd/enemies:10", 10 / n)
              for b in names] for n in CROWDS[2:]]
    section(lines, "Crowds on level 20",
            "N of level 20's own enemies set down round the player, hunting it: the cost of a "
            "frame per enemy, and against that of 10.", ["crowd"] + names, body)

    def load(name, level, baked):
        found = [r for k, r in rows[name].items() if load_key(k) == (level, baked)]
        # A build without the baked variant ships no mesh: its load builds one.
        if not found and not baked:
            found = [r for k, r in rows[name].items()
                     if load_key(k) == (level, True) and "/baked:" not in k]
        return f"{found[0]['us'] / 1000:.2f} ms" if found else "-"

    section(lines, "Level loads",
            "A level started as the selection screen does, with its first frame: with the "
            "navigation mesh as shipped (kept beside the level where the build keeps one), and "
            "with the mesh built at load.", ["load"] + names,
            [[f"level {level}, {label}"] + [load(n, level, baked) for n in names]
             for baked, label in ((True, "as shipped"), (False, "mesh built"))
             for level in LEVELS])

    store = (("BM_CommitFrameWithWrites", "commit with writes"),
             ("BM_FloorWriteInPlace", "floor: write in place"),
             ("BM_SqliteWalFull", "SQLite WAL, synchronous full"))
    section(lines, "The store",
            "A frame's commit with writes, against the floor (the same bytes written in place "
            "into space already in the file, and made durable) and SQLite in WAL mode with "
            "full synchronisation.", ["store"] + names,
            [[label] + [cell(n, key, lambda r: f"{r['us']:.1f} us") for n in names]
             for key, label in store] +
            [["commit against the floor"] +
             [ratio(n, "BM_CommitFrameWithWrites", "BM_FloorWriteInPlace") for n in names]])

    with open(options.out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"bench_figures: {options.out}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
