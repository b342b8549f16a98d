"""Drives the real program as a person does, for the end-to-end scenarios.

The program is found through its accessibility tree (AT-SPI), pressed and typed into with real
input events (XTest) at the positions the tree gives, and judged by the pixels of the screen:
an element counts as shown only once the screen's pixels show it.

A scenario runs inside run.py's desktop:

    from kavorind_e2e import Service, Program, scenario

    with scenario() as s:
        service = s.service()
        app = s.program(service)
        app.press(app.find("MASUK", role="push button"))
        app.expect_drawn(app.find("Beranda"), within=2)
"""

import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import pyatspi
from PIL import Image, ImageChops
from Xlib import X, XK, display
from Xlib.ext import xtest

BUILD = os.environ.get("KAVORIND_E2E_BUILD", "")
OUT = os.environ.get("KAVORIND_E2E_OUT", tempfile.gettempdir())
SOURCE = os.environ.get("KAVORIND_E2E_SOURCE", "")
WINDOW_TITLE = "KAVOrind - Koleksi Peraturan Indonesia"

# How long the tree may take to show something that a step has made (the program under the
# sanitizers on a loaded machine is slow); the screen deadlines are the scenarios' own.
TREE_TIMEOUT = 20.0


class ScenarioFailed(AssertionError):
    pass


def log(text):
    print(f"e2e {time.strftime('%H:%M:%S')} {text}", flush=True)


# ---- colours ----

def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb[:3]
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    hi, lo = max(la, lb), min(la, lb)
    return (hi + 0.05) / (lo + 0.05)


def changed_pixels(a, b):
    """How many pixels of two pictures of one size differ."""
    difference = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L")
    return sum(count for value, count in enumerate(difference.histogram()) if value > 8)


def ink(image):
    """The background of a picture of one element (its most frequent colour), the colour that
    stands out from it most, and the contrast between the two."""
    colours = image.convert("RGB").getcolors(image.width * image.height)
    background = max(colours)[1]
    best = background
    best_ratio = 1.0
    for _, colour in colours:
        ratio = contrast(colour, background)
        if ratio > best_ratio:
            best, best_ratio = colour, ratio
    return background, best, best_ratio


# ---- the screen and input ----

class Desktop:
    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.shift = self.display.keysym_to_keycode(XK.XK_Shift_L)

    def grab(self, rect=None):
        geometry = self.root.get_geometry()
        x, y, w, h = rect or (0, 0, geometry.width, geometry.height)
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(geometry.width, x + w), min(geometry.height, y + h)
        if x1 <= x0 or y1 <= y0:
            return Image.new("RGB", (1, 1))
        raw = self.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (x1 - x0, y1 - y0), raw.data, "raw", "BGRX")

    def move(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=int(x), y=int(y))
        self.display.sync()

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.05)
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()
        time.sleep(0.03)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def key(self, name, shift=False):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ScenarioFailed(f"no key {name!r} on this keyboard")
        self._stroke(code, shift)

    def type(self, text):
        for ch in text:
            keysym = XK.string_to_keysym(ch) or ord(ch)
            named = {" ": "space", "@": "at", ".": "period", "-": "minus", "_": "underscore",
                     "/": "slash", ":": "colon", ",": "comma", "!": "exclam", "?": "question"}
            if ch in named:
                keysym = XK.string_to_keysym(named[ch])
            code = self.display.keysym_to_keycode(keysym)
            if not code:
                raise ScenarioFailed(f"cannot type {ch!r}")
            self._stroke(code, self.display.keycode_to_keysym(code, 0) != keysym)
            time.sleep(0.01)

    def _stroke(self, code, shift):
        if shift:
            xtest.fake_input(self.display, X.KeyPress, self.shift)
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        if shift:
            xtest.fake_input(self.display, X.KeyRelease, self.shift)
        self.display.sync()


# ---- the local service ----

