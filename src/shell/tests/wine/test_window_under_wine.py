"""The Windows program under Wine on Xvfb, as a process: its window as the
README shows it, the keyboard, the settings in %APPDATA% at quit, one
instance per user. Run by scripts/check-windows.sh."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))

from PIL import Image, ImageChops  # noqa: E402

from appprocess import SCREEN, App  # noqa: E402
from waiting import wait_until  # noqa: E402
from wine import SOURCE, WINE, WineTest, program  # noqa: E402

SCREENSHOT = os.path.join(SOURCE, "docs", "screenshot.png")

# Where the framework draws the title with the system's own typeface (the
# panel's is shipped with the program): the only pixels that may differ
# from the README's screenshot, which the Linux build made.
TITLE_TEXT = (200, 0, 400, 26)
# The device list and its focus mark, in the window.
DEVICE_LIST = (225, 165, 460, 200)


class UnderWine(WineTest):
    @classmethod
    def setUpClass(cls):
        os.environ["TAMRIN_APP"] = program("tamrin-mirovel.exe")
        super().setUpClass()

    def setUp(self):
        self.prefix.forget_the_user()
        self.tmp = self.prefix.drive_c("tamrin-test")
        os.makedirs(self.tmp, exist_ok=True)

    def start(self):
        return self.start_window(self.tmp)

    def test_the_window_shows_the_panel_takes_keys_and_saves_at_quit(self):
        app = self.start()

        shown = Image.open(app.screenshot(os.path.join(self.tmp, "window.png"))).convert("RGB")
        expected = Image.open(SCREENSHOT).convert("RGB")
        self.assertEqual(shown.size, expected.size)

        # The typeface is read from beside the program: its text, the logo
        # and every control as on Linux, to the pixel.
        difference = ImageChops.difference(shown, expected)
        left, top, right, bottom = TITLE_TEXT
        difference.paste((0, 0, 0), (left, top, right, bottom))
        self.assertIsNone(difference.getbbox(), "pixels differ outside the title's text")

        # Tab reaches the window; Ctrl+Q quits as the close button does, saving.
        app.press_keys("Tab", "ctrl+q")
        self.assertEqual(app.wait(60), 0, app.stderr)
        self.assertEqual(app.windows(), [])

        with open(self.prefix.settings_file(), encoding="utf-8") as settings:
            text = settings.read()
        for value in ('name="StereoMode" val="1"', 'name="VolumeMix" val="0"', 'name="VolumeCh1" val="0"', 'name="VolumeCh2" val="0"'):
            self.assertIn(value, text)

    def test_what_a_key_changes_shows(self):
        # Wine gives no vertical blanks, on which the framework repaints: the
        # program's fallback puts the change on screen all the same.
        app = self.start()
        before = Image.open(app.screenshot(os.path.join(self.tmp, "before.png"))).convert("RGB")

        # The first Tab reaches the device list and draws the focus mark around it.
        app.press_keys("Tab")

        def changed():
            app.still_running("the window changed")
            shown = Image.open(app.screenshot(os.path.join(self.tmp, "after.png"))).convert("RGB")
            return ImageChops.difference(shown, before).getbbox()
        left, top, right, bottom = wait_until(changed, "the focus mark shows", timeout=20)
        self.assertTrue(DEVICE_LIST[0] <= left and DEVICE_LIST[1] <= top and right <= DEVICE_LIST[2] and bottom <= DEVICE_LIST[3],
                        (left, top, right, bottom))

        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(60), 0, app.stderr)

    def test_the_sessions_end_saves_the_settings(self):
        app = self.start()

        # Each window is asked whether the session may end (WM_QUERYENDSESSION).
        status, _, err = self.prefix.run("wineboot", "--end-session")
        self.assertEqual(status, 0, err)
        wait_until(lambda: os.path.exists(self.prefix.settings_file()), "the settings are written")
        with open(self.prefix.settings_file(), encoding="utf-8") as settings:
            self.assertIn('name="StereoMode" val="1"', settings.read())
        self.assertEqual(app.wait(60), 0, app.stderr)

    def test_a_save_that_fails_at_quit_is_shown_and_ends_with_status_1(self):
        # A file where the settings' folder would be: the folder cannot be made.
        os.makedirs(self.prefix.appdata(), exist_ok=True)
        with open(self.prefix.appdata("Vantrel"), "w") as blocker:
            blocker.write("not a folder")

        app = self.start()
        app.press_keys("ctrl+q")

        def message_box():
            app.still_running("the message box appeared")
            return self.xvfb.run("xdotool", "search", "--onlyvisible", "--name", "^Settings not saved$", check=False).split()
        box = wait_until(message_box, "the message box appears")[0]
        self.assertEqual(app.windows(), [], "the window is closed before the save")

        # Shown where it first lands, it is then put in the middle of the screen.
        def centred():
            app.still_running("the message box was centred")
            geometry = self.xvfb.run("xdotool", "getwindowgeometry", "--shell", box, check=False)
            at = {key: int(value) for key, value in (line.split("=") for line in geometry.split())}
            middle = (at["X"] + at["WIDTH"] // 2, at["Y"] + at["HEIGHT"] // 2)
            return at if all(abs(m - s // 2) <= 2 for m, s in zip(middle, SCREEN)) else None
        at = wait_until(centred, "the message box is in the middle of the screen")

        # Its one button, Quit, centred at its foot.
        self.xvfb.run("xdotool", "mousemove", "--sync", str(at["X"] + at["WIDTH"] // 2),
                      str(at["Y"] + at["HEIGHT"] - 24), "click", "1")
        self.assertEqual(app.wait(60), 1)
        self.assertIn("could not save the settings to C:\\users\\", app.stderr)
        self.assertIn("Vantrel is a file, not a folder", app.stderr)

    def test_a_second_launch_ends_without_a_window_of_its_own(self):
        first = self.start()

        second = App(self.xvfb, self.tmp, env=self.prefix.env(), wrapper=[WINE])
        self.addCleanup(second.kill)
        # It brings the open window forward (which Wine shows nowhere without a
        # window manager: the in-process tests ask Windows' own state) and ends.
        self.assertEqual(second.wait(60), 0, second.stderr)
        self.assertNotIn("cannot be brought to the front", second.stderr)
        self.assertEqual(len(first.windows()), 1)

        # The first one runs on and saves at its end.
        first.press_keys("ctrl+q")
        self.assertEqual(first.wait(60), 0, first.stderr)
        wait_until(lambda: os.path.exists(self.prefix.settings_file()), "the settings are written")


if __name__ == "__main__":
    unittest.main()
