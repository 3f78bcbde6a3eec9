"""Where the window opens, and goes when the desktop's scale changes: in the
middle of the work area (the screen less the panels' struts) where it fits,
and along a side where it does not, at the area's top or left, so that its
title bar, which the window draws itself, stays within reach. Small screens,
under openbox and fluxbox, a panel at the top."""

import shutil
import signal
import subprocess
import tempfile
import unittest

from Xlib import X, Xatom, display

from appprocess import launch_app, TemporaryHome, WindowManager, Xvfb
from scaleddesktop import ScaledDesktop
from waiting import wait_until

PANEL = 30


class Fluxbox:
    def __init__(self, xvfb):
        self.home = tempfile.mkdtemp(prefix="tamrin-wm-")
        self.process = subprocess.Popen(["fluxbox"], env=dict(xvfb.env(), HOME=self.home),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Its mark on the root window comes early in its start; a window it took in
        # before its style was read was seen put a title bar's height too low. The
        # work area, which its toolbar's height makes, comes after that.
        wait_until(lambda: "_NET_WORKAREA(CARDINAL)" in xvfb.run("xprop", "-root", "_NET_WORKAREA", check=False),
                   "fluxbox manages the screen", timeout=20)

    def stop(self):
        # It asks the X server for its last words on SIGTERM; the server may be the first to go.
        self.process.kill()
        self.process.wait(10)
        shutil.rmtree(self.home, ignore_errors=True)


MANAGERS = {"openbox": WindowManager, "fluxbox": Fluxbox}

# The yardstick: a GTK window of the panel's size, fixed, drawn at the desktop's scale.
GTK_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="Yardstick")
window.set_size_request(602, 428)
window.set_resizable(False)
window.show_all()
Gtk.main()
"""


class Panel:
    """A dock along the screen's top, its strut keeping windows below it, as a desktop's panel does."""

    def __init__(self, xvfb, width):
        self.connection = display.Display(xvfb.display)
        atom = self.connection.intern_atom
        root = self.connection.screen().root
        self.window = root.create_window(0, 0, width, PANEL, 0, X.CopyFromParent)
        self.window.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32, [atom("_NET_WM_WINDOW_TYPE_DOCK")])
        self.window.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, [0, 0, PANEL, 0])
        self.window.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                                    [0, 0, PANEL, 0, 0, 0, 0, 0, 0, width - 1, 0, 0])
        self.window.map()
        self.connection.sync()

        def work_area_below_the_panel():
            value = root.get_full_property(atom("_NET_WORKAREA"), Xatom.CARDINAL)
            return value is not None and list(value.value[:2]) == [0, PANEL]
        wait_until(work_area_below_the_panel, "the window manager leaves the panel out of the work area", timeout=20)

    def close(self):
        self.connection.close()


class PlacementTest(unittest.TestCase):
    def desktop(self, manager, screen, factor=None, dpi=None, panel=True):
        """A screen of that size under the window manager, a settings manager publishing the scale."""
        if shutil.which(manager) is None:
            self.skipTest(f"{manager} is not installed")
        xvfb = Xvfb(*screen)
        self.addCleanup(xvfb.stop)
        wm = MANAGERS[manager](xvfb)
        self.addCleanup(wm.stop)
        settings = ScaledDesktop(xvfb, factor, screen, dpi=dpi)
        self.addCleanup(settings.stop)
        if panel:
            self.addCleanup(Panel(xvfb, screen[0]).close)
        return xvfb, settings

    def start(self, xvfb):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, xvfb, home.path)
        return app

    def assertAt(self, app, geometry, what):
        seen = []

        def there():
            app.still_running(what)
            seen.append(app.geometry())
            return seen[-1] == geometry
        try:
            wait_until(there, f"the window is at {geometry} {what}", timeout=10, interval=0.02)
        except AssertionError as e:
            raise AssertionError(f"{e}; it is at {seen[-1]}") from None

    def test_at_start_the_window_is_whole_in_the_work_area_or_from_its_top_left(self):
        # (window manager, screen, factor, dpi, panel): (x, y, width, height)
        rows = [("openbox", (800, 600), 2, 192, True, (0, PANEL, 1204, 856)),
                ("openbox", (500, 400), None, None, True, (0, PANEL, 602, 428)),
                ("openbox", (1280, 800), 2, 192, True, (38, PANEL, 1204, 856)),    # fits across, not down
                ("openbox", (1280, 800), None, None, True, (339, PANEL + 171, 602, 428)),
                ("fluxbox", (800, 600), 2, 192, False, (0, 0, 1204, 856)),
                ("fluxbox", (500, 400), None, None, False, (0, 0, 602, 428))]
        for manager, screen, factor, dpi, panel, geometry in rows:
            with self.subTest(manager=manager, screen=screen, factor=factor):
                xvfb, _ = self.desktop(manager, screen, factor, dpi, panel)
                app = self.start(xvfb)
                self.assertAt(app, geometry, f"opened on a {screen} screen under {manager}")
                app.signal(signal.SIGTERM)
                self.assertEqual(app.wait(), 0, app.stderr)
                self.doCleanups()

    def test_after_a_change_the_window_larger_than_the_screen_keeps_to_the_work_areas_top_left(self):
        for manager in MANAGERS:
            with self.subTest(manager=manager):
                xvfb, settings = self.desktop(manager, (800, 600), 1, 96, panel=manager == "openbox")
                top = PANEL if manager == "openbox" else 0
                app = self.start(xvfb)
                self.assertAt(app, (99, top + (600 - top - 428) // 2, 602, 428), "at 1x")
                settings.change(factor=2, dpi=192)
                self.assertAt(app, (0, top, 1204, 856), "after the change to 2x")
                # Back at 1x its centre would be off to the right and below: it comes in, whole.
                settings.change(factor=1, dpi=96)
                self.assertAt(app, (800 - 602, 600 - 428, 602, 428), "back at 1x")
                app.signal(signal.SIGTERM)
                self.assertEqual(app.wait(), 0, app.stderr)
                self.doCleanups()

    def test_under_openbox_a_gtk_window_larger_than_the_screen_opens_where_the_window_does(self):
        for screen, scale in (((800, 600), 2), ((500, 400), 1)):
            with self.subTest(screen=screen, scale=scale):
                xvfb, _ = self.desktop("openbox", screen, scale, 96 * scale)
                gtk = subprocess.Popen(["/usr/bin/python3", "-c", GTK_WINDOW], env=dict(xvfb.env(), GDK_SCALE=str(scale)),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.addCleanup(gtk.wait)
                self.addCleanup(gtk.kill)
                yardstick = wait_until(lambda: xvfb.run("xdotool", "search", "--onlyvisible", "--name", "^Yardstick$",
                                                        check=False).split(), "the GTK window appears", timeout=30)[0]
                # Its frame is the window manager's: its top-left is where the title bar starts.
                wait_until(lambda: frame_top_left(xvfb, yardstick) == (0, PANEL),
                           "the GTK window's frame is at the work area's top-left", timeout=10)
                app = self.start(xvfb)
                self.assertAt(app, (0, PANEL, 602 * scale, 428 * scale), f"beside GTK on a {screen} screen")
                app.signal(signal.SIGTERM)
                self.assertEqual(app.wait(), 0, app.stderr)
                self.doCleanups()


def frame_top_left(xvfb, window):
    """Where a decorated window's frame starts: the window less the frame's extents around it."""
    connection = display.Display(xvfb.display)
    try:
        client = connection.create_resource_object("window", int(window))
        extents = client.get_full_property(connection.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        if extents is None:
            return None
        left, _, top, _ = extents.value
        at = client.translate_coords(connection.screen().root, 0, 0)
        return -at.x - left, -at.y - top
    finally:
        connection.close()


if __name__ == "__main__":
    unittest.main()
