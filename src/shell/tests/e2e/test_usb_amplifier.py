"""The amplifier plugged in and unplugged as a real USB MIDI device while the
window is open: the kernel's USB audio driver gives its card and its port, as
a user's amplifier does, and the bytes are read where the device receives them.
Made where the kernel can make such a device (the suite's QEMU guest)."""

import sys
import time
import unittest

import panelactions as panel
import usbamplifier
from appprocess import TemporaryHome, settings_xml
from e2ecase import ACTION_TIMEOUT, EndToEndTest
from midisets import SPLIT_SET, STORED_SPLIT
from usbamplifier import PORT, UsbAmplifier, writers_to

STORED = settings_xml(**STORED_SPLIT)
# How the application names itself on the sequencer.
APP_CLIENT = "Tamrin Mirovel"


class UsbAmplifierTest(EndToEndTest):
    @classmethod
    def setUpClass(cls):
        usbamplifier.required()
        super().setUpClass()

    def make_amplifier(self):
        amp = UsbAmplifier()
        self.addCleanup(amp.remove)
        return amp

    def plug_in_and_expect_the_set(self, amp, app):
        already = len(amp.lines())
        started = time.monotonic()
        amp.plug_in()
        received = amp.wait_for(already + len(SPLIT_SET), ACTION_TIMEOUT)[already:]
        took = time.monotonic() - started
        self.assertEqual(received, SPLIT_SET)
        # The port the window opened is the amplifier's own, not the gadget side's.
        self.assertEqual(writers_to(PORT), [APP_CLIENT])
        panel.wait_until_shown(app, panel.ROUTING_WIDGET_POINTS, shown=True)
        return took

    def test_plugged_in_it_gets_its_set_unplugged_the_controls_hide_plugged_again_the_set_again(self):
        amp = self.make_amplifier()
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(STORED)
        app = self.start_app(home)
        panel.wait_until_shown(app, panel.ROUTING_WIDGET_POINTS, shown=False)

        took = self.plug_in_and_expect_the_set(amp, app)
        print(f"\n  plugged in: set received after {took:.2f} s ({', '.join(SPLIT_SET)})", file=sys.stderr)

        started = time.monotonic()
        amp.unplug()
        panel.wait_until_shown(app, panel.ROUTING_WIDGET_POINTS, shown=False)
        print(f"  unplugged: controls hidden after {time.monotonic() - started:.2f} s", file=sys.stderr)

        took = self.plug_in_and_expect_the_set(amp, app)
        print(f"  plugged in again: set received after {took:.2f} s", file=sys.stderr)
        count = len(amp.lines())
        time.sleep(1.0)  # proof that nothing more was sent takes a while of nothing
        self.assertEqual(amp.lines()[count:], [])


if __name__ == "__main__":
    unittest.main()
