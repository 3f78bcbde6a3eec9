"""Another program on the desktop layer: a gallery of the framework's own
widgets that links the layer and none of the product, as a process under
Xvfb with a window manager. A screen reader reads its widgets, its window
follows the desktop's scale, and a second launch hands over to its window."""

import os
import subprocess
import sys
import time
import unittest

from Xlib import X, display

from appprocess import App, OnADesktop, TemporaryHome
from scaleddesktop import ScaledDesktop
from screenreader import AccessibilityBus
from sessionbus import SessionBus
from waiting import wait_until

TITLE = "Widget Gallery"
SERVICE = "com.example.Gallery"


class Gallery(App):
    """One run of the gallery; the application helpers' waits and looks, by its own title."""

    def __init__(self, xvfb, home, env):
        self.xvfb = xvfb
        self.home = home
        environment = dict(xvfb.env(), HOME=home)
        environment.pop("XDG_RUNTIME_DIR", None)
        environment.update(env)
        self.process = subprocess.Popen([os.environ["GALLERY_APP"]], env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = None

    def kill(self):
        super().kill()
        for pipe in (self.process.stdout, self.process.stderr):
            pipe.close()

    def windows(self):
        out = self.xvfb.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$", check=False)
        return out.split()


class GalleryTest(OnADesktop):

    def setUp(self):
        super().setUp()
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        self.screen = display.Display(self.xvfb.display)
        self.addCleanup(self.screen.close)

    def launch(self, env=None):
        gallery = Gallery(self.xvfb, self.home.path, dict(self.bus.env({}), **(env or {})))
        self.addCleanup(gallery.kill)
        return gallery

    def root_property(self, name):
        value = self.screen.screen().root.get_full_property(self.screen.intern_atom(name), X.AnyPropertyType)
        return list(value.value) if value else []

    def has_owner(self):
        result = subprocess.run(["gdbus", "call", "--address", self.bus.address, "--dest", "org.freedesktop.DBus",
                                 "--object-path", "/org/freedesktop/DBus", "--method",
                                 "org.freedesktop.DBus.NameHasOwner", SERVICE], capture_output=True, text=True, timeout=30)
        return result.stdout.strip() == "(true,)"

    def test_a_screen_reader_reads_its_widgets_by_role_and_name(self):
        accessibility = AccessibilityBus(self.xvfb, self.bus)
        self.addCleanup(accessibility.stop)
        gallery = self.launch(accessibility.env())
        gallery.wait_for_window()
        started = time.monotonic()
        wait_until(lambda: TITLE in accessibility.applications(), "the gallery joins the accessibility bus", 30)
        lines = [line.strip() for line in accessibility.reader("tree", application=TITLE)]
        print(f"\ntree read {time.monotonic() - started:.3f} s after the window showed", file=sys.stderr)

        def line(role, name):
            found = [l for l in lines if l.startswith(f"{role} '{name}' ")]
            self.assertEqual(len(found), 1, f"{role} '{name}' in\n" + "\n".join(lines))
            return found[0]

        # Called what it shows, as a reader hears a combo box.
        self.assertIn("expandable", line("combo box", "Green"))
        for name, state in (("Small", True), ("Large", False)):
            radio = line("radio button", name)
            self.assertEqual("checked" in radio.split("]")[0], state, radio)
            self.assertIn("member-of", radio)
        # The framework's ToggleButton is its toggle-button role.
        self.assertIn("checkable", line("toggle button", "Wrap lines").split("]")[0])
        self.assertNotIn("checked", line("toggle button", "Wrap lines").split("]")[0])
        slider = line("slider", "Volume")
        self.assertIn("value 3 of 0..10 by 1", slider)
        self.assertIn("labelled-by label 'Volume'", slider)
        self.assertIn("label-for slider 'Volume'", line("label", "Volume"))
        self.assertIn("editable", line("entry", "Notes").split("]")[0])
        # A read-only editor is the framework's static text.
        summary = line("label", "Summary").split("]")[0]
        self.assertIn("read only", summary)
        self.assertNotIn("editable", summary)
        line("list", "Fruit")
        for fruit in ("Apple", "Banana", "Cherry"):
            line("list item", fruit)

    def test_its_window_follows_the_desktops_scale(self):
        desktop = ScaledDesktop(self.xvfb, 1, self.SCREEN_SIZE, dpi=96)
        self.addCleanup(desktop.stop)
        gallery = self.launch()
        gallery.wait_for_window()
        width, height = gallery.geometry()[2:]

        changed = time.monotonic()
        desktop.change(factor=2, dpi=192)
        wait_until(lambda: gallery.geometry()[2:] == (2 * width, 2 * height),
                   f"the window doubles from {width} x {height}", timeout=10, interval=0.02)
        print(f"\n2x: {2 * width} x {2 * height} after {time.monotonic() - changed:.3f} s", file=sys.stderr)

    def test_a_second_launch_hands_over_to_the_open_window_and_ends(self):
        gallery = self.launch()
        gallery.wait_for_window()
        wait_until(self.has_owner, "the gallery takes its name on the bus", 10)

        # Another window has the focus when the gallery is launched again.
        other = self.screen.screen().root.create_window(0, 0, 1000, 700, 0, X.CopyFromParent)
        other.map()
        self.screen.sync()
        wait_until(lambda: self.root_property("_NET_ACTIVE_WINDOW") == [other.id], "the other window gets the focus", 10)

        started = time.monotonic()
        second = self.launch()
        self.assertEqual(second.wait(), 0, second.stderr)
        wait_until(lambda: self.root_property("_NET_ACTIVE_WINDOW") == [int(gallery.window)],
                   "the gallery's window is made the active one", 10)
        print(f"\nwindow in front {time.monotonic() - started:.3f} s after the second launch", file=sys.stderr)
        self.assertEqual(gallery.windows(), [gallery.window])
        self.assertIsNone(gallery.process.poll(), "the first gallery ended")


if __name__ == "__main__":
    unittest.main()
