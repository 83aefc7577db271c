#!/usr/bin/python3
"""Runs the render benchmark and keeps its figures: a table in docs/render-figures.md and a plot
beside it, docs/render-figures.svg (README links them).

    /usr/bin/python3 tools/render_figures.py --bench build/bench/render_bench
        [--baseline OTHER_RENDER_BENCH [--baseline-assets ITS_ASSETS]]
        [--start EARLIER_RENDER_BENCH] [--rounds N] [--out docs/render-figures.md]

Each round runs the benchmark with two rasteriser threads of Mesa's software renderer
(LP_NUM_THREADS=2, a weak phone's budget) and with all of them; with --baseline, another build's
render benchmark (an earlier renderer) runs in turn with it, A B A B, so that both meet the
same load; with --baseline-assets (the baseline's own assets folder) this build draws that
build's level 20 for the side-by-side table, so both draw the same place. With --start, an
earlier build of this renderer (on its own assets) runs every benchmark in turn as well, and the
whole frames are compared with it. A figure is the median over the rounds. The load average is
written with them, before and after each round: on a shared machine it says how far the figures
can be trusted.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))


def run(bench, threads, rounds_filter, assets=None):
    env = dict(os.environ)
    if assets:
        env["BRASTION_ASSETS"] = assets
    if threads:
        env["LP_NUM_THREADS"] = str(threads)
    else:
        env.pop("LP_NUM_THREADS", None)
    command = [bench, "--benchmark_format=json", "--benchmark_min_time=0.5",
               f"--benchmark_filter={rounds_filter}"]
    if not env.get("DISPLAY") and shutil.which("xvfb-run"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", *command]
    out = subprocess.run(command, env=env, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"render_figures: {bench} failed:\n{out.stderr[-2000:]}")
    return json.loads(out.stdout)["benchmarks"]


def median_rows(runs):
    """{name: {"label", "ms", counters...}} with each figure the median over the runs."""
    by_name = {}
    for benchmarks in runs:
        for b in benchmarks:
            if b.get("error_occurred"):
                continue
            by_name.setdefault(b["name"], []).append(b)
    rows = {}
    for name, seen in by_name.items():
        row = {"label": seen[0].get("label", ""), "ms": statistics.median(b["real_time"] for b in seen)}
        for key in ("fps", "update_ms", "scene_ms", "ui_ms", "swap_ms", "draw_calls", "shapes",
                    "scene_drawn", "ui_kept", "ui_triangles", "ui_cover"):
            if key in seen[0]:
                row[key] = statistics.median(b[key] for b in seen)
        rows[name] = row
    return rows


def short(name):
    return name.replace("/real_time", "").replace("BM_", "")


def svg(cases, path):
    """Bars of frames per second for each case: this build (and the baseline), by threads."""
    bar, gap, height = 16, 14, 260
    width = max(900, 100 + sum(bar * len(values) + gap for _, *values in cases))
    top = max([60] + [v for c in cases for v in c[1:] if v]) * 1.1
    x = 60
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height + 120}" '
             'font-family="sans-serif" font-size="11">',
             f'<text x="10" y="16" font-size="13">Frames per second (higher is better); '
             f'lines: the goals of 60 and 30</text>']
    for goal in (60, 30):
        y = 30 + height - goal / top * height
        parts.append(f'<line x1="50" x2="{width - 10}" y1="{y:.1f}" y2="{y:.1f}" '
                     f'stroke="#c33" stroke-dasharray="4 3"/><text x="20" y="{y + 4:.1f}">{goal}</text>')
    colours = ["#3a6ea5", "#9cc3e6", "#888", "#ccc"]
    for label, *values in cases:
        for i, v in enumerate(values):
            if v is None:
                continue
            h = v / top * height
            parts.append(f'<rect x="{x + i * bar}" y="{30 + height - h:.1f}" width="{bar - 2}" '
                         f'height="{h:.1f}" fill="{colours[i]}"/>')
        parts.append(f'<text transform="translate({x + bar},{height + 40}) rotate(40)">{label}</text>')
        x += bar * len(values) + gap
    legend = ["this build, 2 threads", "this build, all threads", "baseline, 2 threads",
              "baseline, all threads"]
    for i, name in enumerate(legend):
        parts.append(f'<rect x="{60 + i * 200}" y="{height + 100}" width="10" height="10" '
                     f'fill="{colours[i]}"/><text x="{75 + i * 200}" y="{height + 109}">{name}</text>')
    parts.append("</svg>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(parts) + "\n")


def main():
    args = sys.argv[1:]

    def option(name, default=None):
        if name in args:
            i = args.index(name)
            value = args[i + 1]
            del args[i:i + 2]
            return value
        return default

    bench = option("--bench", os.path.join(ROOT, "build", "bench", "render_bench"))
    baseline = option("--baseline")
    baseline_assets = option("--baseline-assets")
    start = option("--start")
    rounds = int(option("--rounds", "3"))
    out = option("--out", os.path.join(ROOT, "docs", "render-figures.md"))
    load_before = os.getloadavg()
    new = {2: [], 0: []}
    old = {2: [], 0: []}
    same = {2: [], 0: []}  # this build on the baseline's assets
    earlier = {2: [], 0: []}  # the --start build
    loads = []
    for _ in range(rounds):
        round_load = os.getloadavg()[0]
        for threads in (2, 0):
            new[threads].append(run(bench, threads, "."))
            if start:
                earlier[threads].append(run(start, threads, "."))
            if baseline:
                old[threads].append(run(baseline, threads, "BM_HeaviestLevelFrame", baseline_assets))
                if baseline_assets:
                    same[threads].append(run(bench, threads, "BM_HeaviestLevelFrame",
                                             baseline_assets))
        loads.append((round_load, os.getloadavg()[0]))
    load_after = os.getloadavg()
    new_rows = {t: median_rows(r) for t, r in new.items()}
    start_rows = {t: median_rows(r) for t, r in earlier.items()} if start else None
    old_rows = {t: median_rows(r) for t, r in old.items()} if baseline else None
    # The side-by-side table compares like with like: this build on the baseline's level 20 when
    # it was given, else on its own.
    side_rows = {t: median_rows(r) for t, r in same.items()} if baseline_assets else new_rows

    lines = ["# Render benchmark figures", "",
             f"Written by `./run bench` (tools/render_figures.py) on {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
             f"{os.cpu_count()} processors, load average {load_before[0]:.1f} before and "
             f"{load_after[0]:.1f} after; medians of {rounds} rounds. "
             "2 threads: `LP_NUM_THREADS=2` (Mesa's software renderer with two rasteriser threads); "
             "all: every processor.",
             "Load average at the start and end of each round: " +
             ", ".join(f"{a:.1f} to {b:.1f}" for a, b in loads) + ".", "",
             "![frames per second](render-figures.svg)", ""]
    if baseline:
        where = ("both on the baseline's level 20" if baseline_assets else
                 "each on its own build's level 20")
        lines += ["## The 3D view of level 20 with an explosion, 1280 x 720, against the baseline", "",
                  f"Baseline: {os.path.relpath(baseline, ROOT) if baseline.startswith(ROOT) else baseline}; {where}.", "",
                  "| quality | this build, 2 threads | baseline, 2 threads | this build, all | baseline, all | draw calls |",
                  "| --- | --- | --- | --- | --- | --- |"]
        for name, row in side_rows[2].items():
            if not name.startswith("BM_HeaviestLevelFrame"):
                continue
            o2, oa = old_rows[2].get(name), old_rows[0].get(name)
            na = side_rows[0].get(name)
            cell = lambda r: f"{r['ms']:.1f} ms ({r['fps']:.1f} fps)" if r else "-"
            lines.append(f"| {row['label']} | {cell(row)} | {cell(o2)} | {cell(na)} | {cell(oa)} | "
                         f"{row.get('draw_calls', 0):.0f} |")
        lines.append("")
    if start:
        lines += [f"Start: {os.path.relpath(start, ROOT) if start.startswith(ROOT) else start}, "
                  "an earlier build of this renderer, each on its own assets; its frames per "
                  "second stand beside this build's below.", ""]
    lines += ["## Whole frames: level 20 with an explosion, and every full-screen menu", "",
              "| frame | threads | ms | fps | start fps | update | 3-D | UI | swap | draw calls | shapes | 3-D drawn | UI kept | UI triangles | UI cover |",
              "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"]
    cases = []

    def start_fps(threads, name, label):
        """The start build's figure for the same frame: by name, or for a menu by its label
        (an earlier build may have numbered its menu benchmarks otherwise)."""
        rows = start_rows[threads] if start else {}
        r = rows.get(name) or next((r for n, r in rows.items()
                                    if n.startswith("BM_MenuFrame")
                                    and r["label"] == label.split(", drawn anew")[0]
                                    and name.startswith("BM_MenuFrame")), None)
        return f"{r['fps']:.1f}" if r else "-"

    for name, row in new_rows[2].items():
        if name.startswith("BM_HeaviestLevelFrame"):
            label = f"3-D {row['label']}"
            for threads, key in ((2, 2), ("all", 0)):
                r = new_rows[key].get(name)
                if r:
                    lines.append(f"| {label} | {threads} | {r['ms']:.1f} | {r['fps']:.1f} | "
                                 f"{start_fps(key, name, row['label'])} | | {r['ms']:.2f} | | | "
                                 f"{r['draw_calls']:.0f} | | yes | | | |")
        else:
            label = row["label"] if name.startswith("BM_MenuFrame") else f"frame {row['label']}"
            for threads, key in ((2, 2), ("all", 0)):
                r = new_rows[key].get(name)
                if not r:
                    continue
                ui = (f"{r.get('ui_kept', 0):.2f} | {r.get('ui_triangles', 0):.0f} | "
                      f"{r.get('ui_cover', 0):.2f}")
                lines.append(f"| {label} | {threads} | {r['ms']:.1f} | {r['fps']:.1f} | "
                             f"{start_fps(key, name, r['label'])} | "
                             f"{r['update_ms']:.2f} | {r['scene_ms']:.2f} | {r['ui_ms']:.2f} | "
                             f"{r['swap_ms']:.2f} | {r['draw_calls']:.0f} | {r['shapes']:.0f} | "
                             f"{'yes' if r['scene_drawn'] else 'no'} | {ui} |")
        values = [row["fps"], new_rows[0].get(name, {}).get("fps")]
        if name.startswith("BM_HeaviestLevelFrame"):
            values = [side_rows[t].get(name, {}).get("fps") for t in (2, 0)]
        if baseline:
            values += [old_rows[2].get(name, {}).get("fps"), old_rows[0].get(name, {}).get("fps")]
        cases.append((label, *values))
    lines += ["", "Update is the game's frame at zero length (the explosion stays in view); 3-D "
              "and UI each wait for the GPU to finish their part. UI kept: the share of frames "
              "a full-screen menu was shown from the picture kept of it (a menu standing still); "
              "the rows \"drawn anew\" draw its UI every frame, as when it changes. UI triangles "
              "and UI cover: what the UI drew, and the pixels its triangles cover in screens "
              "(its overdraw).", ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    svg(cases, os.path.splitext(out)[0] + ".svg")
    print(f"render_figures: {out}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
