"""The one window, as the X server and a window manager see it: size, place,
title, icon, a size that cannot be changed, and what a window manager relies
on, beside a GTK window."""

import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
from unittest import mock

from PIL import Image
from Xlib import X, Xatom, display
from Xlib.protocol import event as xevent

from appprocess import (SCREEN, TITLE, icon_artwork, launch_app, OnADesktop, OnXvfb, quit_app, settings_xml,
                        TemporaryHome, window_icon, Xvfb)
from panelactions import BACKGROUND
from scaleddesktop import ScaledDesktop
from waiting import wait_until
from xrequests import RequestCounter

WIDTH, HEIGHT = 602, 428
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
README_SCREENSHOT = os.path.join(SOURCE, "docs", "screenshot.png")
# The panel in the window, inside the framework's border and title bar; the
# version label's box, whose text follows the project's version (the panel's
# own test reads it).
PANEL_AT = (1, 27)
VERSION_BOX = (512, 376, 47, 24)


def differing_pixels(shot, picture, scale=1):
    """How many pixels of the window's panel differ from the picture of it, the version's box left out."""
    x, y, width, height = (v * scale for v in VERSION_BOX)
    for image in (shot, picture):
        image.paste(BACKGROUND, (x, y, x + width, y + height))
    if shot.size != picture.size:
        return f"a picture {shot.size}, not {picture.size}"
    return sum(1 for a, b in zip(shot.getdata(), picture.getdata()) if a != b)


CENTRED = ((SCREEN[0] - WIDTH) // 2, (SCREEN[1] - HEIGHT) // 2)
DEFAULTS = settings_xml(VolumeMix=0, VolumeCh1=0, VolumeCh2=0, StereoMode=1)


class WindowEvents:
    """What the X server reports of a window: its property changes and configure events."""

    def __init__(self, xvfb, window):
        self.connection = display.Display(xvfb.display)
        self.window = self.connection.create_resource_object("window", int(window))
        self.window.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
        self.normal_hints = self.connection.intern_atom("WM_NORMAL_HINTS")
        self.connection.flush()

    def seen(self, matching):
        """Whether an event reported since the last look matches."""
        found = False
        while self.connection.pending_events():
            found = matching(self.connection.next_event()) or found
        return found

    def close(self):
        self.connection.close()


class WindowCase(unittest.TestCase):
    def start(self, args=()):
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        app = launch_app(self.addCleanup, self.xvfb, self.home.path, args=args)
        return app

    def assertFixedSizeHints(self, app):
        hints = self.xvfb.run("xprop", "-id", app.window, "WM_NORMAL_HINTS")
        self.assertIn(f"program specified minimum size: {WIDTH} by {HEIGHT}", hints)
        self.assertIn(f"program specified maximum size: {WIDTH} by {HEIGHT}", hints)


class WindowTest(WindowCase, OnXvfb):
    def test_one_window_602_by_428_centred_on_the_screen_titled_and_with_its_icon(self):
        app = self.start()

        self.assertEqual(len(app.windows()), 1)
        self.assertEqual(app.geometry(), (*CENTRED, WIDTH, HEIGHT))
        self.assertEqual(self.xvfb.run("xdotool", "getwindowname", app.window).strip(), TITLE)

        # As the README shows it, border and title bar included, to the pixel.
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            window = Image.open(app.screenshot(shot.name)).convert("RGB")
        readme = Image.open(README_SCREENSHOT).convert("RGB")
        panel_box = (PANEL_AT[0], PANEL_AT[1], PANEL_AT[0] + 600, PANEL_AT[1] + 400)
        self.assertEqual(differing_pixels(window.crop(panel_box), readme.crop(panel_box)), 0)
        window.paste(BACKGROUND, panel_box)
        readme.paste(BACKGROUND, panel_box)
        self.assertEqual(differing_pixels(window, readme), 0, "the border and title bar")

        # The icon's pictures from 16 to 256 pixels, each pixel as drawn, for task lists and docks.
        icon, artwork = window_icon(self.xvfb, app.window), icon_artwork()
        self.assertEqual([(w, h) for w, h, _ in icon], [(w, h) for w, h, _ in artwork])
        for (width, height, pixels), (_, _, drawn) in zip(icon, artwork):
            self.assertTrue(pixels == drawn, f"the {width} pixel icon differs from its picture")
        quit_app(self, app)

    def test_dragging_the_border_does_not_resize_it(self):
        app = self.start()
        self.assertFixedSizeHints(app)

        # The lower right corner of the framework's own border, dragged outwards:
        # the framework moves the window instead.
        left, top, width, height = app.geometry()
        corner = (left + width - 1, top + height - 1)
        self.xvfb.run("xdotool", "mousemove", "--sync", *map(str, corner), "mousedown", "1",
                      "mousemove", "--sync", str(corner[0] + 150), str(corner[1] + 100), "mouseup", "1")
        wait_until(lambda: app.geometry()[:2] != (left, top), "the drag moves the window")
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))
        quit_app(self, app)

    def test_command_line_arguments_have_no_effect(self):
        cases = [["--help"], ["--version", "-v"], ["/tmp/other.settings", "--multi-instance"]]
        for args in cases:
            with self.subTest(args=args):
                app = self.start(args)

                self.assertEqual(len(app.windows()), 1)
                self.assertEqual(app.geometry(), (*CENTRED, WIDTH, HEIGHT))
                quit_app(self, app)
                self.assertEqual(app.stdout, "")
                self.assertEqual(self.home.read_settings(), DEFAULTS)


