"""A click is handled at once even when nothing else happens on the X server
after it. The framework reads X events only when the display connection is
readable; a request of its own that waits for a reply (its timers ask where
the pointer is) can make Xlib read a click into its queue on the way, and the
connection then stays quiet until some other event arrives."""

import ctypes
import random
import statistics
import sys
import time
import unittest

import panelactions as panel
from e2ecase import EndToEndTest
from midisets import STEREO_MIX_SET_AT_DEFAULTS

# A click lands in the unlucky moment a few times in a hundred (measured in
# the guest before the mend), so it takes this many to mean it.
CLICKS = 200
LIMIT = 1.0  # seconds from the button's release to the first message at the peer
GIVE_UP = 5.0


class XTestButton:
    """The left button pressed and released through the XTEST extension, as
    xdotool does it, but over one open connection: the moment of each release
    is then known to the millisecond, not blurred by starting a process."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise AssertionError(f"cannot open display {display}")

    def click(self, held):
        """Holds the button down for a while, as a hand does; returns the moment
        the release reached the X server."""
        self.xtest.XTestFakeButtonEvent(self.display, 1, True, 0)
        self.x11.XSync(self.display, False)
        time.sleep(held)
        self.xtest.XTestFakeButtonEvent(self.display, 1, False, 0)
        self.x11.XSync(self.display, False)
        return time.monotonic()

    def close(self):
        self.x11.XCloseDisplay(self.display)


class ClickLatencyTest(EndToEndTest):
    def test_every_click_is_handled_within_a_second_with_no_x_traffic_after_it(self):
        self.start_peer()
        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            app = self.start_app()
        # The pointer rests on "Stereo Mix", the mode that is on: every click there sends its set again.
        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            panel.click(app, panel.STEREO_MIX)
        button = XTestButton(self.xvfb.display)
        self.addCleanup(button.close)

        rng = random.Random(6)
        latencies, late = [], []
        for number in range(1, CLICKS + 1):
            time.sleep(rng.uniform(0.0, 0.3))  # at any moment of the application's timers and repaints
            already = len(self.peer.lines())
            released = button.click(held=rng.uniform(0.0, 0.1))  # a press and a release, nothing else
            self.peer.wait_for(already + len(STEREO_MIX_SET_AT_DEFAULTS), GIVE_UP)
            with self.peer.arrived:
                arrivals = self.peer.received[already:]
            if not arrivals:
                late.append(f"click {number}: nothing within {GIVE_UP:.0f} s")
                self.unblock(app, already + len(STEREO_MIX_SET_AT_DEFAULTS))
                continue
            latency = arrivals[0][0] - released
            latencies.append(latency)
            if latency > LIMIT:
                late.append(f"click {number}: {latency:.2f} s")
            self.assertEqual([line for _, line in arrivals], STEREO_MIX_SET_AT_DEFAULTS)

        if latencies:
            print(f"\nrelease to first message, {len(latencies)} of {CLICKS} clicks: "
                  f"median {statistics.median(latencies):.3f} s, max {max(latencies):.3f} s",
                  file=sys.stderr)
        self.assertEqual(late, [], f"{len(late)} of {CLICKS} clicks were not handled within {LIMIT} s")

    def unblock(self, app, count):
        """Once a stalled click has been counted, an X event of another kind lets it
        through, so that the clicks after it are measured on their own."""
        app.xvfb.run("xdotool", "mousemove_relative", "--sync", "1", "0")
        app.xvfb.run("xdotool", "mousemove_relative", "--sync", "--", "-1", "0")
        self.peer.wait_for(count, 20)


if __name__ == "__main__":
    unittest.main()
