"""The one window, as the X server and a window manager see it: size, place,
title, icon, and a size that cannot be changed."""

import tempfile
import time
import unittest

from PIL import Image

from appprocess import SCREEN, TITLE, App, OnXvfb, TemporaryHome, WindowManager, Xvfb, icon_artwork, settings_xml, window_icon
from panelactions import BACKGROUND
from scaleddesktop import ScaledDesktop

WIDTH, HEIGHT = 602, 428
CENTRED = ((SCREEN[0] - WIDTH) // 2, (SCREEN[1] - HEIGHT) // 2)
DEFAULTS = settings_xml(VolumeMix=0, VolumeCh1=0, VolumeCh2=0, StereoMode=1)


class WindowCase(unittest.TestCase):
    def start(self, args=()):
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        app = App(self.xvfb, self.home.path, args=args)
        self.addCleanup(app.kill)
        app.wait_for_window()
        return app

    def quit(self, app):
        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)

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

        # The icon's pictures from 16 to 256 pixels, each pixel as drawn, for task lists and docks.
        icon, artwork = window_icon(self.xvfb, app.window), icon_artwork()
        self.assertEqual([(w, h) for w, h, _ in icon], [(w, h) for w, h, _ in artwork])
        for (width, height, pixels), (_, _, drawn) in zip(icon, artwork):
            self.assertTrue(pixels == drawn, f"the {width} pixel icon differs from its picture")
        self.quit(app)

    def test_dragging_the_border_does_not_resize_it(self):
        app = self.start()
        self.assertFixedSizeHints(app)

        # The lower right corner of the framework's own border, dragged outwards.
        left, top, width, height = app.geometry()
        corner = (left + width - 1, top + height - 1)
        self.xvfb.run("xdotool", "mousemove", "--sync", *map(str, corner), "mousedown", "1",
                      "mousemove", "--sync", str(corner[0] + 150), str(corner[1] + 100), "mouseup", "1")
        time.sleep(0.3)
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))  # the framework moves it instead
        self.quit(app)

    def test_command_line_arguments_have_no_effect(self):
        cases = [["--help"], ["--version", "-v"], ["/tmp/other.settings", "--multi-instance"]]
        for args in cases:
            with self.subTest(args=args):
                app = self.start(args)

                self.assertEqual(len(app.windows()), 1)
                self.assertEqual(app.geometry(), (*CENTRED, WIDTH, HEIGHT))
                self.quit(app)
                self.assertEqual(app.stdout, "")
                self.assertEqual(self.home.read_settings(), DEFAULTS)


class WindowUnderAWindowManagerTest(WindowCase):
    """Without a window manager the X server carries out any client's resize
    request; on a desktop the window manager decides, from the size hints."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()
        cls.wm = WindowManager.start(cls.xvfb)

    @classmethod
    def tearDownClass(cls):
        if cls.wm:
            cls.wm.stop()
        cls.xvfb.stop()

    def setUp(self):
        if self.wm is None:
            self.skipTest("no window manager installed (openbox)")

    def request_size(self, app, width, height):
        self.xvfb.run("xdotool", "windowsize", app.window, str(width), str(height))
        time.sleep(0.5)

    def test_a_resize_request_leaves_it_at_602_by_428(self):
        # Where the window goes is the window manager's choice here; only its size is checked.
        app = self.start()
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))

        self.request_size(app, 800, 600)
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))

        # The framework writes the window's hints anew when it repaints after
        # a few idle seconds; the fixed size must survive that too.
        time.sleep(3.5)
        app.click(484, 183)  # Refresh
        time.sleep(0.3)
        self.assertFixedSizeHints(app)
        self.request_size(app, 400, 300)
        self.assertEqual(app.geometry()[2:], (WIDTH, HEIGHT))

        self.quit(app)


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

        # The separator, two rows black over two light grey at 1x, is four over four.
        left, top = 2, 2 * HEIGHT - 800 - 2
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            image = Image.open(app.screenshot(shot.name)).convert("RGB")
            column = [image.getpixel((left + 200, top + y)) for y in range(598, 610)]
        self.assertEqual(column, [BACKGROUND] * 2 + [(0, 0, 0)] * 4 + [(0xA7, 0xA7, 0xA7)] * 4 + [BACKGROUND] * 2)

        self.quit(app)


if __name__ == "__main__":
    unittest.main()