class MaximiseDoesNothing:
    """Its title bar draws a maximise button, as the README's picture shows; on a
    window of one size it does nothing."""

    def test_the_maximise_button_and_a_double_click_on_the_title_bar_leave_it_as_it_is(self):
        app = self.start()
        before = app.geometry()
        width = before[2]
        app.click(width - 46, 13)  # the + button, between minimise and close
        left, top = before[:2]
        self.xvfb.run("xdotool", "mousemove", "--sync", str(left + 200), str(top + 13), "click", "--repeat", "2",
                      "--delay", "80", "1")
        # A click on the panel's Refresh afterwards, and its answer, come after whatever the clicks did.
        app.click(484, 183)
        self.assertEqual(app.geometry(), before)
        state = self.xvfb.run("xprop", "-id", app.window, "_NET_WM_STATE")
        self.assertNotIn("MAXIMIZED", state)
        self.assertNotIn("FULLSCREEN", state)
        quit_app(self, app)


class WindowOfOneSizeUnderAWindowManagerTest(WindowCase, MaximiseDoesNothing, OnADesktop):
    pass


class WindowOfOneSizeTest(WindowCase, MaximiseDoesNothing, OnXvfb):
    """A window manager is offered no maximise."""

    def test_it_asks_once_to_be_mapped_as_it_opens(self):
        # The framework asks twice; a window manager slow to take the first
        # request takes the second for a new window and places it again.
        home = TemporaryHome()
        self.addCleanup(home.remove)
        requests = RequestCounter(self.xvfb)
        requests.start()
        try:
            app = launch_app(self.addCleanup, self.xvfb, home.path)
        finally:
            requests.stop()
        self.assertEqual(requests.maps.count(int(app.window)), 1, requests.maps)

    def test_a_window_manager_is_offered_move_minimise_and_close_only(self):
        app = self.start()
        connection = display.Display(self.xvfb.display)
        self.addCleanup(connection.close)
        motif = connection.intern_atom("_MOTIF_WM_HINTS")
        hints = connection.create_resource_object("window", int(app.window)).get_full_property(motif, motif)
        self.assertIsNotNone(hints)
        flags, functions = hints.value[0], hints.value[1]
        self.assertTrue(flags & 1, "the functions are given")
        self.assertEqual(functions, 4 | 8 | 32, "move, minimise and close")
        self.assertEqual(hints.value[2], 0, "no decorations: the window draws its own")
        quit_app(self, app)


