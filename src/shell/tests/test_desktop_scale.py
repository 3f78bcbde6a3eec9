"""The window on a desktop at any scale, with a window manager: the panel
times the scale the desktop publishes (the Xft.dpi resource, XSETTINGS
Xft/DPI, the whole factor), followed at once when it changes while the window
is open, the window's centre kept and the whole window on the screen."""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops

from appprocess import app_binary, launch_app, OnADesktop, TemporaryHome
from panelactions import BACKGROUND
from scaleddesktop import ScaledDesktop
from waiting import wait_until

SCREEN = (2560, 1600)
ROOT = __file__.rsplit("/src/", 1)[0]


def centre(geometry):
    x, y, width, height = geometry
    return x + width / 2, y + height / 2


class ScaleChangesTest(OnADesktop):
    SCREEN_SIZE = SCREEN

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # KDE's way: the X resources' Xft.dpi, with an XSETTINGS manager that publishes no scale yet.
        cls.desktop = ScaledDesktop(cls.xvfb, None, SCREEN)
        cls.desktop.set_resources("Xft.antialias:\t1\nXft.dpi:\t120\n")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        super().tearDownClass()

    def assertFixedAt(self, app, width, height):
        self.assertEqual(app.geometry()[2:], (width, height))
        hints = self.xvfb.run("xprop", "-id", app.window, "WM_NORMAL_HINTS")
        self.assertIn(f"program specified minimum size: {width} by {height}", hints)
        self.assertIn(f"program specified maximum size: {width} by {height}", hints)

    def change(self, app, size, **settings):
        """The desktop's scale changed in its settings; the window's geometry once it has its new size."""
        before = app.geometry()
        changed = time.monotonic()
        self.desktop.change(**settings)
        wait_until(lambda: app.geometry()[2:] == size, f"the window is {size} after {settings}, from {before}",
                   timeout=10, interval=0.02)
        print(f"\n{settings}: {size[0]} x {size[1]} after {time.monotonic() - changed:.3f} s", file=sys.stderr)
        time.sleep(0.3)  # the window manager's last word on where it goes
        return before, app.geometry()

    def move(self, app, x, y):
        self.xvfb.run("xdotool", "windowmove", app.window, str(x), str(y))
        wait_until(lambda: app.geometry()[:2] == (x, y), f"the window moved to ({x}, {y})", timeout=10)

    def assertCentreKept(self, before, after):
        # To the pixel: an odd size has its centre between two.
        for axis in (0, 1):
            self.assertLessEqual(abs(centre(after)[axis] - centre(before)[axis]), 1, f"from {before} to {after}")

    def assertWholeOnTheScreen(self, geometry):
        x, y, width, height = geometry
        self.assertTrue(x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1], geometry)

    def assertLogoPixelForPixel(self, app):
        """At 1.5x the logo is its 1x picture drawn at its own size, on whole pixels, not blurred across two."""
        logo = Image.open(f"{ROOT}/resources/vantrelLogo.png").convert("RGBA")
        over = Image.alpha_composite(Image.new("RGBA", logo.size, BACKGROUND + (255,)), logo).convert("RGB")
        # Its last row shares its pixels with the device list's top.
        over = over.crop((0, 0, logo.width, logo.height - 1))
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            image = Image.open(app.screenshot(shot.name)).convert("RGB")
        # The panel's corner is at (1, 27) x 1.5, the logo's at (68, 12) x 1.5 in it: (103.5, 58.5).
        off = {}
        for x, y in [(103, 58), (104, 58), (103, 59), (104, 59)]:
            difference = ImageChops.difference(image.crop((x, y, x + over.width, y + over.height)), over)
            most = ImageChops.lighter(ImageChops.lighter(*difference.split()[:2]), difference.split()[2])
            off[(x, y)] = sum(most.point(lambda v: 255 if v > 2 else 0).histogram()[255:])
        self.assertEqual(sorted(off.values())[0], 0, f"pixels that differ from the picture, by where it starts: {off}")

    def test_the_window_follows_the_desktops_scale_at_once_keeping_its_centre_and_whole_on_the_screen(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, self.xvfb, home.path)

        # 120 DPI from the resources: 1.25x, 602 x 428 times 1.25 as the framework rounds it.
        self.assertFixedAt(app, 752, 535)
        # Away from the screen's edges, wherever the window manager put it.
        self.move(app, 600, 400)

        # XSETTINGS' Xft/DPI comes before the resource: 144 is 1.5x.
        before, after = self.change(app, (903, 642), factor=1, dpi=144)
        self.assertFixedAt(app, 903, 642)
        self.assertCentreKept(before, after)
        self.assertLogoPixelForPixel(app)

        # GNOME's 2x: the factor 2 and 192 DPI, which is 2x, not 4x.
        before, after = self.change(app, (1204, 856), factor=2, dpi=192)
        self.assertFixedAt(app, 1204, 856)
        self.assertCentreKept(before, after)
        self.assertWholeOnTheScreen(after)

        # Near the screen's corner at 1.25x, the window grows to 2x: it comes in to stay whole.
        self.change(app, (752, 535), factor=1, dpi=120)
        self.move(app, 1750, 1000)
        _, after = self.change(app, (1204, 856), factor=2, dpi=192)
        self.assertEqual(after, (SCREEN[0] - 1204, SCREEN[1] - 856, 1204, 856))

        # The desktop's settings daemon restarts, publishing 1.5x: the window follows the new one.
        before = app.geometry()
        self.desktop.stop()
        type(self).desktop = ScaledDesktop(self.xvfb, 1, SCREEN, dpi=144)
        wait_until(lambda: app.geometry()[2:] == (903, 642), "the window follows a new settings manager", timeout=10)
        time.sleep(0.3)  # the window manager's last word on where it goes
        self.assertCentreKept(before, app.geometry())

        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)


