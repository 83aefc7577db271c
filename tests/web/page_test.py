#!/usr/bin/python3
"""The game's page in headless Chromium, as a phone in landscape (915 x 412 CSS pixels, device
scale 2.6, touch): it waits for the main menu, taps through the inventory, the mode, chapter and
level selection and the briefing into the first mission, walks with the movement stick, turns
with a drag, fires, pauses, resumes and pauses again, then reloads the page and checks that the
progress the last save held is what the reloaded page found, byte for byte, and that the game
opened it. Screenshots of each step are kept in OUT_DIR.

It fails on a JavaScript error (an exception, an error on the console), a WebGL error (reported
by the browser or by the context's getError), a canvas that stays blank, or a step that does not
come. The trace the page printed is kept in OUT_DIR/trace.txt and its record (the same format as
`brastion play --record`) in OUT_DIR/page.record, for `brastion run --replay`.

    page_test.py PAGE_DIR OUT_DIR

PAGE_DIR is ./run web's build-web/. Exits 77 (skipped) when there is no Chromium or no page.
"""

import functools
import http.server
import json
import os
import shutil
import struct
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import devtools  # noqa: E402
from screenshots import held_still, shown_at, visible_items  # noqa: E402

PHONE = {"width": 915, "height": 412, "deviceScaleFactor": 2.6, "mobile": True,
         "screenOrientation": {"type": "landscapePrimary", "angle": 90}}