class GtkWindow:
    """gtk3-widget-factory on the same X server, the yardstick of what a desktop's windows do."""

    def __init__(self, xvfb):
        self.home = tempfile.mkdtemp(prefix="tamrin-gtk-")
        env = dict(xvfb.env(), HOME=self.home, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.process = subprocess.Popen(["gtk3-widget-factory"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def mapped():
            if self.process.poll() is not None:
                raise AssertionError("gtk3-widget-factory ended")
            return xvfb.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), check=False).split()
        self.window = wait_until(mapped, "the GTK window appears")[0]

    def stop(self):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class WindowManagerClient:
    """A connection that reads windows' properties and pings them as a window manager does."""

    def __init__(self, xvfb):
        self.connection = display.Display(xvfb.display)
        self.root = self.connection.screen().root
        self.atom = self.connection.intern_atom

    def close(self):
        self.connection.close()

    def window(self, window_id):
        return self.connection.create_resource_object("window", int(window_id))

    def values(self, window, name, type_name):
        prop = window.get_full_property(self.atom(name), self.atom(type_name))
        return None if prop is None else prop.value

    def atom_names(self, window, name):
        values = self.values(window, name, "ATOM")
        return None if values is None else [self.connection.get_atom_name(a) for a in values]

    def text(self, window, name, type_name):
        value = self.values(window, name, type_name)
        return None if value is None else (value.decode() if isinstance(value, bytes) else value)

    def answers_ping(self, window_id):
        """Sends _NET_WM_PING as a manager does (to the window, no event mask) and
        waits for the answer on the root, which a manager hears through the
        substructure redirect it holds."""
        self.root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        protocols, ping = self.atom("WM_PROTOCOLS"), self.atom("_NET_WM_PING")
        window = self.window(window_id)
        stamp = 4711
        window.send_event(xevent.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [ping, stamp, int(window_id), 0, 0])), event_mask=0)
        self.connection.flush()

        def answered():
            while self.connection.pending_events():
                e = self.connection.next_event()
                if e.type == X.ClientMessage and e.client_type == protocols:
                    values = e.data[1]
                    if values[0] == ping and values[1] == stamp and values[2] == int(window_id) \
                            and e.window.id == self.root.id:
                        return True
            return False
        try:
            wait_until(answered, "the window answers the ping", timeout=5)
            return True
        except AssertionError:
            return False
        finally:
            self.root.change_attributes(event_mask=0)
            self.connection.sync()


