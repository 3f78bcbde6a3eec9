"""The panel following the amplifier while the window is open, on a real ALSA
sequencer: the peer's port vanishes (the amplifier switched off or unplugged)
and comes back (switched on, plugged in), beside other ports, with no click."""

import sys
import time
import unittest

import panelactions as panel
from appprocess import TemporaryHome, settings_xml
from e2ecase import ACTION_TIMEOUT, EndToEndTest
from peerprocess import Peer, output_port_names

STORED = settings_xml(VolumeMix=4, VolumeCh1=2, VolumeCh2=6, StereoMode=0)
SPLIT_SET = [
    "B0 63 01", "B0 62 08", "B0 06 01",  # (1, 8, 1) Split
    "B0 63 01", "B0 62 0A", "B0 06 02",  # (1, 10, 2)
    "B0 63 01", "B0 62 0B", "B0 06 06",  # (1, 11, 6)
]


class FollowingTheAmplifierTest(EndToEndTest):
    def start_with_stored_split(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(STORED)
        return self.start_app(home)

    def another_peer(self, name):
        peer = Peer(name)
        self.addCleanup(peer.stop)
        return peer

    def wait_for_routing_widgets(self, app, shown):
        """Waits until the routing widgets are all shown, or all hidden; returns how long that took."""
        started = time.monotonic()
        deadline = started + ACTION_TIMEOUT
        while True:
            colours = panel.panel_pixels(app, panel.ROUTING_WIDGET_POINTS)
            hidden = [name for name, colour in colours.items() if colour == panel.BACKGROUND]
            # In Split every routing widget shows.
            if (not hidden) if shown else len(hidden) == len(colours):
                return time.monotonic() - started
            if time.monotonic() > deadline:
                self.fail(f"routing widgets hidden: {hidden}, expected {'none' if shown else 'all'}")
            time.sleep(0.1)

    def test_switched_off_the_controls_hide_and_switched_on_it_gets_its_set_without_a_click(self):
        self.start_peer()
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()
        self.wait_for_routing_widgets(app, shown=True)

        self.peer.stop()
        took = self.wait_for_routing_widgets(app, shown=False)
        print(f"\n  switched off: controls hidden after {took:.2f} s", file=sys.stderr)

        # Nothing is sent while no amplifier is there: another port hears nothing.
        other = self.another_peer("Sim Synth")
        panel.click(app, panel.STEREO_MIX)  # hidden: the click lands on the background
        time.sleep(1.5)
        self.assertEqual(other.lines(), [])

        started = time.monotonic()
        self.start_peer()
        with self.expect_sent(SPLIT_SET):
            pass
        print(f"  switched on: set received after {time.monotonic() - started:.2f} s", file=sys.stderr)
        self.wait_for_routing_widgets(app, shown=True)
        self.assert_nothing_more()
        self.assertEqual(other.lines(), [])

    def test_unplugged_while_another_amplifier_port_exists_that_one_takes_over_and_keeps_it(self):
        first = self.start_peer("TAMRIN Sim A")
        second = self.another_peer("TAMRIN Sim B")
        self.assertLess(output_port_names().index("TAMRIN Sim A"), output_port_names().index("TAMRIN Sim B"))
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()
        self.assertEqual(second.lines(), [])

        first.stop()
        self.assertEqual(second.wait_for(len(SPLIT_SET), ACTION_TIMEOUT), SPLIT_SET)

        # Plugged in again: the port in use stays, the returning one hears nothing.
        self.peer = Peer("TAMRIN Sim A")
        self.addCleanup(self.peer.stop)
        time.sleep(2.0)
        self.assertEqual(self.peer.lines(), [])
        self.assertEqual(second.lines(), SPLIT_SET)

        panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "8")
        self.assertEqual(second.wait_for(len(SPLIT_SET) + 3, ACTION_TIMEOUT)[len(SPLIT_SET):],
                         ["B0 63 01", "B0 62 0A", "B0 06 08"])  # (1, 10, 8)
        self.assert_nothing_more()

    def test_an_unrelated_port_coming_and_going_sends_nothing_and_typing_still_reaches_the_amplifier(self):
        self.start_peer()
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()

        other = self.another_peer("Sim Synth")
        time.sleep(1.5)
        other.stop()
        time.sleep(1.5)
        self.assert_nothing_more()
        self.assertEqual(other.lines(), [])

        with self.expect_sent(["B0 06 09"]):  # (1, 11, 9): the number sent last
            panel.type_into_text_box(app, panel.SLIDER2_TEXT_BOX, "9")
        self.assert_nothing_more()

    def test_an_open_pop_up_does_not_stay_offering_a_port_that_has_gone(self):
        self.start_peer()
        synth = self.another_peer("Sim Synth")
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()

        panel.click(app, panel.DEVICE_LIST)
        panel.wait_for_menu(app)
        synth.stop()

        deadline = time.monotonic() + ACTION_TIMEOUT
        while app.xvfb.run("xdotool", "search", "--onlyvisible", "--name", "^menu$", check=False).split():
            self.assertLess(time.monotonic(), deadline, "the pop-up still shows the old list")
            time.sleep(0.1)

        # Opened again, it lists what is there; choosing the amplifier again changes nothing.
        panel.pick_from_device_list(app, output_port_names(), "TAMRIN Sim")
        self.assert_nothing_more()


if __name__ == "__main__":
    unittest.main()
