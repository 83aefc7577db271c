#!/usr/bin/python3
"""Figures of the page, measured in headless Chromium as a phone in landscape (the browser test's
915 x 412, device scale 2.6, touch): the download (raw and compressed), the time from opening
the page to the main menu (served locally, and over a throttled 4G-like link), the frame rate
and memory in level 20 (the last), reached by touch from the main menu with a store in which
every level is open (made by the native game: `brastion run`, UnlockedLevels 19).

    figures.py PAGE_DIR BRASTION [SECONDS] [--record-dir DIR]

With --record-dir (the browser test's folder: build/screenshots/web), the record of the game
played there (page.record) is replayed headless by BRASTION and its trace compared line for
line with the trace the page printed (trace.txt).

Prints the figures; nothing is asserted (speed goals live in bench/).
"""

import base64
import gzip
import lzma
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import devtools  # noqa: E402
import page_test  # noqa: E402

FILES = ("index.html", "brastion.js", "brastion.wasm", "brastion.data")


def sizes(folder):
    print("download                  raw      gzip -9    xz -9")
    total = [0, 0, 0]
    for name in FILES:
        raw = open(os.path.join(folder, name), "rb").read()
        row = [len(raw), len(gzip.compress(raw, 9)), len(lzma.compress(raw, preset=9))]
        total = [a + b for a, b in zip(total, row)]
        print(f"  {name:<16} {row[0] / 1e6:8.2f} MB {row[1] / 1e6:8.2f} MB {row[2] / 1e6:8.2f} MB")
    print(f"  {'all':<16} {total[0] / 1e6:8.2f} MB {total[1] / 1e6:8.2f} MB {total[2] / 1e6:8.2f} MB")


def level20_store(brastion):
    data = tempfile.mkdtemp(prefix="brastion-figures-")
    script = os.path.join(data, "unlock.txt")
    with open(script, "w") as f:
        f.write("set store UnlockedLevels 19\nwait 0.2\n")
    subprocess.run([brastion, "run", "--script", script, "--data", os.path.join(data, "d")],
                   check=True, stdout=subprocess.DEVNULL)
    return open(os.path.join(data, "d", "progress.store"), "rb").read()


def time_to_menu(run, conditions=None):
    if conditions:
        run.page.send("Network.enable")
        run.page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        run.page.send("Network.emulateNetworkConditions", conditions)
    start = time.time()
    run.load("layout=" + page_test.LAYOUT)
    run.find("PlayButton", timeout=300)
    took = time.time() - start
    if conditions:
        run.page.send("Network.emulateNetworkConditions",
                      {"offline": False, "latency": 0, "downloadThroughput": -1,
                       "uploadThroughput": -1})
    return took


def stripped(lines):
    """Trace lines without their "[12.345] " time stamps."""
    return [line.split("] ", 1)[1] if line.startswith("[") and "] " in line else line
            for line in lines if line.strip()]


def compare_record(brastion, folder):
    record = os.path.join(folder, "page.record")
    page = stripped(open(os.path.join(folder, "trace.txt"), encoding="utf-8").read().splitlines())
    data = tempfile.mkdtemp(prefix="brastion-replay-")
    replay = subprocess.run([brastion, "run", "--replay", record, "--data", data],
                            capture_output=True, text=True)
    native = [line for line in stripped(replay.stdout.splitlines())
              if not line.startswith(("replay:", "store "))]
    same = 0
    for a, b in zip(page, native):
        if a != b:
            break
        same += 1
    print(f"record replayed natively   {len(page)} trace lines in the page, {len(native)} in the "
          f"replay; the first {same} agree")
    if same < max(len(page), len(native)):
        print(f"  first difference at line {same + 1}: page "
              f"{page[same] if same < len(page) else '(ends)'!r}, replay "
              f"{native[same] if same < len(native) else '(ends)'!r}")


def main():
    args = sys.argv[1:]
    record_dir = None
    if "--record-dir" in args:
        i = args.index("--record-dir")
        record_dir = args[i + 1]
        del args[i:i + 2]
    if len(args) < 2:
        sys.exit(__doc__)
    folder, brastion = os.path.abspath(args[0]), args[1]
    seconds = float(args[2]) if len(args) > 2 else 10
    sizes(folder)
    if record_dir:
        compare_record(brastion, record_dir)
    server = page_test.serve(folder)
    browser = devtools.Browser(devtools.find_chromium())
    out = tempfile.mkdtemp(prefix="brastion-figures-shots-")
    try:
        run = page_test.PageRun(browser, f"http://127.0.0.1:{server.server_address[1]}/index.html",
                                out)
        local = time_to_menu(run)
        # 4G as a phone often has it: 9 Mbit/s down, 70 ms round trips.
        slow = time_to_menu(run, {"offline": False, "latency": 70,
                                  "downloadThroughput": 9e6 / 8, "uploadThroughput": 3e6 / 8})
        print(f"time to the main menu      {local:.1f} s served locally, {slow:.1f} s over 9 Mbit/s "
              "with 70 ms round trips (load average "
              f"{os.getloadavg()[0]:.1f})")

        # A store with every level open, put in place of this page's and saved, then a reload.
        store = base64.b64encode(level20_store(brastion)).decode()
        run.page.evaluate(
            "new Promise((done) => { const b = Uint8Array.from(atob('" + store + "'), "
            "(c) => c.charCodeAt(0)); FS.writeFile('/progress/progress.store', b); "
            "FS.syncfs(false, () => done(true)); })")
        run.load("layout=" + page_test.LAYOUT)
        for name in ("PlayButton", "GunTile5", "InventoryPlayButton", "MissionModeButton",
                     "ModePlayButton", "Chapter4Button", "ChapterPlayButton", "Level20Button",
                     "MissionPlayButton"):
            run.tap(name)
        run.find("PauseButton", timeout=180)
        time.sleep(3)
        (sx, sy), _ = run.find("StickBase")
        run.page.touch("touchStart", [(sx, sy)])
        run.page.touch("touchMove", [(sx, sy - 60)])
        measured = run.page.evaluate(
            "new Promise((done) => { let n = 0; const t0 = performance.now();"
            " const tick = () => { n++; if (performance.now() - t0 < " + str(seconds * 1000) +
            ") requestAnimationFrame(tick); else done([n, performance.now() - t0]); };"
            " requestAnimationFrame(tick); })", timeout=seconds + 60)
        run.page.touch("touchEnd", [])
        frames, ms = measured
        memory = run.page.evaluate("({wasm: HEAP8.length, js: performance.memory ?"
                                   " performance.memory.usedJSHeapSize : 0})")
        metrics = {m["name"]: m["value"] for m in run.page.send("Performance.getMetrics")["metrics"]} \
            if run.page.send("Performance.enable") is not None else {}
        run.shoot("level20")
        print(f"level 20, walking          {frames / (ms / 1000):.1f} frames a second over "
              f"{ms / 1000:.1f} s (software WebGL, load average {os.getloadavg()[0]:.1f})")
        print(f"memory in level 20         wasm heap {memory['wasm'] / 2**20:.0f} MiB, "
              f"JavaScript heap {memory['js'] / 2**20:.1f} MiB, "
              f"DOM nodes {metrics.get('Nodes', 0):.0f}")
        print(f"screenshot                 {out}")
        if run.faults:
            print("faults seen:", *run.faults[:5], sep="\n  ")
    finally:
        browser.close()
        server.shutdown()


if __name__ == "__main__":
    main()