class WindowAManagerCanTrustTest(WindowCase, OnXvfb):
    """What a manager reads to list, group, name and end a window, and the ping
    by which it tells a hung window, each checked on a GTK window as well."""

    def setUp(self):
        # A server of its own, new: where no client has made an atom yet, and
        # never resetting as the last test's clients leave (it refuses a client then).
        self.xvfb = Xvfb()
        self.addCleanup(self.xvfb.stop)
        self.manager = WindowManagerClient(self.xvfb)
        self.addCleanup(self.manager.close)

    def test_machine_leader_group_names_type_and_ping_as_a_gtk_window_has_them(self):
        # Ours first, on a server where no client has yet made the ping's atom, as before a window manager starts.
        app = self.start()
        gtk = GtkWindow(self.xvfb)
        self.addCleanup(gtk.stop)
        m = self.manager
        for name, window_id in (("GTK", gtk.window), ("ours", app.window)):
            with self.subTest(window=name):
                window = m.window(window_id)
                # Beside the pid, the machine the pid is on.
                self.assertIsNotNone(m.values(window, "_NET_WM_PID", "CARDINAL"))
                self.assertEqual(m.text(window, "WM_CLIENT_MACHINE", "STRING"), socket.gethostname())

                # A client leader that names itself, and is the window group.
                leader = m.values(window, "WM_CLIENT_LEADER", "WINDOW")
                self.assertIsNotNone(leader)
                self.assertNotEqual(leader[0], int(window_id))
                self.assertEqual(list(m.values(m.window(leader[0]), "WM_CLIENT_LEADER", "WINDOW")), [leader[0]])
                hints = window.get_wm_hints()
                self.assertTrue(hints.flags & 64, "a window group")  # WindowGroupHint
                self.assertEqual(hints.window_group.id, leader[0])

                self.assertIn("_NET_WM_PING", m.atom_names(window, "WM_PROTOCOLS"))
                self.assertEqual(m.atom_names(window, "_NET_WM_WINDOW_TYPE")[-1], "_NET_WM_WINDOW_TYPE_NORMAL")
                self.assertTrue(m.answers_ping(window_id), "the ping is answered where a manager hears it")

        window = m.window(app.window)
        self.assertEqual(m.text(window, "_NET_WM_NAME", "UTF8_STRING"), TITLE)
        self.assertEqual(m.text(window, "_NET_WM_ICON_NAME", "UTF8_STRING"), TITLE)
        gtk.stop()  # it lies over the close button
        quit_app(self, app)

    def test_wm_class_named_by_resource_name_else_by_the_command_and_classed_by_the_desktop_entry(self):
        folder = tempfile.mkdtemp(prefix="tamrin-name-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        link = os.path.join(folder, "amp-panel")
        os.symlink(os.path.abspath(os.environ["TAMRIN_APP"]), link)
        cases = [
            ("the command's base name", os.environ["TAMRIN_APP"], {}, os.path.basename(os.environ["TAMRIN_APP"])),
            ("a link's name", link, {}, "amp-panel"),
            ("RESOURCE_NAME", os.environ["TAMRIN_APP"], {"RESOURCE_NAME": "studio-amp"}, "studio-amp"),
        ]
        for what, binary, env, name in cases:
            with self.subTest(what):
                with mock.patch.dict(os.environ, {"TAMRIN_APP": binary}):
                    self.home = TemporaryHome()
                    self.addCleanup(self.home.remove)
                    app = launch_app(self.addCleanup, self.xvfb, self.home.path, env=env)
                self.assertEqual(self.manager.window(app.window).get_wm_class(), (name, TITLE))
                quit_app(self, app)


class WindowUnderAWindowManagerTest(WindowCase, OnADesktop):
    """Without a window manager the X server carries out any client's resize
    request; on a desktop the window manager decides, from the size hints."""

    def request_size(self, events, width, height):
        """Asks for another size, as any client may, and waits for the window
        manager's answer: a ConfigureNotify, which it sends (a synthetic one)
        also when it leaves the window as it is."""
        events.window.configure(width=width, height=height)
        events.connection.flush()
        wait_until(lambda: events.seen(lambda e: e.type == X.ConfigureNotify),
                   "the window manager answers the request for another size")

    def test_a_resize_request_leaves_it_at_602_by_428(self):
        # Where the window goes is the window manager's choice here; only its size is checked.
        app = self.start()
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))
        events = WindowEvents(self.xvfb, app.window)
        self.addCleanup(events.close)

        self.request_size(events, 800, 600)
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))

        # The framework writes the window's hints anew at a click that comes
        # after some three idle seconds, which no event marks; the fixed size
        # must survive that too.
        time.sleep(3.5)
        app.click(484, 183)  # Refresh
        self.request_size(events, 400, 300)
        self.assertFixedSizeHints(app)
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))

        quit_app(self, app)


class WindowOnAScaledDesktopTest(WindowCase):
    """GNOME on a high-resolution screen asks for windows drawn at 2x, through
    XSETTINGS; the window is the panel's size times that, and fixed."""

    SCREEN = (2560, 1600)

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb(*cls.SCREEN)
        # GNOME publishes 192 DPI beside the factor 2: it is 2x all the same, not 4x.
        cls.desktop = ScaledDesktop(cls.xvfb, 2, cls.SCREEN, dpi=192)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        cls.xvfb.stop()

    def test_at_2x_the_window_is_1204_by_856_fixed_and_drawn_at_twice_the_size(self):
        app = self.start()

        self.assertEqual(app.geometry()[2:], (2 * WIDTH, 2 * HEIGHT))
        hints = self.xvfb.run("xprop", "-id", app.window, "WM_NORMAL_HINTS")
        self.assertIn(f"program specified minimum size: {2 * WIDTH} by {2 * HEIGHT}", hints)
        self.assertIn(f"program specified maximum size: {2 * WIDTH} by {2 * HEIGHT}", hints)

        # The panel as its own test paints it at 2x (src/panel/tests/looks), to the pixel.
        left, top = 2 * PANEL_AT[0], 2 * PANEL_AT[1]
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            image = Image.open(app.screenshot(shot.name)).convert("RGB").crop((left, top, left + 1200, top + 800))
        approved = Image.open(os.path.join(SOURCE, "src", "panel", "tests", "looks", "panel@2x.png")).convert("RGB")
        self.assertEqual(differing_pixels(image, approved, 2), 0)

        quit_app(self, app)


if __name__ == "__main__":
    unittest.main()