class SizeLog:
    """The sizes a window is given, from the X server's own word of each (ConfigureNotify):
    what a look now and then at its geometry would miss."""

    def __init__(self, xvfb, window):
        from Xlib import X, display
        self.connection = display.Display(xvfb.display)
        self.window = self.connection.create_resource_object("window", int(window))
        self.window.change_attributes(event_mask=X.StructureNotifyMask)
        self.connection.sync()
        self.sizes = []

    def read(self):
        from Xlib import X
        while self.connection.pending_events():
            event = self.connection.next_event()
            if event.type == X.ConfigureNotify and event.window == self.window:
                size = (event.width, event.height)
                if not self.sizes or self.sizes[-1] != size:
                    self.sizes.append(size)
        return self.sizes

    def close(self):
        self.connection.close()


class OneOwnerOfTheScaleTest(OnADesktop):
    """The scale table of the README, and only it, whatever the settings manager
    publishes: at start and live, values no desktop publishes passed over."""
    SCREEN_SIZE = SCREEN

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desktop = ScaledDesktop(cls.xvfb, None, SCREEN)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        super().tearDownClass()

    def start(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, self.xvfb, home.path)
        return app

    def assertSize(self, app, size, what):
        wait_until(lambda: app.still_running(what) or app.geometry()[2:] == size, f"the window is {size} {what}",
                   timeout=10, interval=0.02)
        hints = self.xvfb.run("xprop", "-id", app.window, "WM_NORMAL_HINTS")
        self.assertIn(f"program specified maximum size: {size[0]} by {size[1]}", hints)

    def test_at_start_the_window_is_the_tables_size_whatever_the_factor(self):
        # (factor, dpi): the window
        rows = [((32767, None), (602, 428)),
                ((1000, 120), (752, 535)),
                ((9, 144), (903, 642)),
                ((3, 288), (1806, 1284))]
        for (factor, dpi), size in rows:
            with self.subTest(factor=factor, dpi=dpi):
                self.desktop.change(factor=factor, dpi=dpi)
                app = self.start()
                try:
                    self.assertSize(app, size, f"started at factor {factor}, {dpi} DPI")
                    app.signal(signal.SIGTERM)
                    self.assertEqual(app.wait(), 0, app.stderr)
                finally:
                    # Before the next row starts: a second window of the same user would be no window of its own.
                    app.kill()

    def test_live_the_window_is_the_tables_size_after_every_change(self):
        self.desktop.change(factor=1, dpi=96)
        app = self.start()
        self.assertSize(app, (602, 428), "at 1x")
        # Each change moves the window to another row of the table, so each is seen to land.
        steps = [((3, 288), (1806, 1284)),
                 ((1, 96), (602, 428)),        # 1x after 3x, as at start
                 ((2, 192), (1204, 856)),
                 ((None, 144), (903, 642)),    # the factor dropped for 1.5x, as at start
                 ((32767, None), (602, 428)),  # a factor no desktop publishes: 1x, and no crash
                 ((1000, 120), (752, 535)),
                 ((9, 144), (903, 642)),
                 ((None, -1 / 1024), (602, 428))]  # Xft/DPI -1, the default
        for (factor, dpi), size in steps:
            changed = time.monotonic()
            self.desktop.change(factor=factor, dpi=dpi)
            self.assertSize(app, size, f"after factor {factor}, {dpi} DPI")
            print(f"\n{factor}, {dpi}: {size[0]} x {size[1]} after {time.monotonic() - changed:.3f} s", file=sys.stderr)
        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)

    def test_the_framework_starts_no_program_to_read_the_desktops_settings(self):
        # Its dark-mode detector ran gsettings at start where no manager publishes a theme, and its
        # reading of the scale dconf and gsettings at each change without a factor.
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        self.desktop.change(factor=None, dpi=None)
        home = TemporaryHome()
        self.addCleanup(home.remove)
        trace = tempfile.NamedTemporaryFile(suffix=".strace")
        self.addCleanup(trace.close)
        # A sanitized build's leak check cannot run under ptrace.
        leaks_unchecked = {"ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))}
        app = launch_app(self.addCleanup, self.xvfb, home.path, env=leaks_unchecked,
                         wrapper=("strace", "-f", "-qq", "-e", "trace=execve", "-o", trace.name))
        self.assertSize(app, (602, 428), "at 1x")
        self.desktop.change(factor=None, dpi=144)
        self.assertSize(app, (903, 642), "at 1.5x")
        self.desktop.change(factor=1, dpi=120)
        self.assertSize(app, (752, 535), "at 1.25x")
        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)
        with open(trace.name) as log:
            started = [line.split('"')[1] for line in log if "execve(" in line and "resumed>" not in line]
        self.assertEqual(started, [app_binary()], "the programs started")

    def test_a_manager_that_exits_leaves_the_last_scale_until_another_says_otherwise(self):
        self.addCleanup(lambda: type(self).desktop.set_resources(None))
        self.desktop.change(factor=2, dpi=192)
        app = self.start()
        self.assertSize(app, (1204, 856), "at 2x")
        log = SizeLog(self.xvfb, app.window)
        self.addCleanup(log.close)

        # The manager exits; the resources then ask for 1.5x: the last manager's 2x stays.
        self.desktop.stop()
        self.xvfb.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t144\n")
        # The settings daemon back, publishing 2x again, then 1.25x: the window's only change is the last.
        type(self).desktop = ScaledDesktop(self.xvfb, 2, SCREEN, dpi=192)
        self.desktop.change(factor=None, dpi=120)
        wait_until(lambda: app.still_running("1.25x") or (752, 535) in log.read(), "the window follows the new manager",
                   timeout=10, interval=0.02)
        self.assertEqual(log.read(), [(752, 535)], "the sizes the window went through")
        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
