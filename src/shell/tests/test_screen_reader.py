"""The window as a screen reader finds it on a desktop: at-spi2-core's bus
launcher and registry on a session bus and an X server of the test's own,
and python3-pyatspi reading the window. Without an amplifier (no MIDI here):
its parts with the amplifier are in the end-to-end suite."""

import os
import signal
import time
import unittest

from Xlib import display

import busflood
import gi
from appprocess import dispose_app, launch_app, OnXvfb, settings_xml, TemporaryHome, Xvfb
from scaleddesktop import ScaledDesktop
from screenreader import TIMEOUT, AccessibilityBus, accessibility_bus_address, applications_on_bus
from waiting import wait_until
from sessionbus import SessionBus
from busmonitor import BusMonitor

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

# The panel inside the window: the framework's border and title bar around it.
PANEL_IN_WINDOW = (1, 27)


def folder_is_a_file(home):
    """~/Vantrel is a file: the settings cannot be saved at quit."""
    with open(os.path.dirname(home.settings_file), "w") as f:
        f.write("in the way")


class ScreenReaderTest(OnXvfb):
    def start(self, enabled=True, home=None, env=None, monitor=False):
        """The session bus, the accessibility bus on it, and the window; with
        `monitor`, what the session bus routes from before the window starts."""
        self.session = SessionBus()
        self.addCleanup(self.session.stop)
        self.bus = AccessibilityBus(self.xvfb, self.session, enabled=enabled)
        self.addCleanup(self.bus.stop)
        if monitor:
            self.monitor = BusMonitor(self.session.address)
            self.addCleanup(self.monitor.stop)
        if home is None:
            home = TemporaryHome()
            self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, self.xvfb, home.path,
                         env=dict({"DBUS_SESSION_BUS_ADDRESS": self.session.address}, **(env or {})))
        return app

    def joined(self):
        return "Tamrin Mirovel" in self.bus.applications()

    def has_acted_on(self, window, what, routed):
        """Once the session bus has routed the window what `routed` finds (in
        the monitor's messages), the window answers a ping: sent after that,
        it comes after it, so whatever the window did about it is done, and
        what it sent for it has been routed."""
        wait_until(lambda: routed(self.monitor.taken()), f"the bus routing the window {what}", timeout=TIMEOUT)
        pinger = Gio.DBusConnection.new_for_address_sync(
            self.session.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            pinger.call_sync(window, "/", "org.freedesktop.DBus.Peer", "Ping", None, None, Gio.DBusCallFlags.NONE,
                             int(TIMEOUT * 1000), None)
            me = pinger.get_unique_name()
            wait_until(lambda: any(m.kind == "return" and m.sender == window and m.destination == me
                                   for m in self.monitor.taken()), "the monitor seeing the window's answer", timeout=TIMEOUT)
        finally:
            pinger.close_sync(None)

    def calls_from(self, window, member):
        return [m for m in self.monitor.taken() if m.kind == "call" and m.sender == window and m.member == member]


class WithoutAnAmplifierTest(ScreenReaderTest):
    def test_the_window_as_a_reader_finds_it_where_it_is_on_the_screen(self):
        app = self.start()
        wait_until(self.joined, "the window joined the accessibility bus", timeout=TIMEOUT)
        left, top, width, height = app.geometry()
        x, y = left + PANEL_IN_WINDOW[0], top + PANEL_IN_WINDOW[1]

        tree = self.bus.tree()
        print("\n" + "\n".join(tree))
        self.assertEqual(tree[0], "application 'Tamrin Mirovel' []")
        self.assertEqual(tree[1], f"  frame 'Tamrin Mirovel' [active, enabled, sensitive, showing, visible] at ({left}, {top}, {width}, {height})")
        self.assertIn(f"      combo box 'Device Connection:' [collapsed, enabled, expandable, focusable, has popup, has tooltip, sensitive, showing, visible]"
                      f" text 'Please select...' labelled-by label 'Device Connection:' at ({x + 232}, {y + 144}, 216, 24)", tree)
        self.assertIn(f"      push button 'Refresh' [enabled, focusable, has tooltip, sensitive, showing, visible] at ({x + 448}, {y + 144}, 71, 24)", tree)
        # No amplifier: no mode and no level to read.
        self.assertFalse([line for line in tree if "radio button" in line or "slider" in line], tree)

    def test_at_any_scale_where_things_are_is_counted_in_the_screens_pixels(self):
        # The desktop's whole factor, or its text scaling (144 DPI: 1.5x).
        for scale, settings in ((2, dict(factor=2)), (1.5, dict(dpi=144))):
            with self.subTest(scale=scale):
                desktop = ScaledDesktop(self.xvfb, **settings)
                # Read while the desktop keeps the scale (the window follows it back when it
                # goes), once the window has settled where the scale puts it.
                try:
                    app = self.start()
                    wait_until(self.joined, "the window joined the accessibility bus", timeout=TIMEOUT)

                    def settled():
                        self.tree, self.where = self.bus.tree(), app.geometry()
                        return self.tree[1].endswith(" at ({}, {}, {}, {})".format(*self.where))

                    wait_until(settled, "the reader has the window where the X server has it", timeout=10)
                    tree, (left, top, width, height) = self.tree, self.where
                finally:
                    dispose_app(app)
                    desktop.stop()
                self.assertEqual((width, height), (round(602 * scale), round(428 * scale)))

                def pixels(x, y, w, h):
                    # Each edge where the window's drawing puts it from its corner, halves to the even pixel.
                    edge = lambda v: round(v * scale)
                    return left + edge(x), top + edge(y), edge(x + w) - edge(x), edge(y + h) - edge(y)

                refresh = [line for line in tree if "push button 'Refresh'" in line]
                self.assertEqual(len(refresh), 1, tree)
                x, y = PANEL_IN_WINDOW[0] + 448, PANEL_IN_WINDOW[1] + 144
                self.assertTrue(refresh[0].endswith(" at ({}, {}, {}, {})".format(*pixels(x, y, 71, 24))), refresh[0])

    def test_only_while_accessibility_is_on(self):
        self.start(enabled=False, monitor=True)

        # The window asks the launcher whether accessibility is on, and has the answer (off).
        def asked(messages):
            return [m.sender for m in messages
                    if m.kind == "call" and m.member == "GetAll" and m.body[:1] == ("org.a11y.Status",)]

        def answered(messages):
            return [m for m in messages for a in messages if a.kind == "call" and a.member == "GetAll"
                    and a.body[:1] == ("org.a11y.Status",) and m.kind in ("return", "error")
                    and m.destination == a.sender and m.reply_serial == a.serial]

        wait_until(lambda: asked(self.monitor.taken()), "the window asking whether accessibility is on", timeout=TIMEOUT)
        window = asked(self.monitor.taken())[0]
        self.has_acted_on(window, "the launcher's answer", answered)
        self.assertEqual(self.calls_from(window, "GetAddress"), [], "asked for the accessibility bus while it is off")
        self.assertFalse(self.joined(), "on the bus while accessibility is off")

        # A screen reader starts (the launcher turns accessibility on with it): the window is there for it.
        self.bus.set_status(screen_reader=True)
        wait_until(self.joined, "the window joined when a reader started", timeout=TIMEOUT)

        # The reader stops, and accessibility stays on as the launcher keeps it: so does the window.
        def changes(messages):
            return [m for m in messages if m.kind == "signal" and m.member == "PropertiesChanged"
                    and m.body[:1] == ("org.a11y.Status",)]

        before = len(changes(self.monitor.taken()))
        self.bus.set_status(screen_reader=False)
        self.has_acted_on(window, "the change", lambda messages: len(changes(messages)) > before)
        self.assertTrue(self.joined(), "the window left while accessibility is on")

        # Accessibility turned off: the window goes.
        self.bus.set_status(is_enabled=False)
        wait_until(lambda: not self.joined(), "the window left the bus when accessibility was turned off", timeout=TIMEOUT)

    def test_without_a_session_bus_the_display_says_where_the_bus_is(self):
        # An X server of its own, connected to while it is new: the shared one resets as the
        # last test's clients leave, and would refuse a connection made just then.
        xvfb = Xvfb()
        self.addCleanup(xvfb.stop)
        # A desktop's X server has clients all along: Xvfb without any forgets the root window's properties.
        desktop = display.Display(xvfb.display)
        self.addCleanup(desktop.close)
        session = SessionBus()
        self.addCleanup(session.stop)
        self.bus = AccessibilityBus(xvfb, session)
        self.addCleanup(self.bus.stop)
        home = TemporaryHome()
        self.addCleanup(home.remove)

        # As over ssh with X forwarding: the display, and no session bus.
        app = launch_app(self.addCleanup, xvfb, home.path)
        wait_until(self.joined, "the window joined through the display's bus", timeout=TIMEOUT)


class SaveFailureBoxTest(ScreenReaderTest):
    def test_a_reader_reads_it_and_its_button_ends_the_program(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        folder_is_a_file(home)
        app = self.start(home=home)
        wait_until(self.joined, "the window joined the accessibility bus", timeout=TIMEOUT)

        app.click_close_button()

        def box_shown():
            return any(line.startswith("  dialog 'Settings not saved'") for line in self.bus.tree())

        wait_until(box_shown, "the reader found the message box", timeout=TIMEOUT)
        tree = self.bus.tree()
        print("\n" + "\n".join(tree))
        self.assertFalse([line for line in tree if "frame 'Tamrin Mirovel'" in line], "the main window stayed")
        self.assertTrue([line for line in tree if line.startswith("    label 'Settings not saved. The routing mode and the sensitivity levels")
                         and f"{os.path.dirname(home.settings_file)} is a file, not a folder.'" in line], tree)
        self.assertTrue([line for line in tree if line.startswith("    push button 'Quit'")], tree)

        self.assertEqual(self.bus.reader("do", "push button", "Quit"), ["True"])
        self.assertEqual(app.wait(), 1)


class QuitUnderAReadersLoadTest(ScreenReaderTest):
    CALLS = 50000

    def test_a_signal_closes_and_saves_before_the_queued_calls_are_answered(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                home = TemporaryHome()
                self.addCleanup(home.remove)
                home.write_settings(settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0))
                app = self.start(home=home)
                wait_until(self.joined, "the window joined the accessibility bus", timeout=TIMEOUT)
                address = accessibility_bus_address(self.session)
                window, = applications_on_bus(address)

                # A client that sends without reading: the window has all of it to answer.
                peer = busflood.connect(address)
                self.addCleanup(peer.close)
                calls = b"".join(busflood.method_call(2 + i, window, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", "GetItems")
                                 for i in range(self.CALLS))
                peer.sendall(calls)
                signalled = time.monotonic()
                app.signal(number)

                self.assertEqual(app.wait(timeout=TIMEOUT), 0, app.stderr)
                ended = time.monotonic() - signalled
                self.assertEqual(home.read_settings(), settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0, VolumeCh2=0))
                # The bus daemon answers with an error each call the window left; its Hello is the one other return.
                types = busflood.replies(peer, self.CALLS + 1, timeout=TIMEOUT)
                self.assertEqual(len(types), self.CALLS + 1)
                answered = types.count(2) - 1
                print(f"\n{number.name}: {answered} of {self.CALLS} calls answered, ended {ended:.2f} s after the signal")
                self.assertLess(answered, self.CALLS // 10)


if __name__ == "__main__":
    unittest.main()
