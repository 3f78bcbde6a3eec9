"""Asleep when nothing happens: an idle window makes no X request and hardly
wakes, with the pointer away from it, resting on it, or after a tooltip has
shown; tooltips still show where and when they did."""

import glob
import re
import tempfile
import time
import unittest

from PIL import Image

from appprocess import SCREEN, launch_app, OnADesktop, OnXvfb, quit_app, TemporaryHome
import panelactions as panel
from waiting import wait_until
from xrequests import RequestCounter

# The program stops the framework's focus check this long after the last X
# event (SleepingWindows::focusSettleMilliseconds), with a margin.
SETTLE = 3.5
IDLE_STRETCH = 2


def voluntary_wake_ups(pid):
    """The times its threads slept and woke of their own accord (a poll, a timer), all threads."""
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
        except FileNotFoundError:
            pass
    return total


def visible(xvfb, name):
    return xvfb.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).split()


class IdleCase(unittest.TestCase):
    def start(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, self.xvfb, home.path)
        return app

    def point_at(self, app, at):
        left, top = panel.panel_origin(app)
        x, y, *_ = app.geometry()
        self.xvfb.run("xdotool", "mousemove", "--sync", str(x + left + at[0]), str(y + top + at[1]))

    def idle_requests_and_wake_ups(self, app):
        """The X requests and wake-ups over an idle stretch, once what came before has settled."""
        time.sleep(SETTLE)
        counter = RequestCounter(self.xvfb, app.window)
        counter.start()
        wakes = voluntary_wake_ups(app.process.pid)
        time.sleep(IDLE_STRETCH)
        wakes = voluntary_wake_ups(app.process.pid) - wakes
        return counter.stop(), wakes

    def assertAsleep(self, app):
        requests, wakes = self.idle_requests_and_wake_ups(app)
        self.assertEqual(requests, [], "X requests (their major codes) while nothing happens")
        # The framework's timer thread alone wakes every 100 ms, which cannot
        # be changed from outside; a poll or a timer at the display's rate
        # would add hundreds a second.
        self.assertLess(wakes, 25 * IDLE_STRETCH, "wake-ups while nothing happens")


class IdleWindowTest(IdleCase, OnXvfb):
    def test_no_x_request_and_no_poll_with_the_pointer_away_on_the_window_and_after_a_tooltip(self):
        app = self.start()
        with self.subTest("the pointer away from the window"):
            self.xvfb.run("xdotool", "mousemove", "--sync", "5", "5")
            self.assertAsleep(app)

        with self.subTest("the pointer resting on the panel, where no tip is"):
            self.point_at(app, (300, 380))
            self.assertAsleep(app)

        with self.subTest("the pointer resting on Refresh, its tip shown"):
            self.point_at(app, panel.REFRESH)
            wait_until(lambda: visible(self.xvfb, "tooltip"), "Refresh's tooltip shows")
            self.assertAsleep(app)
            self.assertTrue(visible(self.xvfb, "tooltip"), "the tip stays while the pointer rests")

        # And it wakes for what happens: a click on Split is painted.
        before = self.picture(app)
        self.point_at(app, panel.SPLIT)
        self.xvfb.run("xdotool", "click", "1")
        wait_until(lambda: self.picture(app) != before, "the click on Split is painted")

    def picture(self, app):
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            return Image.open(app.screenshot(shot.name)).convert("RGB").tobytes()


class TooltipTest(IdleCase, OnXvfb):
    """A tip shows beside the pointer resting on a control, as the framework
    places it, and goes when the pointer leaves the window or clicks."""

    def tip_geometry(self):
        window = visible(self.xvfb, "tooltip")[0]
        info = self.xvfb.run("xwininfo", "-id", window)
        value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def pointer(self):
        out = self.xvfb.run("xdotool", "getmouselocation", "--shell")
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"])

    def test_a_tip_beside_the_resting_pointer_gone_when_it_leaves_or_clicks(self):
        app = self.start()
        for leave in ("the pointer leaves the window", "a click"):
            with self.subTest(leave):
                self.xvfb.run("xdotool", "mousemove", "--sync", "5", "5")
                self.point_at(app, panel.REFRESH)
                wait_until(lambda: visible(self.xvfb, "tooltip"), "Refresh's tooltip shows")

                # The framework's place: left of the pointer in the screen's
                # right half, right of it in the left half; below it in the upper half.
                x, y, width, height = self.tip_geometry()
                px, py = self.pointer()
                screen_width, screen_height = SCREEN
                if px > screen_width // 2:
                    self.assertEqual(x + width, px - 12)
                else:
                    self.assertEqual(x, px + 24)
                self.assertEqual(y, py + 6 if py <= screen_height // 2 else py - height - 6)

                if leave == "a click":
                    self.xvfb.run("xdotool", "click", "1")
                else:
                    self.xvfb.run("xdotool", "mousemove", "--sync", "5", "5")
                wait_until(lambda: not visible(self.xvfb, "tooltip"), f"the tip goes at {leave}")
        quit_app(self, app)


class IdleUnderAWindowManagerTest(IdleCase, OnADesktop):
    """A window manager gives the window focus and frames it, which the focus check follows."""

    def test_no_x_request_once_the_window_manager_has_framed_and_focused_it(self):
        app = self.start()
        self.xvfb.run("xdotool", "windowfocus", "--sync", app.window)
        self.assertAsleep(app)


if __name__ == "__main__":
    unittest.main()