class Service:
    """The local service (kavorind-service --control) with the sample catalogue and the demo
    account (demo / demo1234), with its fulfilled regulation request when demo_request;
    scripted and asked through its standard input."""

    def __init__(self, out, fixtures=None, demo_request=True):
        fixtures = fixtures or [os.path.join(SOURCE, "tests/service/fixtures"),
                                os.path.join(SOURCE, "tests/fixtures/regulations")]
        command = [os.path.join(BUILD, "kavorind-service"), "--port", "0", "--control"]
        for folder in fixtures:
            command += ["--fixtures", folder]
        if demo_request:
            command.append("--demo-account")
        self.errors = open(os.path.join(out, "service.log"), "w")
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.errors, text=True)
        self.base_url = None
        for line in self.process.stdout:
            if line.startswith("kavorind-service: listening on "):
                self.base_url = line.split()[-1]
                break
        if not self.base_url:
            raise ScenarioFailed("the local service did not start")
        if not demo_request:
            self.command(op="createAccount", user="demo", email="demo@kavorind.local",
                         password="demo1234", fullname="Pengguna Demo")

    def command(self, **fields):
        self.process.stdin.write(json.dumps(fields) + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if not answer.get("ok"):
            raise ScenarioFailed(f"service command {fields} failed: {answer}")
        return answer

    def script(self, method, path, status=200, body=None, json_body=None, times=0, kind=None,
               delay_ms=0):
        fields = {"op": "script", "method": method, "path": path, "status": status,
                  "times": times, "delayMs": delay_ms}
        if kind:
            fields["kind"] = kind
        if json_body is not None:
            fields["json"] = json_body
        elif body is not None:
            fields["body"] = body
        self.command(**fields)

    def requests(self, method, path):
        return self.command(op="requests", method=method, path=path)["bodies"]

    def wait_for_request(self, method, path, count=1, timeout=TREE_TIMEOUT):
        wait_until(lambda: len(self.requests(method, path)) >= count, timeout,
                   f"the service got no {method} {path}")

    def list(self, user, kind):
        return self.command(op="list", user=user, kind=kind)["items"]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.errors.close()


# ---- the program ----

def _walk(node):
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from _walk(child)


def _extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def _same(a, b):
    try:
        return (a.getRoleName(), a.name, _extents(a)) == (b.getRoleName(), b.name, _extents(b))
    except Exception:
        return False


def _inside(node, ancestor):
    """Whether node is ancestor or stands below it in the tree."""
    for _ in range(64):
        if node is None:
            return False
        if _same(node, ancestor):
            return True
        try:
            node = node.parent
        except Exception:
            return False
    return False


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


class Element:
    """One node of the program's accessibility tree."""

    def __init__(self, node):
        self.node = node

    @property
    def name(self):
        return self.node.name

    @property
    def role(self):
        return self.node.getRoleName()

    @property
    def rect(self):
        return _extents(self.node)

    @property
    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2

    def state(self, state):
        try:
            return self.node.getState().contains(state)
        except Exception:
            return False

    @property
    def enabled(self):
        return self.state(pyatspi.STATE_ENABLED)

    @property
    def focused(self):
        return self.state(pyatspi.STATE_FOCUSED)

    @property
    def showing(self):
        return _showing(self.node)

    def text(self):
        try:
            t = self.node.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return self.name

    def __repr__(self):
        try:
            return f"<{self.role} {self.name!r} at {self.rect}>"
        except Exception:
            return "<gone>"


class Program:
    """The real program (the build's kavorind), started with its folders in a folder of the
    scenario's, pointed at the local service."""

    def __init__(self, desktop, out, service=None, args=(), home=None, env=None, name="kavorind"):
        self.desktop = desktop
        self.home = home or tempfile.mkdtemp(prefix="kavorind-e2e-home-")
        environment = dict(os.environ)
        environment.update({
            "KAVORIND_DATA_DIR": os.path.join(self.home, "data"),
            "KAVORIND_DOCUMENTS_DIR": os.path.join(self.home, "documents"),
            "KAVORIND_API_BASE_URL": service.base_url if service else "http://127.0.0.1:9/api",
            # The sanitizers' leak check cannot match the GL driver's allocations.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
            # The scene graph names its render loop in the program's output.
            "QSG_INFO": "1",
            # The software rasteriser on one thread (and the program on two processors, below):
            # a frame takes as long as on the slowest machine the program meets, so that a frame
            # request held back or dropped shows as a screen that does not follow.
            "LP_NUM_THREADS": "1",
        })
        environment.update(env or {})
        os.makedirs(environment["KAVORIND_DATA_DIR"], exist_ok=True)
        os.makedirs(environment["KAVORIND_DOCUMENTS_DIR"], exist_ok=True)
        self.environment = environment
        self.output_path = os.path.join(out, f"{name}.log")
        self.output = open(self.output_path, "a")
        self.process = subprocess.Popen(["taskset", "-c", "0,1", os.path.join(BUILD, "kavorind"), *args],
                                        env=environment, stdout=self.output,
                                        stderr=subprocess.STDOUT)
        self._app = None
        self._window_rect = None

    # -- the tree --

    def application(self):
        if self._app is not None:
            try:
                if self._app.get_process_id() == self.process.pid:
                    return self._app
            except Exception:
                pass
        self._app = None
        desk = pyatspi.Registry.getDesktop(0)
        for i in range(desk.childCount):
            try:
                app = desk.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    self._app = app
                    return app
            except Exception:
                continue
        return None

    def elements(self, showing=True):
        app = self.application()
        if app is None:
            return []
        return [Element(n) for n in _walk(app) if not showing or _showing(n)]

    def _match(self, name, role, contains):
        def match(e):
            try:
                if role is not None and e.role != role:
                    return False
                if name is not None and e.name != name:
                    return False
                if contains is not None and contains not in e.name:
                    return False
                return True
            except Exception:
                return False
        return match

    def in_row_of(self, element, name, role="push button"):
        """The one showing element of that name whose middle stands level with element's (the
        action of a list row)."""
        y = element.centre[1]
        found = [e for e in self.find_all(name, role) if abs(e.centre[1] - y) < 40]
        if len(found) != 1:
            raise ScenarioFailed(f"{len(found)} {role} {name!r} beside {element}")
        return found[0]

    def find_all(self, name=None, role=None, contains=None):
        return [e for e in self.elements() if self._match(name, role, contains)(e)]

    def find(self, name=None, role=None, contains=None, timeout=TREE_TIMEOUT):
        """The first showing element of that name (or containing that text) and role; waits for
        it to appear in the tree."""
        deadline = time.monotonic() + timeout
        while True:
            self.check_running()
            found = self.find_all(name, role, contains)
            if found:
                return found[0]
            if time.monotonic() > deadline:
                raise ScenarioFailed(
                    f"no showing {role or 'element'} {name or contains!r} in the tree")
            time.sleep(0.1)

    def wait_gone(self, name=None, role=None, contains=None, timeout=TREE_TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.find_all(name, role, contains):
            if time.monotonic() > deadline:
                raise ScenarioFailed(f"{role or 'element'} {name or contains!r} stays showing")
            time.sleep(0.1)

    def window(self, timeout=60):
        return self.find(WINDOW_TITLE, role="frame", timeout=timeout)

    def check_running(self):
        if self.process.poll() is not None:
            raise ScenarioFailed(f"the program ended with {self.process.returncode}")

    def render_loop(self):
        with open(self.output_path) as f:
            for line in f:
                if "render loop" in line:
                    return line.split(": ", 1)[-1].strip()
        return "unknown"

    # -- input --

    def settle(self, element, timeout=TREE_TIMEOUT):
        """Waits until the element stands still (a page or a dialog moving in)."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            rect = element.rect
            if rect == last and rect[2] > 0 and rect[3] > 0:
                return rect
            if time.monotonic() > deadline:
                raise ScenarioFailed(f"{element} does not stand still")
            last = rect
            time.sleep(0.15)

    def element_at(self, x, y):
        """The deepest element at a point of the screen, as the tree's hit test finds it (what a
        press there reaches: a message or dialog over an element covers it)."""
        node = self.window().node
        while True:
            try:
                child = node.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS)
            except Exception:
                child = None
            if child is None or _same(child, node):
                return Element(node)
            node = child

    def wait_uncovered(self, element, timeout=TREE_TIMEOUT):
        """Waits until a press at the element's middle reaches it (or an element inside it)."""
        deadline = time.monotonic() + timeout
        while True:
            x, y = element.centre
            hit = self.element_at(x, y)
            if _inside(hit.node, element.node):
                return
            if time.monotonic() > deadline:
                raise ScenarioFailed(f"{element} stays covered by {hit}")
            time.sleep(0.1)

    def press(self, element):
        self.settle(element)
        self.wait_uncovered(element)
        x, y = element.centre
        self.desktop.click(x, y)

    def press_repeatedly(self, element, times, interval=0.15):
        """Presses the element times times, interval seconds apart, where it stood at the first
        press (a user who presses again because nothing seemed to happen)."""
        self.settle(element)
        x, y = element.centre
        for i in range(times):
            if i:
                time.sleep(interval)
            self.desktop.click(x, y)

    def sign_in(self, user="demo", password="demo1234"):
        """Signs in from the home screen through the sign-in form, and waits for the home screen
        to show again."""
        self.press(self.find("Masuk", role="push button"))
        self.type_into(self.find("Username / Email", role="text"), user)
        self.type_into(self.find(role="password text"), password)
        self.key("Return")
        self.find("Akun", role="push button")
        self.wait_gone("Login Kavorind")

    def download(self, title):
        """Downloads the catalogue's entry of that title from the empty library, and goes back
        to the library."""
        self.press(self.find("Buka Pustaka Regulasi", role="push button"))
        row = self.find(title)
        self.press(self.in_row_of(row, "Unduh"))
        self.find("Sudah Terpasang Offline", role="push button")
        self.press(self.find("Kembali", role="push button"))

    def type_into(self, element, text):
        self.press(element)
        deadline = time.monotonic() + TREE_TIMEOUT
        while not element.focused:
            if time.monotonic() > deadline:
                raise ScenarioFailed(f"{element} takes no focus")
            time.sleep(0.05)
        self.desktop.type(text)

    def key(self, name, shift=False, times=1, interval=0.04):
        for i in range(times):
            if i:
                time.sleep(interval)
            self.desktop.key(name, shift)

    # -- the screen --

    def grab(self, element=None):
        return self.desktop.grab(element.rect if element else None)

    def expect_drawn(self, element, before=None, within=2.0, min_contrast=None, what=None):
        """Waits until the screen shows the element: its region differs from the same region of
        the picture before (a whole-screen grab from before the step) in more than a text
        cursor's worth of pixels, and holds ink that stands out from its background (min_contrast,
        when given). Returns the seconds it took."""
        start = time.monotonic()
        what = what or repr(element)
        last = (False, 1.0, "not yet looked at")
        while True:
            rect = self.on_screen(element.rect)
            if rect is None:
                last = (False, 1.0, "outside the window")
            else:
                x, y, w, h = rect
                now = self.desktop.grab(rect)
                fresh = before is None or changed_pixels(
                    now, before.crop((x, y, x + w, y + h))) >= max(60, w * h // 50)
                ratio = ink(now)[2]
                if fresh and ratio >= (min_contrast or 1.3):
                    return time.monotonic() - start
                last = (fresh, ratio, "inside the window")
            if time.monotonic() - start > within:
                self.save("not-drawn")
                raise ScenarioFailed(
                    f"the screen does not show {what} within {within:.1f} s "
                    f"({last[2]}, changed: {last[0]}, contrast {last[1]:.2f})")
            time.sleep(0.05)

    def on_screen(self, rect):
        """The part of rect inside the window, or None when less than half of it is there (the
        element is off the screen or still coming in)."""
        if self._window_rect is None:
            self._window_rect = self.window().rect
        x, y, w, h = rect
        wx, wy, ww, wh = self._window_rect
        x0, y0 = max(x, wx), max(y, wy)
        x1, y1 = min(x + w, wx + ww), min(y + h, wy + wh)
        if x1 <= x0 or y1 <= y0 or (x1 - x0) * (y1 - y0) * 2 < w * h:
            return None
        return (x0, y0, x1 - x0, y1 - y0)

    def contrast_failures(self, within=None):
        """The showing texts and controls (of the element within, else of the whole window) whose
        ink does not stand out from their background as they need: 4.5:1 for text, 3:1 for large
        text (a line 28 px high or more: 24 px type) and for icons (a button or image without a
        text of its own). Elements covered by another (a dialog over the page), disabled or mostly
        outside the window are passed over. Returns (element, measured, needed) triples."""
        root = within.node if within else self.window().node
        failures = []
        for node in _walk(root):
            e = Element(node)
            try:
                role = e.role
                if role not in ("label", "push button", "check box", "radio button", "link",
                                "combo box", "list item", "icon", "image"):
                    continue
                if not e.showing or not e.state(pyatspi.STATE_ENABLED):
                    continue
                rect = self.on_screen(e.rect)
                if rect is None or rect[2] < 4 or rect[3] < 4:
                    continue
                x, y = e.centre
                if not _inside(self.element_at(x, y).node, node):
                    continue
                texts = [c for c in _walk(node) if c is not node and _showing(c)
                         and c.getRoleName() == "label"]
                if role != "label" and texts:
                    continue  # its texts are measured themselves
                icon = role != "label"
                needed = 3.0 if icon or rect[3] >= 28 else 4.5
                measured = ink(self.desktop.grab(rect))[2]
                if measured < needed:
                    failures.append((e, measured, needed))
            except Exception:
                continue
        return failures

    def expect_readable(self, what, within=None):
        """Every text and control on the screen (or in within) stands out enough."""
        failures = self.contrast_failures(within)
        if failures:
            self.save("low-contrast")
            lines = "; ".join(f"{e.role} {e.name!r} {m:.2f} < {n}" for e, m, n in failures)
            raise ScenarioFailed(f"{what}: too little contrast: {lines}")

    def save(self, label):
        path = os.path.join(OUT, f"{int(time.monotonic() * 1000) % 10000000:07d}-{label}.png")
        self.desktop.grab().save(path)
        return path

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.output.close()


def expect(condition, message):
    if not condition:
        raise ScenarioFailed(message)


def wait_until(condition, timeout, message):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise ScenarioFailed(message)
        time.sleep(0.1)


# ---- one scenario ----

class Scenario:
    def __init__(self):
        self.desktop = Desktop()
        self.services = []
        self.programs = []
        self.homes = []

    def service(self, **options):
        s = Service(OUT, **options)
        self.services.append(s)
        return s

    def program(self, service=None, **options):
        p = Program(self.desktop, OUT, service, **options)
        self.programs.append(p)
        return p

    def close(self):
        for p in self.programs:
            p.stop()
        for s in self.services:
            s.stop()


@contextlib.contextmanager
def scenario():
    s = Scenario()
    name = os.path.basename(sys.argv[0])
    started = time.monotonic()
    try:
        yield s
    except BaseException as error:
        try:
            path = os.path.join(OUT, "failure.png")
            s.desktop.grab().save(path)
            log(f"{name}: FAILED ({error}); the screen is in {path}")
        except Exception:
            pass
        for p in s.programs:
            log(f"{name}: the program's render loop: {p.render_loop()}")
        traceback.print_exc()
        s.close()
        sys.exit(1)
    loops = {p.render_loop() for p in s.programs}
    log(f"{name}: passed in {time.monotonic() - started:.1f} s "
        f"(render loop: {', '.join(sorted(loops)) or 'none'})")
    s.close()
