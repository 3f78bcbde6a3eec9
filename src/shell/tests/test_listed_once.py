"""The window on the desktop's list of applications: listed once, whichever
starts first, the registry or the window, and when the registry starts again
under it; gtk3-widget-factory in the same orders as the yardstick."""

import os
import signal
import unittest

from appprocess import App, dispose_app, OnXvfb, TemporaryHome
from screenreader import TIMEOUT, AccessibilityBus, accessibility_bus_address, listed_names, registry_pid, \
    start_registry
from sessionbus import SessionBus
from waiting import wait_until
from yardstick import GTK, WINDOW, start_yardstick


class ListedOnceTest(OnXvfb):
    def desktop(self):
        session = SessionBus()
        self.addCleanup(session.stop)
        bus = AccessibilityBus(self.xvfb, session)
        self.addCleanup(bus.stop)
        return session, bus, accessibility_bus_address(session)

    def launch(self, program, session, bus):
        if program == WINDOW:
            home = TemporaryHome()
            self.addCleanup(home.remove)
            app = App(self.xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": session.address})
            self.addCleanup(dispose_app, app)
            return
        start_yardstick(self.addCleanup, bus)

    def listings(self, address, name):
        """How often the registry lists it, once it is there."""
        wait_until(lambda: name in listed_names(address), f"{name} is on the desktop", timeout=TIMEOUT)
        listed = listed_names(address)
        print(f"\n{name}: {listed}")
        return listed.count(name)

    def test_in_every_start_order(self):
        for program in (GTK, WINDOW):
            with self.subTest(program=program, first="the program, the registry not yet started"):
                session, bus, address = self.desktop()
                self.assertIsNone(registry_pid(address))
                self.launch(program, session, bus)
                self.assertEqual(self.listings(address, program), 1)

            with self.subTest(program=program, first="the registry, as a reader started it"):
                session, bus, address = self.desktop()
                start_registry(address)
                self.assertIsNotNone(registry_pid(address))
                self.launch(program, session, bus)
                self.assertEqual(self.listings(address, program), 1)

                # The registry ends and a reader starts it again: it asks the applications to join anew.
                os.kill(registry_pid(address), signal.SIGKILL)
                wait_until(lambda: registry_pid(address) is None, "the registry has gone", timeout=TIMEOUT)
                start_registry(address)
                self.assertEqual(self.listings(address, program), 1)


if __name__ == "__main__":
    unittest.main()
