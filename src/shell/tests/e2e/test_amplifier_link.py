"""The application as a user drives it, its MIDI received on a real ALSA
sequencer by a peer that decodes the wire: the port chosen by itself, the
mode and levels sent at each change, Refresh, a port picked by hand, and the
settings kept from one run to the next."""

import unittest

import panelactions as panel
from appprocess import TemporaryHome, settings_xml
from e2ecase import EndToEndTest
from midisets import STEREO_MIX_SET_AT_DEFAULTS
from peerprocess import output_port_names

class AmplifierLinkTest(EndToEndTest):
    def test_start_chooses_the_port_by_itself_and_sends_mode_then_level(self):
        self.start_peer("TAMRIN Sim")

        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            self.start_app()
        self.assert_nothing_more()

    def test_mode_switches_and_typed_levels_send_the_full_sets(self):
        self.start_peer()
        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            app = self.start_app()

        # Stereo Mix to Split runs the mode change twice: the Split set, twice.
        with self.expect_sent([
            "B0 63 01", "B0 62 08", "B0 06 01",  # (1, 8, 1) Split
            "B0 63 01", "B0 62 0A", "B0 06 00",  # (1, 10, 0)
            "B0 63 01", "B0 62 0B", "B0 06 00",  # (1, 11, 0)
            "B0 63 01", "B0 62 08", "B0 06 01",
            "B0 63 01", "B0 62 0A", "B0 06 00",
            "B0 63 01", "B0 62 0B", "B0 06 00",
        ]):
            panel.click(app, panel.SPLIT)

        with self.expect_sent(["B0 63 01", "B0 62 0A", "B0 06 03"]):  # (1, 10, 3)
            panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "3")
        with self.expect_sent(["B0 63 01", "B0 62 0B", "B0 06 09"]):  # (1, 11, 9)
            panel.type_into_text_box(app, panel.SLIDER2_TEXT_BOX, "9")
        with self.expect_sent(["B0 06 05"]):  # (1, 11, 5): the number was the last one sent
            panel.type_into_text_box(app, panel.SLIDER2_TEXT_BOX, "5")

        # Split to Stereo Mix: the Split set once more, then the Stereo Mix set.
        with self.expect_sent([
            "B0 63 01", "B0 62 08", "B0 06 01",
            "B0 63 01", "B0 62 0A", "B0 06 03",
            "B0 63 01", "B0 62 0B", "B0 06 05",
            "B0 63 01", "B0 62 08", "B0 06 00",  # (1, 8, 0) Stereo Mix
            "B0 63 01", "B0 62 09", "B0 06 00",  # (1, 9, 0)
        ]):
            panel.click(app, panel.STEREO_MIX)

        with self.expect_sent(["B0 06 07"]):  # (1, 9, 7)
            panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "7")

        # A click on the mode that is on sends its set again.
        with self.expect_sent(["B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 07"]):
            panel.click(app, panel.STEREO_MIX)
        self.assert_nothing_more()

    def test_refresh_while_connected_sends_the_mode_and_its_levels_again(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(settings_xml(VolumeMix=4, VolumeCh1=2, VolumeCh2=6, StereoMode=0))
        self.start_peer()
        split_set = [
            "B0 63 01", "B0 62 08", "B0 06 01",  # (1, 8, 1) Split
            "B0 63 01", "B0 62 0A", "B0 06 02",  # (1, 10, 2)
            "B0 63 01", "B0 62 0B", "B0 06 06",  # (1, 11, 6)
        ]
        with self.expect_sent(split_set):
            app = self.start_app(home)

        with self.expect_sent(split_set):
            panel.click(app, panel.REFRESH)
        self.assert_nothing_more()

    def test_without_a_matching_port_nothing_is_sent_until_the_user_picks_one(self):
        self.start_peer("Sim Synth")
        app = self.start_app()

        self.assert_nothing_more(quiet=2.0)
        for name, colour in panel.panel_pixels(app, panel.ROUTING_WIDGET_POINTS).items():
            self.assertEqual(colour, panel.BACKGROUND, f"{name} is shown with no port selected")

        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            panel.pick_from_device_list(app, output_port_names(), "Sim Synth")
        # The set can arrive before the paint that shows the controls: a sanitized
        # build in the emulated guest paints them over a second later.
        shown = {name: panel.ROUTING_WIDGET_POINTS[name] for name in ("btnStereo", "btnSplit", "Slider1 text box")}
        panel.wait_until_shown(app, shown, True)
        self.assert_nothing_more()

    def test_quit_by_the_close_button_keeps_the_settings_for_the_next_run(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        self.start_peer()
        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            app = self.start_app(home)
        with self.expect_sent(["B0 06 07"]):  # (1, 9, 7)
            panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "7")
        with self.expect_sent(["B0 63 01", "B0 62 08", "B0 06 01",
                               "B0 63 01", "B0 62 0A", "B0 06 00",
                               "B0 63 01", "B0 62 0B", "B0 06 00"] * 2):
            panel.click(app, panel.SPLIT)
        with self.expect_sent(["B0 63 01", "B0 62 0A", "B0 06 03"]):
            panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "3")
        with self.expect_sent(["B0 63 01", "B0 62 0B", "B0 06 09"]):
            panel.type_into_text_box(app, panel.SLIDER2_TEXT_BOX, "9")

        app.click_close_button()

        self.assertEqual(app.wait(), 0, app.stderr)
        self.assertEqual(home.read_settings(),
                         settings_xml(VolumeMix=7, VolumeCh1=3, VolumeCh2=9, StereoMode=0))
        with self.expect_sent([
            "B0 63 01", "B0 62 08", "B0 06 01",  # (1, 8, 1) Split, as stored
            "B0 63 01", "B0 62 0A", "B0 06 03",  # (1, 10, 3)
            "B0 63 01", "B0 62 0B", "B0 06 09",  # (1, 11, 9)
        ]):
            self.start_app(home)
        self.assert_nothing_more()


if __name__ == "__main__":
    unittest.main()
