"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe: the browser reads
commands on its descriptor 3 and writes answers and events on 4, each message JSON ended by a NUL.
No web socket, no other package."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


def find_chromium(setting=None):
    """Chromium from the setting (BRASTION_CHROMIUM), else on the PATH; None when there is none."""
    for candidate in (setting, os.environ.get("BRASTION_CHROMIUM"), "chromium", "chromium-browser"):
        if not candidate:
            continue
        found = shutil.which(candidate)
        if found:
            return found
    return None


class DevToolsError(RuntimeError):
    pass


class Browser:
    """Headless Chromium with a fresh profile; `page()` attaches to its first tab."""

    def __init__(self, executable, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="brastion-chromium-")
        flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--no-default-browser-check", "--mute-audio",
                 # WebGL 2 on the software renderer, there being no GPU.
                 "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 f"--user-data-dir={self.profile}", "--remote-debugging-pipe"]
        # The sandbox cannot start as root; anyone else keeps it.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def descriptors():
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.process = subprocess.Popen([executable, *flags, *extra_flags, "about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, preexec_fn=descriptors,
                                        # Python's own descriptors are not inherited; the
                                        # two set up above are.
                                        close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next = 0
        self._lock = threading.Lock()
        self._answers = {}
        self._answered = threading.Condition(self._lock)
        self.events = []
        self._listeners = []
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._answered.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._answers[message["id"]] = message
                        self._answered.notify_all()
                        continue
                    self.events.append(message)
                    listeners = list(self._listeners)
                for listener in listeners:
                    listener(message)

    def listen(self, callback):
        with self._lock:
            self._listeners.append(callback)

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next += 1
            ident = self._next
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        with self._lock:
            while ident not in self._answers:
                if self._closed:
                    raise DevToolsError(f"the browser closed during {method}")
                left = deadline - time.time()
                if left <= 0:
                    raise DevToolsError(f"{method}: no answer within {timeout} s")
                self._answered.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise DevToolsError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def page(self):
        targets = self.send("Target.getTargets")["targetInfos"]
        tab = next(t for t in targets if t["type"] == "page")
        session = self.send("Target.attachToTarget",
                            {"targetId": tab["targetId"], "flatten": True})["sessionId"]
        return Page(self, session)

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except DevToolsError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression (awaited when it is a promise)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise DevToolsError(f"{expression[:60]}...: {text}")
        return result["result"].get("value")

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y), ...] in CSS pixels."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                            for i, (x, y) in enumerate(points)]})

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        raw = base64.b64decode(data)
        with open(path, "wb") as f:
            f.write(raw)
        return raw