LAYOUT = "/tmp/layout.json"


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def png_pixels(raw):
    """Width, height and rows of RGB(A) bytes of an 8-bit, non-interlaced PNG (what Chromium's
    screenshots are)."""
    assert raw[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(raw):
        length, kind = struct.unpack(">I4s", raw[pos:pos + 8])
        body = raw[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8, "only 8-bit screenshots"
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    data = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = data[y * (stride + 1)]
        line = bytearray(data[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def colours(raw):
    """How many distinct colours a screenshot has (sampled): 1 or 2 is a blank canvas."""
    width, height, channels, rows = png_pixels(raw)
    seen = set()
    for y in range(0, height, 7):
        row = rows[y]
        for x in range(0, width, 7):
            seen.add(row[x * channels:x * channels + 3])
    return len(seen)


def webgl_error(text):
    """Chromium's words for a WebGL error ("WebGL: INVALID_ENUM: ...", "GL_INVALID_OPERATION",
    a lost context); its performance notes (a GPU stall) are not errors."""
    return ("GL_INVALID" in text or "WebGL: INVALID" in text or "CONTEXT_LOST" in text or
            "WebGL context lost" in text or "GL_OUT_OF_MEMORY" in text)


class PageRun:
    def __init__(self, browser, url, out):
        self.browser, self.url, self.out = browser, url, out
        self.faults = []
        self.trace = []
        self.shots = 0
        browser.listen(self.on_event)
        self.page = browser.page()
        for domain in ("Runtime", "Page", "Log"):
            self.page.send(f"{domain}.enable")
        self.page.send("Emulation.setDeviceMetricsOverride", PHONE)
        self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def on_event(self, e):
        method, p = e.get("method"), e.get("params", {})
        if method == "Runtime.exceptionThrown":
            d = p["exceptionDetails"]
            self.faults.append("JavaScript exception: " +
                               (d.get("exception", {}).get("description") or d.get("text", "")))
        elif method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
            if p["type"] == "log":
                self.trace.append(text)
            elif p["type"] == "error":
                self.faults.append(f"console error: {text}")
            if webgl_error(text):
                self.faults.append(f"WebGL error: {text}")
        elif method == "Log.entryAdded":
            entry = p["entry"]
            text = entry.get("text", "")
            if webgl_error(text):
                self.faults.append(f"WebGL error: {text}")
            elif entry.get("level") == "error" and entry.get("source") != "network":
                self.faults.append(f"browser error: {text}")

    def load(self, query):
        self.page.send("Page.navigate", {"url": f"{self.url}?{query}"})
        self.wait("the page to start the game", "window.brastion && window.brastion.ready", 180)

    def wait(self, what, expression, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.page.evaluate(expression):
                    return
            except devtools.DevToolsError:
                pass  # the page is still loading
            time.sleep(0.2)
        raise RuntimeError(f"waited {timeout} s for {what}")

    def layout(self):
        text = self.page.evaluate(
            f"(() => {{ try {{ return FS.readFile('{LAYOUT}', {{encoding: 'utf8'}}); }}"
            " catch (e) { return null; } })()")
        try:
            return json.loads(text) if text else None
        except ValueError:
            return None  # caught while the game rewrites it

    def find(self, name, timeout=60, after=-1):
        deadline = time.time() + timeout
        while time.time() < deadline:
            layout = self.layout()
            point = shown_at(layout, name, after)
            if point:
                return point, layout["frame"]
            time.sleep(0.2)
        raise RuntimeError(f"{name} did not show within {timeout} s")

    def names(self):
        layout = self.layout() or {"items": []}
        return [it["name"] for it in visible_items(layout)]

    def tap(self, name, wait=0.6):
        """Taps `name` once it shows and holds still (a screen may still slide in)."""
        point = held_still(self.find, name)
        self.page.touch("touchStart", [point])
        time.sleep(0.08)
        self.page.touch("touchEnd", [])
        time.sleep(wait)

    def drag(self, start, end, seconds, hold=0.0):
        steps = max(2, int(seconds / 0.05))
        self.page.touch("touchStart", [start])
        for i in range(1, steps + 1):
            t = i / steps
            self.page.touch("touchMove", [(start[0] + (end[0] - start[0]) * t,
                                           start[1] + (end[1] - start[1]) * t)])
            time.sleep(seconds / steps)
        time.sleep(hold)
        self.page.touch("touchEnd", [])

    def shoot(self, name):
        self.shots += 1
        raw = self.page.screenshot(os.path.join(self.out, f"{self.shots:02d}-{name}.png"))
        if colours(raw) <= 2:
            self.faults.append(f"{name}: the canvas is blank")
        gl = self.page.evaluate("(() => { const c = window.Module && Module.ctx;"
                                " return c ? c.getError() : -1; })()")
        if gl not in (0, None):
            self.faults.append(f"{name}: WebGL reports error {gl}")

    def wait_saved(self):
        """Until the page's last save is done and nothing is waiting to be saved."""
        self.wait("the progress to reach IndexedDB",
                  "brastion.saves > 0 && !brastion.saving && brastion.saveErrors === 0", 60)


def play(run):
    run.load("layout=" + LAYOUT + "&record")
    run.find("PlayButton", timeout=120)
    time.sleep(0.5)
    run.shoot("main_menu")
    for name in ("PlayButton", "GunTile5"):
        run.tap(name)
    run.shoot("inventory")
    for name in ("InventoryPlayButton", "MissionModeButton", "ModePlayButton", "Chapter1Button",
                 "ChapterPlayButton", "Level1Button"):
        run.tap(name)
    run.find("MissionPlayButton")
    time.sleep(0.5)
    run.shoot("briefing")
    run.tap("MissionPlayButton")
    run.find("PauseButton", timeout=120)
    time.sleep(1)
    run.shoot("mission")

    # Walk: the movement stick pushed forwards; turn: a drag on the right half; fire.
    (sx, sy), _ = run.find("StickBase")
    run.drag((sx, sy), (sx, sy - PHONE["height"] / 6), 0.3, hold=1.2)
    run.drag((PHONE["width"] * 0.7, PHONE["height"] * 0.5),
             (PHONE["width"] * 0.85, PHONE["height"] * 0.45), 0.6)
    fire = next((n for n in run.names() if "fire" in n.lower()), None)
    if not fire:
        run.faults.append(f"no fire button on the mission screen: {run.names()}")
    else:
        for _ in range(3):
            run.tap(fire, wait=0.3)
    run.shoot("walked_turned_fired")

    run.tap("PauseButton")
    run.find("ResumeButton")
    time.sleep(0.5)
    run.shoot("paused")
    run.tap("ResumeButton")
    run.find("PauseButton")
    time.sleep(0.5)
    run.shoot("resumed")
    run.tap("PauseButton")
    run.find("ResumeButton")

    # What the last save held: the page's progress folder as it reached IndexedDB.
    run.wait_saved()
    time.sleep(1.5)  # a commit of the last frames asks for one more save
    run.wait_saved()
    saved = run.page.evaluate("brastion.savedDigest")
    now = run.page.evaluate("brastion.progressDigest()")
    if not saved or not any(f["size"] > 0 for f in saved.values()):
        run.faults.append(f"nothing was saved: {saved}")
    if now != saved:
        run.faults.append(f"committed progress {now} was not saved (the last save held {saved})")
    record = run.page.evaluate("brastion.readRecord()")
    with open(os.path.join(run.out, "page.record"), "w", encoding="utf-8") as f:
        f.write(record or "")
    run.recorded_lines = len(run.trace)  # the trace of the recorded game ends here

    run.load("layout=" + LAYOUT)
    restored = run.page.evaluate("brastion.restored")
    if restored != saved:
        run.faults.append(f"the reload found {restored}, not the saved {saved}")
    if not run.page.evaluate("brastion.ownsProgress"):
        run.faults.append("the reloaded page does not own the progress")
    run.find("PlayButton", timeout=120)
    time.sleep(0.5)
    run.shoot("main_menu_after_reload")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    chromium = devtools.find_chromium()
    if not chromium:
        print("page_test: no Chromium (apt-get install chromium, or set BRASTION_CHROMIUM); skipped")
        sys.exit(77)
    for f in ("index.html", "brastion.js", "brastion.wasm", "brastion.data"):
        if not os.path.exists(os.path.join(folder, f)):
            print(f"page_test: {folder}/{f} is missing (./run web builds it); skipped")
            sys.exit(77)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    server = serve(folder)
    browser = devtools.Browser(chromium)
    run = None
    try:
        run = PageRun(browser, f"http://127.0.0.1:{server.server_address[1]}/index.html", out)
        play(run)
    except Exception as e:  # noqa: BLE001  (a step that did not come is one of the faults)
        if run is None:
            raise
        run.faults.append(f"the walk stopped: {e}")
        try:
            run.shoot("stopped")
        except Exception:  # noqa: BLE001
            pass
    finally:
        if run:
            # The recorded game's trace, and the reloaded page's.
            cut = getattr(run, "recorded_lines", len(run.trace))
            for name, lines in (("trace.txt", run.trace[:cut]),
                                ("trace-after-reload.txt", run.trace[cut:])):
                with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                    f.write("".join(line + "\n" for line in lines))
        browser.close()
        server.shutdown()
    if run.faults:
        for fault in run.faults:
            print(f"page_test: {fault}")
        sys.exit(1)
    print(f"page_test: menu to mission by touch, paused, resumed, progress kept over a reload "
          f"(screenshots in {out})")


if __name__ == "__main__":
    main()
