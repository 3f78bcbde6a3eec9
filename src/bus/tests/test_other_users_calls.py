"""Another user's calls are refused on either bus the window serves, even
where the bus's policy lets any user in: on the session bus (the amplifier's
object and the desktops' Activate) and on the accessibility bus (the screen
readers' objects). The caller's user is asked of the bus once per connection,
not once per call, and the user's own calls, also those sent before that
answer came, are answered in order."""

import os
import re
import subprocess
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from appprocess import launch_app, OnXvfb, other_user, settings_xml, TemporaryHome  # noqa: E402
from busmonitor import BusMonitor  # noqa: E402
from openbus import OpenBus, gdbus_as  # noqa: E402
from sessionbus import INTERFACE, OBJECT, SERVICE  # noqa: E402
from waiting import wait_until  # noqa: E402

START = settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1)
ROOT = "/org/a11y/atspi/accessible/root"
ASKING = ("GetConnectionUnixUser", "GetConnectionCredentials", "GetConnectionUnixProcessID")


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)


def call(connection, destination, path, interface, member, arguments=None):
    return connection.call_sync(destination, path, interface, member, arguments, None, Gio.DBusCallFlags.NONE, 10000,
                                None).unpack()


def owner_of(connection, name):
    try:
        return call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetNameOwner", GLib.Variant("(s)", (name,)))[0]
    except GLib.Error:
        return None


def pipelined(connection, destination, path, interface, member, calls):
    """The calls sent one after the other without waiting for any answer; their answers, in order."""
    context = GLib.MainContext.get_thread_default() or GLib.MainContext.default()
    answers = [None] * len(calls)

    def answered(source, result, index):
        try:
            answers[index] = source.call_finish(result).unpack()
        except GLib.Error as error:
            answers[index] = error.message

    for index, arguments in enumerate(calls):
        connection.call(destination, path, interface, member, arguments, None, Gio.DBusCallFlags.NONE, 10000, None,
                        answered, index)
    wait_until(lambda: (context.iteration(False), all(a is not None for a in answers))[1], "the answers", 30, 0)
    return answers


def questions_about(monitor, asker, caller):
    """How often the asker asked the bus who the caller is."""
    return sum(1 for m in monitor.taken() if m.kind == "call" and m.sender == asker and m.member in ASKING
               and m.destination == "org.freedesktop.DBus" and m.body[:1] == (caller,))


@unittest.skipIf(other_user() is None, "needs root, to call as another user")
class OtherUsersCallsTest(OnXvfb):
    def setUp(self):
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        self.home.write_settings(START)
        self.session = self.open_bus()

    def open_bus(self):
        bus = OpenBus()
        self.addCleanup(bus.stop)
        return bus

    def start(self, env=None):
        app = launch_app(self.addCleanup, self.xvfb, self.home.path, env=dict(env or {}, DBUS_SESSION_BUS_ADDRESS=self.session.address))
        return app

    def test_on_the_session_bus_another_users_calls_are_refused_and_the_users_own_answered(self):
        monitor = BusMonitor(self.session.address)
        self.addCleanup(monitor.stop)
        app = self.start()
        mine = connect(self.session.address)
        self.addCleanup(mine.close_sync, None)
        window = wait_until(lambda: owner_of(mine, SERVICE), "the window's name on the bus", 30)

        refused = {
            "MixLevel set": ("org.freedesktop.DBus.Properties.Set", INTERFACE, "MixLevel", "<9>"),
            "MixLevel read": ("org.freedesktop.DBus.Properties.Get", INTERFACE, "MixLevel"),
            "SetRouting": (f"{INTERFACE}.SetRouting", "split", "[9, 9]"),
            "Activate": ("org.freedesktop.Application.Activate", "{}"),
        }
        for name, (method, *arguments) in refused.items():
            with self.subTest(name):
                run = gdbus_as("nobody", self.session.address, SERVICE, OBJECT, method, *arguments)
                self.assertNotEqual(run.returncode, 0, run.stdout)
                self.assertIn("org.freedesktop.DBus.Error.AccessDenied", run.stderr)

        # The user's own: five writes sent at once, before the window can know who sends them.
        answers = pipelined(mine, SERVICE, OBJECT, "org.freedesktop.DBus.Properties", "Set",
                            [GLib.Variant("(ssv)", (INTERFACE, "MixLevel", GLib.Variant("i", v))) for v in (1, 8, 2, 6, 7)])
        self.assertEqual(answers, [()] * 5)
        self.assertEqual(call(mine, SERVICE, OBJECT, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (INTERFACE, "MixLevel"))), (7,))
        self.assertEqual(questions_about(monitor, window, mine.get_unique_name()), 1)

        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(), 0, app.stderr)
        self.assertEqual(self.home.read_settings(), settings_xml(VolumeMix=7, VolumeCh1=3, VolumeCh2=5, StereoMode=1))

    def test_on_the_accessibility_bus_another_users_calls_are_refused_and_a_caller_is_asked_about_once(self):
        # No launcher on the session bus: the window finds the accessibility bus through the display.
        accessibility = self.open_bus()
        # The X server forgets its root's properties when its last client leaves: one stays.
        holder = subprocess.Popen(["xprop", "-root", "-spy", "AT_SPI_BUS"], env=self.xvfb.env(),
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        holder.stdout.readline()
        self.xvfb.run("xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", accessibility.address)
        self.addCleanup(self.xvfb.run, "xprop", "-root", "-remove", "AT_SPI_BUS")
        monitor = BusMonitor(accessibility.address)
        self.addCleanup(monitor.stop)
        app = self.start()

        mine = connect(accessibility.address)
        self.addCleanup(mine.close_sync, None)

        def window_on_the_bus():
            for name in call(mine, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames")[0]:
                if name.startswith(":") and name != mine.get_unique_name() and name != monitor.connection.get_unique_name():
                    pid = call(mine, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]
                    if pid == app.process.pid:
                        return name
            return None

        window = wait_until(window_on_the_bus, "the window on the accessibility bus", 30)

        for method, arguments in (("org.a11y.atspi.Accessible.GetRole", ()),
                                  ("org.freedesktop.DBus.Properties.Get", ("org.a11y.atspi.Accessible", "Name"))):
            with self.subTest(method):
                run = gdbus_as("nobody", accessibility.address, window, ROOT, method, *arguments)
                self.assertNotEqual(run.returncode, 0, run.stdout)
                self.assertIn("org.freedesktop.DBus.Error.AccessDenied", run.stderr)

        roles = pipelined(mine, window, ROOT, "org.a11y.atspi.Accessible", "GetRole", [None] * 5)
        self.assertEqual(len(set(map(str, roles))), 1, roles)
        self.assertIsInstance(roles[0][0], int, roles)
        self.assertEqual(call(mine, window, ROOT, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")))[0], "Tamrin Mirovel")
        self.assertEqual(questions_about(monitor, window, mine.get_unique_name()), 1)

        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
