"""The application as a user meets it: a process on a private Xvfb, with a
temporary HOME, found and driven through the X server."""

import atexit
import functools
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from waiting import PATIENCE, wait_until

TITLE = "Tamrin Mirovel"
SCREEN = (1280, 800)
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons", "hicolor")


def app_binary():
    return os.environ["TAMRIN_APP"]


@functools.lru_cache(maxsize=None)
def binary_for_anyone(binary):
    """A copy of the program that any user can run: the build may lie in a
    folder only its owner can enter (a clone in a directory from mktemp -d)."""
    folder = tempfile.mkdtemp(prefix="tamrin-app-")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, os.path.basename(binary))
    shutil.copy2(binary, copy)
    os.chmod(copy, 0o755)
    return copy


def app_binary_for_anyone():
    return binary_for_anyone(app_binary())


class Xvfb:
    """A private X server; -displayfd picks a free display number."""

    def __init__(self, width=SCREEN[0], height=SCREEN[1]):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.display = ":" + pipe.readline().strip()

    def env(self):
        return dict(os.environ, DISPLAY=self.display)

    def run(self, *command, check=True):
        return subprocess.run(command, env=self.env(), check=check, capture_output=True, text=True).stdout

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class WindowManager:
    """A window manager on the given X server, for what only a window manager
    enforces (a window's fixed size). None where none is installed."""

    @classmethod
    def start(cls, xvfb):
        if shutil.which("openbox") is None:
            return None
        return cls(xvfb)

    def __init__(self, xvfb):
        self.home = tempfile.mkdtemp(prefix="tamrin-wm-")
        # Seen once on a loaded machine: openbox ending at once; a second start then works.
        for attempt in range(3):
            ready = os.path.join(self.home, f"ready-{attempt}")
            self.process = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                                            env=dict(xvfb.env(), HOME=self.home),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if self._wait_until_managing(ready):
                return
        raise AssertionError(f"the window manager did not start: {self.process.communicate()[1]}")

    def _wait_until_managing(self, ready):
        # Not its mark on the root window, which it sets early in its start: a
        # window mapped between that and the end of its start was seen never
        # to be managed. It runs the start-up command once it is running.
        def managing_or_ended():
            if self.process.poll() is not None:
                return "ended"
            return os.path.exists(ready) and "managing"
        try:
            return wait_until(managing_or_ended, "the window manager manages the screen", timeout=20) == "managing"
        except AssertionError:
            self.process.kill()
            self.process.wait()
            return False

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.home, ignore_errors=True)


