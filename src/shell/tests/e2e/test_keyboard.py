"""The panel from the keyboard alone: the window given the focus as a window
manager gives it to a new window, Tab to the first slider, an arrow key, and
the amplifier hears the level; the device list's pop-up opens with Space and
closes with Escape, choosing nothing; Ctrl+Q quits and keeps the level."""

import unittest

import panelactions as panel
from appprocess import TemporaryHome, settings_xml
from e2ecase import EndToEndTest
from midisets import STEREO_MIX_SET_AT_DEFAULTS


class KeyboardTest(EndToEndTest):
    def test_tab_to_the_slider_and_an_arrow_key_set_the_level(self):
        self.start_peer()
        home = TemporaryHome()
        self.addCleanup(home.remove)
        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            app = self.start_app(home)

        # What a window manager does with a window that opens; the keys go where the focus is.
        self.xvfb.run("xdotool", "windowfocus", "--sync", app.window)

        # The device list, Refresh, the mode pair, the slider: nothing is sent on the way.
        with self.expect_sent(["B0 06 01"]):  # (1, 9, 1): the number was the last one sent
            self.xvfb.run("xdotool", "key", "Tab", "Tab", "Tab", "Tab", "Up")

        with self.expect_sent(["B0 06 00"]):
            self.xvfb.run("xdotool", "key", "Left")
        with self.expect_sent(["B0 06 0A"]):
            self.xvfb.run("xdotool", "key", "End")

        # Back to the device list: Space opens its pop-up, Escape closes it, and neither chooses a port.
        self.xvfb.run("xdotool", "key", "shift+Tab", "shift+Tab", "shift+Tab", "space")
        panel.wait_for_menu(app)
        self.xvfb.run("xdotool", "key", "Escape")
        panel.wait_until_no_menu(app)
        self.assert_nothing_more()

        # The focus back in the window, where a window manager puts it when a pop-up closes.
        self.xvfb.run("xdotool", "windowfocus", "--sync", app.window)

        self.xvfb.run("xdotool", "key", "ctrl+q")
        self.assertEqual(app.wait(), 0, app.stderr)
        self.assertEqual(home.read_settings(), settings_xml(VolumeMix=10, VolumeCh1=0, VolumeCh2=0, StereoMode=1))


if __name__ == "__main__":
    unittest.main()
