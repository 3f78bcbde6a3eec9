"""The window answers a screen reader as a GTK window does: each probe
(atspiprobe.py) is asked first of gtk3-widget-factory on the same desktop,
and must find there what it then finds in the window. Without an amplifier:
the device list is empty, and shows "(no choices)"."""

import json
import os
import shutil
import subprocess
import unittest

from appprocess import launch_app, OnADesktop, OnXvfb, TemporaryHome
from screenreader import TIMEOUT, AccessibilityBus
from sessionbus import SessionBus
from waiting import wait_until

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing", "atspiprobe.py")
GTK_WINDOW = "gtk3-widget-factory"
WINDOW = "Tamrin Mirovel"


class TwoWindows:
    """A session with the accessibility bus, the GTK window and ours on it."""

    def __init__(self, xvfb, add_cleanup):
        self.session = SessionBus()
        add_cleanup(self.session.stop)
        self.bus = AccessibilityBus(xvfb, self.session)
        add_cleanup(self.bus.stop)
        home = TemporaryHome()
        add_cleanup(home.remove)

        gtk = subprocess.Popen([GTK_WINDOW], env=dict(self.bus.env(), HOME=home.path), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        add_cleanup(lambda: (gtk.kill(), gtk.wait()))
        # Ours maps after it, so that the window manager raises ours: under the
        # GTK window's animations our window's paint would never look settled.
        wait_until(lambda: xvfb.run("xdotool", "search", "--onlyvisible", "--pid", str(gtk.pid), check=False).split(),
                   "the GTK window is mapped", timeout=TIMEOUT)
        app = launch_app(add_cleanup, xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": self.session.address})
        self.app = app

        def both_joined():
            names = self.bus.applications()
            return GTK_WINDOW in names and WINDOW in names

        wait_until(both_joined, "both windows joined the accessibility bus", timeout=TIMEOUT)

    def probe(self, application, probe):
        result = subprocess.run(["/usr/bin/python3", PROBE, application, probe], env=dict(self.bus.env(), DBUS_FATAL_WARNINGS="0"),
                                capture_output=True, text=True, timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError(f"the probe {probe} of {application} failed: {result.stderr.strip()}")
        return json.loads(result.stdout)

    def assert_as_gtk(self, test, probe, expected):
        """The probe finds what it expects in the GTK window, then the same in ours."""
        for application in (GTK_WINDOW, WINDOW):
            with test.subTest(application=application):
                test.assertEqual(self.probe(application, probe), expected)


@unittest.skipIf(shutil.which(GTK_WINDOW) is None, "gtk-3-examples is not installed")
class AsAGtkWindowTest(OnXvfb):
    """Questions that change nothing: one desktop for them all."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.windows = TwoWindows(cls.xvfb, cls.addClassCleanup)

    @classmethod
    def tearDownClass(cls):
        # The windows go before their X server.
        cls.doClassCleanups()
        super().tearDownClass()

    def test_the_focus_and_a_caret_are_refused_where_the_keyboard_cannot_go(self):
        self.windows.assert_as_gtk(self, "refusals", {"label grabs focus": False, "frame grabs focus": False,
                                                      "title bar's buttons grab focus": [False, False], "focus moved": False,
                                                      "caret set": False, "selection added": False, "selections": 0})

    def test_the_frame_and_the_text_say_how_they_are_made(self):
        self.windows.assert_as_gtk(self, "attributes", {
            "frame says its toolkit": True, "frame's window type": "normal",
            "text attributes": ["bg-color", "bg-full-height", "direction", "editable", "family-name", "fg-color", "indent",
                                "invisible", "justification", "language", "left-margin", "pixels-above-lines",
                                "pixels-below-lines", "pixels-inside-wrap", "right-margin", "rise", "scale", "size",
                                "stretch", "strikethrough", "style", "underline", "variant", "weight", "wrap-mode"],
            "run": [["direction:ltr"], 0, True]})

    def test_words_end_where_they_end_and_start_where_they_start(self):
        self.windows.assert_as_gtk(self, "words", {"word end": [True, True, True], "word start": [True, True]})

    def test_a_collection_matches_in_the_trees_order(self):
        self.windows.assert_as_gtk(self, "collection", {"buttons": True, "by role and state": True, "by state and interface": True,
                                                        "by a state none have": True, "the first two reversed": True})


@unittest.skipIf(shutil.which(GTK_WINDOW) is None, "gtk-3-examples is not installed")
class BehindAPopUpTest(OnXvfb):
    def test_the_tree_is_kept_and_only_what_is_behind_refuses(self):
        windows = TwoWindows(self.xvfb, self.addCleanup)
        windows.assert_as_gtk(self, "popup", {"opened": True, "frame's children": [True, True], "changed behind it": []})

        # Here the window parts from GTK, which clicks behind its pop-ups: the framework takes no input there.
        self.assertEqual(windows.bus.reader("do", "push button", "Refresh"), ["False"])

        # The empty list's pop-up says what it draws.
        tree = windows.bus.tree()
        self.assertIn("    menu item '(no choices)' [selectable, showing, visible]", [line.split(" at (")[0] for line in tree], tree)


@unittest.skipIf(shutil.which(GTK_WINDOW) is None, "gtk-3-examples is not installed")
class TheTitleBarTest(OnADesktop):
    def test_minimised_is_iconified_and_the_buttons_stay_while_inactive(self):
        windows = TwoWindows(self.xvfb, self.addCleanup)
        windows.assert_as_gtk(self, "minimise", {"clicked": True, "iconified": True})

        # Minimised, the window is inactive, and the framework disables its title bar's buttons.
        tree = [line.split(" at (")[0] for line in windows.bus.tree()]
        self.assertIn("  frame 'Tamrin Mirovel' [enabled, iconified, sensitive, visible]", tree)
        for button in ("Minimise", "Maximise", "Close"):
            self.assertIn(f"    push button '{button}' [visible]", tree)

    def test_maximise_is_not_sensitive_on_the_fixed_size_window(self):
        windows = TwoWindows(self.xvfb, self.addCleanup)
        tree = [line.split(" at (")[0] for line in windows.bus.tree()]
        self.assertIn("    push button 'Maximise' [showing, visible]", tree)
        width, height = windows.app.geometry()[2:]
        self.assertEqual(windows.bus.reader("do", "push button", "Maximise"), ["False"])
        self.assertEqual(windows.app.geometry()[2:], (width, height))


if __name__ == "__main__":
    unittest.main()