class OnXvfb(unittest.TestCase):
    """Tests that share one private X server per test class."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()


class OnADesktop(unittest.TestCase):
    """Tests that share one private X server with a window manager per test
    class, for what only a window manager does; skipped where none is installed.
    SCREEN_SIZE may give the screen another size."""

    SCREEN_SIZE = SCREEN

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb(*cls.SCREEN_SIZE)
        cls.wm = WindowManager.start(cls.xvfb)

    @classmethod
    def tearDownClass(cls):
        if cls.wm:
            cls.wm.stop()
        cls.xvfb.stop()

    def setUp(self):
        if self.wm is None:
            self.skipTest("no window manager installed (openbox)")


class App:
    """One run of the application on the given X server."""

    def __init__(self, xvfb, home, args=(), env=None, user=None, wrapper=()):
        """user: (uid, gid) to run as another user than the test's own;
        wrapper: a command that runs the application (Valgrind)."""
        self.xvfb = xvfb
        self.home = home
        environment = dict(xvfb.env(), HOME=home)
        # Nothing of the desktop this runs on: neither its runtime folder nor its session bus.
        environment.pop("XDG_RUNTIME_DIR", None)
        environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
        environment.update(env or {})
        identity = dict(user=user[0], group=user[1], extra_groups=[]) if user else {}
        binary = app_binary_for_anyone() if user else app_binary()
        self.process = subprocess.Popen([*wrapper, binary, *args], env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **identity)
        self.window = None

    def windows(self):
        out = self.xvfb.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$", check=False)
        return out.split()

    def still_running(self, what):
        """Fails the wait for what at once when the application has ended."""
        if self.process.poll() is not None:
            # What it said as it ended; a process of its own left holding the pipe (Wine's) leaves that unsaid.
            try:
                self.stdout, self.stderr = self.process.communicate(timeout=5)
            except subprocess.TimeoutExpired:
                self.stderr = ""
            raise AssertionError(f"the application ended before {what}: {self.process.returncode}\n{self.stderr[-2000:]}")

    def wait_for_window(self, timeout=PATIENCE):
        """Waits for the window to be mapped and painted; returns its id."""
        def mapped():
            self.still_running("its window appeared")
            return self.windows()
        started = time.monotonic()
        self.window = wait_until(mapped, "the window appears", timeout)[0]
        self.wait_for_first_paint(timeout - (time.monotonic() - started))
        return self.window

    def wait_for_first_paint(self, timeout):
        # The window is mapped before it is painted; until then Xvfb shows it
        # all black, which no part of the painted window is.
        from Xlib import X, display

        screen = display.Display(self.xvfb.display)
        try:
            root = screen.screen().root
            window = screen.create_resource_object("window", int(self.window))

            last = [None]

            def painted_and_settled():
                # Painted, and the same at the next look: a paint may come in pieces.
                self.still_running("it painted")
                # Read off the screen, so that a part outside it cannot fail the read.
                size = window.get_geometry()
                at = root.translate_coords(window, 0, 0)
                left, top = max(0, at.x), max(0, at.y)
                right = min(at.x + size.width, screen.screen().width_in_pixels)
                bottom = min(at.y + size.height, screen.screen().height_in_pixels)
                pixels = root.get_image(left, top, max(1, right - left), max(1, bottom - top), X.ZPixmap,
                                        0xFFFFFFFF).data
                settled = pixels == last[0] and pixels.strip(b"\0") != b""
                last[0] = pixels
                return settled
            wait_until(painted_and_settled, "the window is painted", max(timeout, 1), interval=0.1)
        finally:
            screen.close()

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        info = self.xvfb.run("xwininfo", "-id", self.window)
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def click(self, x, y):
        """A click at a point of the window, as a user makes it."""
        left, top, _, _ = self.geometry()
        self.xvfb.run("xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "1")

    def click_close_button(self):
        # The framework draws its own title bar; its close button is the rightmost one.
        _, _, width, _ = self.geometry()
        self.click(width - 18, 13)

    def press_alt_f4(self):
        self.press_keys("alt+F4")

    def press_keys(self, *keys):
        """Keys pressed one after the other, as xdotool names them ("ctrl+q", "Tab")."""
        # Without a window manager the keyboard focus follows the pointer.
        left, top, width, height = self.geometry()
        x, y = left + width // 2, top + 60
        # xdotool's --sync waits some 15 s for a motion when the pointer is already there.
        if f"X={x}\nY={y}\n" in self.xvfb.run("xdotool", "getmouselocation", "--shell"):
            self.xvfb.run("xdotool", "key", *keys)
        else:
            self.xvfb.run("xdotool", "mousemove", "--sync", str(x), str(y), "key", *keys)

    def screenshot(self, path):
        self.xvfb.run("import", "-window", self.window, path)
        return path

    def signal(self, number):
        self.process.send_signal(number)

    def wait(self, timeout=20):
        """The exit code, once the process has ended."""
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("the application did not end")
        self.stdout, self.stderr = self.process.communicate()
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def launch_app(add_cleanup, xvfb, home, **kwargs):
    """The application started on xvfb in home (App's arguments), once its
    window is mapped and painted; add_cleanup (a test's addCleanup) disposes of it."""
    app = App(xvfb, home, **kwargs)
    add_cleanup(dispose_app, app)
    app.wait_for_window()
    return app


def quit_app(test, app, by=None):
    """Quits as a user does, by the window's close button, or by the signal
    given, and checks that the run ended well."""
    if by is None:
        app.click_close_button()
    else:
        app.signal(by)
    test.assertEqual(app.wait(), 0, app.stderr)


def dispose_app(app):
    """Ends the run if it still runs, and lets go of its pipes."""
    app.kill()
    for pipe in (app.process.stdout, app.process.stderr):
        pipe.close()


def window_icon(xvfb, window):
    """The pictures in a window's _NET_WM_ICON, in order, each (width, height, ARGB words)."""
    from Xlib import Xatom, display

    connection = display.Display(xvfb.display)
    try:
        value = connection.create_resource_object("window", int(window)).get_full_property(
            connection.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
        words = list(value.value) if value else []
    finally:
        connection.close()
    pictures = []
    while len(words) >= 2:
        width, height = words[:2]
        pictures.append((width, height, words[2:2 + width * height]))
        words = words[2 + width * height:]
    return pictures


def icon_artwork(sizes=(16, 22, 24, 32, 48, 64, 128, 256)):
    """The project's icon pictures as _NET_WM_ICON holds them: ARGB, not premultiplied."""
    from PIL import Image

    pictures = []
    for size in sizes:
        image = Image.open(os.path.join(ICONS, f"{size}x{size}", "apps", "tamrin-mirovel.png")).convert("RGBA")
        pictures.append((size, size, [a << 24 | r << 16 | g << 8 | b for r, g, b, a in image.getdata()]))
    return pictures


class TemporaryHome:
    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tamrin-home-")

    @property
    def settings_file(self):
        return os.path.join(self.path, "Vantrel", "VantrelTamrin.settings")

    def write_settings(self, text):
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        with open(self.settings_file, "w", encoding="utf-8") as f:
            f.write(text)

    def read_settings(self):
        """The file's text exactly, line ends included."""
        with open(self.settings_file, encoding="utf-8", newline="") as f:
            return f.read()

    def give_to(self, user):
        """Hands the whole home to (uid, gid), as a home of that user."""
        for folder, subfolders, files in os.walk(self.path):
            for name in [folder, *(os.path.join(folder, n) for n in subfolders + files)]:
                os.chown(name, *user)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def other_user():
    """(uid, gid) of an unprivileged user the tests may run the application as,
    or None where the test itself cannot switch users (it is not root)."""
    if os.geteuid() != 0:
        return None
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        return None
    return nobody.pw_uid, nobody.pw_gid


def file_state(path):
    """What shows whether a file was rewritten: its bytes, its inode and its modification time."""
    info = os.stat(path)
    with open(path, "rb") as f:
        return f.read(), info.st_ino, info.st_mtime_ns


def age_file(path, days=3):
    """Dates a file back, so that a rewrite within the same second still shows in its time."""
    past = time.time() - days * 86400
    os.utime(path, (past, past))


def settings_xml(**values):
    """A settings file in the store's own form, entries in the order given.
    The framework ends its lines with CR LF."""
    rows = "".join(f'  <VALUE name="{k}" val="{v}"/>\r\n' for k, v in values.items())
    return f'<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<PROPERTIES>\r\n{rows}</PROPERTIES>\r\n'
