"""The keys of the window reach a screen reader first, as a GTK window's do:
a reader's key listener (python3-pyatspi, through at-spi2-core's registry)
hears each press and release before the window has it; the keys it consumes
never reach the window, the others do, in order. gtk3-widget-factory in the
same harness is the yardstick."""

import os
import signal
import unittest

from appprocess import OnXvfb
from screenreader import TIMEOUT, AccessibilityBus, accessibility_bus_address, registry_pid
from sessionbus import SessionBus
from waiting import wait_until
from yardstick import GTK, WINDOW, open_window_or_yardstick


class Program:
    """The window or the yardstick on a desktop of its own, keys typed into it."""

    def __init__(self, test, name):
        self.name = name
        self.session = session = SessionBus()
        test.addCleanup(session.stop)
        self.bus = AccessibilityBus(test.xvfb, session)
        test.addCleanup(self.bus.stop)
        self.xvfb = test.xvfb
        self.app, self.window = open_window_or_yardstick(test.addCleanup, test.xvfb, session, self.bus, name)
        wait_until(lambda: name in self.bus.applications(), f"{name} is on the desktop", timeout=TIMEOUT)
        # The widget factory focuses a control as it starts; the window at the first Tab.
        # That one takes the pointer into the window, which without a window manager
        # has the keyboard focus from then on.
        if name == WINDOW:
            self.app.press_keys("Tab")
        wait_until(lambda: self.focused() != "none", f"{name} has given a control the focus", timeout=TIMEOUT)

    def press(self, *keys):
        """Typed as a user types (XTEST), into the window with the keyboard focus."""
        if self.name == WINDOW:
            self.xvfb.run("xdotool", "key", *keys)
        else:
            self.xvfb.run("xdotool", "windowfocus", "--sync", self.window, "key", *keys)

    def focused(self):
        return self.bus.reader("focused", application=self.name)[0]


class ReadersKeysTest(OnXvfb):
    def test_each_key_goes_to_the_reader_first_and_what_it_consumes_stays_there(self):
        for name in (GTK, WINDOW):
            with self.subTest(program=name):
                program = Program(self, name)
                first = program.focused()

                # A listener that consumes nothing: the keys reach the program, in order.
                listener = program.bus.listen("keys")
                self.addCleanup(listener.stop)
                listener.take()
                program.press("shift+Tab")
                before = wait_until(lambda: program.focused() not in (first, "none") and program.focused(),
                                    "shift+Tab moved the focus back", timeout=TIMEOUT)
                program.press("Tab")
                wait_until(lambda: program.focused() == first, "Tab moved it on again", timeout=TIMEOUT)
                self.assertEqual(listener.take(), ["press Shift_L", "press ISO_Left_Tab", "release Shift_L", "release Tab",
                                                   "press Tab", "release Tab"])
                listener.stop()

                # One that consumes Tab: only shift+Tab moves the focus.
                listener = program.bus.listen("keys", "Tab")
                self.addCleanup(listener.stop)
                listener.take()
                program.press("Tab", "shift+Tab")
                listener.wait_for(lambda line: line == "release Tab consumed" and listener.lines.count(line) == 2)
                wait_until(lambda: program.focused() == before, "the focus is where shift+Tab alone puts it",
                           timeout=TIMEOUT)
                print(f"\n{name}: {listener.lines}")
                self.assertEqual(listener.take(), ["press Tab consumed", "release Tab consumed", "press Shift_L",
                                                   "press ISO_Left_Tab", "release Shift_L", "release Tab consumed"])

    def test_a_registry_that_does_not_answer_keeps_no_key_from_the_window(self):
        program = Program(self, WINDOW)
        registry = registry_pid(accessibility_bus_address(program.session))
        os.kill(registry, signal.SIGSTOP)
        self.addCleanup(os.kill, registry, signal.SIGCONT)

        program.press("ctrl+q")

        self.assertEqual(program.app.wait(timeout=TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
