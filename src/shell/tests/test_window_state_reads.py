"""A screen reader reading the window's tree does not make the window ask the
X server whether it is minimised, object by object: the window knows from
what the X server last told it. The application's X traffic through xtrace,
on a desktop with a window manager (which gives windows their WM_STATE)."""

import os
import re
import subprocess
import unittest

from appprocess import launch_app, OnADesktop, TemporaryHome
from screenreader import TIMEOUT, AccessibilityBus
from sessionbus import SessionBus
from waiting import wait_until

READS = 3


def free_display():
    return next(n for n in range(600, 900) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))


class WindowStateReadsTest(OnADesktop):
    def test_reading_the_tree_asks_the_x_server_nothing_about_the_windows_state(self):
        session = SessionBus()
        self.addCleanup(session.stop)
        bus = AccessibilityBus(self.xvfb, session)
        self.addCleanup(bus.stop)
        home = TemporaryHome()
        self.addCleanup(home.remove)
        trace = os.path.join(home.path, "x.trace")
        app = launch_app(self.addCleanup, self.xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": session.address},
                         wrapper=("xtrace", "-n", "-d", self.xvfb.display, "-D", f":{free_display()}", "-o", trace, "--"))
        wait_until(lambda: "Tamrin Mirovel" in bus.applications(), "the window joined", timeout=TIMEOUT)

        def state_requests():
            with open(trace, errors="replace") as f:
                return len(re.findall(r'Request\(20\): GetProperty .*property=0x[0-9a-f]+\("WM_STATE"\)', f.read()))

        tree = bus.tree()
        before = state_requests()
        for _ in range(READS):
            tree = bus.tree()
        asked = state_requests() - before
        print(f"\n{asked} WM_STATE requests for {READS} reads of {len(tree)} objects")
        self.assertEqual(asked, 0)

        # What the X server says next, the window knows: minimised, then back.
        def frame_showing():
            frame = next(line for line in bus.tree() if line.startswith("  frame 'Tamrin Mirovel'"))
            return "showing" in frame.split("]")[0]

        self.assertTrue(frame_showing())
        self.xvfb.run("xdotool", "windowminimize", "--sync", app.window)
        wait_until(lambda: not frame_showing(), "the minimised window is not showing", timeout=TIMEOUT)
        self.xvfb.run("xdotool", "windowactivate", "--sync", app.window)
        wait_until(frame_showing, "the window is showing again", timeout=TIMEOUT)


if __name__ == "__main__":
    unittest.main()
