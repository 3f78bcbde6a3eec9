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
from midisets import SPLIT_SET, STORED_SPLIT

STORED = settings_xml(**STORED_SPLIT)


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

    @staticmethod
    def wait_for_routing_widgets(app, shown):
        """Waits until the routing widgets are all shown (in Split every one
        shows), or all hidden; returns how long that took."""
        return panel.wait_until_shown(app, panel.ROUTING_WIDGET_POINTS, shown)

    def test_switched_off_the_controls_hide_and_switched_on_it_gets_its_set_without_a_click(self):
        self.start_peer()
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()
        self.wait_for_routing_widgets(app, shown=True)

        self.peer.stop()
        took = self.wait_for_routing_widgets(app, shown=False)
        print(f"\n  switched off: controls hidden after {took:.2f} s", file=sys.stderr)

        # Nothing is sent while no amplifier is there: another port hears nothing,
        # neither when it comes nor at a click (hidden: it lands on the background).
        # The window handles both before the amplifier's return, whose set shows it.
        other = self.another_peer("Sim Synth")
        panel.click(app, panel.STEREO_MIX)

        started = time.monotonic()
        self.start_peer()
        with self.expect_sent(SPLIT_SET):
            pass
        print(f"  switched on: set received after {time.monotonic() - started:.2f} s", file=sys.stderr)
        self.assertEqual(other.lines(), [])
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
        # A level typed afterwards reaches the port in use: by then the window has
        # handled the return, which came first.
        self.peer = Peer("TAMRIN Sim A")
        self.addCleanup(self.peer.stop)
        panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "8")
        self.assertEqual(second.wait_for(len(SPLIT_SET) + 3, ACTION_TIMEOUT),
                         SPLIT_SET + ["B0 63 01", "B0 62 0A", "B0 06 08"])  # (1, 10, 8)
        self.assertEqual(self.peer.lines(), [])
        self.assert_nothing_more(peers=[self.peer, second])

    def test_an_unrelated_port_coming_and_going_sends_nothing_and_typing_still_reaches_the_amplifier(self):
        self.start_peer()
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()

        # Each level typed after a change reaches the amplifier alone: the window
        # has handled the change, which came first, and sent nothing for it.
        other = self.another_peer("Sim Synth")
        with self.expect_sent(["B0 06 09"]):  # (1, 11, 9): the number sent last
            panel.type_into_text_box(app, panel.SLIDER2_TEXT_BOX, "9")
        other.stop()
        with self.expect_sent(["B0 06 04"]):  # (1, 11, 4)
            panel.type_into_text_box(app, panel.SLIDER2_TEXT_BOX, "4")
        self.assert_nothing_more()
        self.assertEqual(other.lines(), [])

    def test_an_open_pop_up_does_not_stay_offering_a_port_that_has_gone(self):
        self.start_peer()
        synth = self.another_peer("Sim Synth")
        with self.expect_sent(SPLIT_SET):
            app = self.start_with_stored_split()

        panel.click(app, panel.DEVICE_LIST)
        panel.wait_for_menu(app)
        synth.stop()
        # The pop-up does not stay offering the old list.
        panel.wait_until_no_menu(app)

        # Opened again, it lists what is there; choosing the amplifier again changes nothing.
        panel.pick_from_device_list(app, output_port_names(), "TAMRIN Sim")
        self.assert_nothing_more()


if __name__ == "__main__":
    unittest.main()
