"""The standard interfaces of the window's object (Properties' Get, Set and
GetAll, Peer's Ping and GetMachineId) held to their whole signature, each
case beside what a desktop application (a Gio.Application on the same bus)
answers: a call either takes no argument more or less than its signature, or
is refused, and nothing is applied; the empty interface names none. Where
the window's answer differs from the yardstick's, the table says so: a wrong
signature is InvalidArgs here, as for the window's own methods (GDBus says
UnknownMethod), and Peer's methods answer without an interface field as
D-Bus dispatches such a call (GDBus does not)."""

import os
import subprocess
import sys
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from appprocess import launch_app, OnXvfb, settings_xml, TemporaryHome  # noqa: E402
from sessionbus import INTERFACE, OBJECT, SERVICE, SessionBus  # noqa: E402
from waiting import wait_until  # noqa: E402

YARDSTICK = "com.vantrel.Yardstick"
PROPERTIES = "org.freedesktop.DBus.Properties"
PEER = "org.freedesktop.DBus.Peer"
INVALID = "org.freedesktop.DBus.Error.InvalidArgs"
UNKNOWN = "org.freedesktop.DBus.Error.UnknownMethod"


class Target:
    """An object with an interface and a property to name in a call."""

    def __init__(self, name, path, interface, property, value):
        self.name, self.path, self.interface, self.property, self.value = name, path, interface, property, value


WINDOW = Target(SERVICE, OBJECT, INTERFACE, "MixLevel", GLib.Variant("i", 9))
APPLICATION = Target(YARDSTICK, "/com/vantrel/Yardstick", "org.gtk.Application", "Busy", GLib.Variant("b", True))

# name, interface field, member, signature, arguments of a target, the window's answer, the yardstick's
CASES = [
    ("Get", PROPERTIES, "Get", "(ss)", lambda t: (t.interface, t.property), "ok", "ok"),
    ("Get with an argument more", PROPERTIES, "Get", "(ssi)", lambda t: (t.interface, t.property, 1), INVALID, UNKNOWN),
    ("Get with an argument less", PROPERTIES, "Get", "(s)", lambda t: (t.interface,), INVALID, UNKNOWN),
    ("Get with none", PROPERTIES, "Get", "()", lambda t: (), INVALID, UNKNOWN),
    ("Get of the empty interface", PROPERTIES, "Get", "(ss)", lambda t: ("", t.property), INVALID, INVALID),
    ("Get without an interface field", None, "Get", "(ss)", lambda t: (t.interface, t.property), UNKNOWN, UNKNOWN),
    ("Set with an argument more", PROPERTIES, "Set", "(ssvs)", lambda t: (t.interface, t.property, t.value, "x"),
     INVALID, UNKNOWN),
    ("Set with an argument less", PROPERTIES, "Set", "(ss)", lambda t: (t.interface, t.property), INVALID, UNKNOWN),
    ("Set of the empty interface", PROPERTIES, "Set", "(ssv)", lambda t: ("", t.property, t.value), INVALID, INVALID),
    ("GetAll", PROPERTIES, "GetAll", "(s)", lambda t: (t.interface,), "ok", "ok"),
    ("GetAll with an argument more", PROPERTIES, "GetAll", "(ss)", lambda t: (t.interface, "x"), INVALID, UNKNOWN),
    ("GetAll with none", PROPERTIES, "GetAll", "()", lambda t: (), INVALID, UNKNOWN),
    ("GetAll of the empty interface", PROPERTIES, "GetAll", "(s)", lambda t: ("",), INVALID, INVALID),
    ("Ping", PEER, "Ping", "()", lambda t: (), "ok", "ok"),
    ("Ping with an argument", PEER, "Ping", "(s)", lambda t: ("x",), INVALID, UNKNOWN),
    ("Ping without an interface field", None, "Ping", "()", lambda t: (), "ok", UNKNOWN),
    ("GetMachineId", PEER, "GetMachineId", "()", lambda t: (), "ok", "ok"),
    ("GetMachineId with an argument", PEER, "GetMachineId", "(s)", lambda t: ("x",), INVALID, UNKNOWN),
    ("GetMachineId without an interface field", None, "GetMachineId", "()", lambda t: (), "ok", UNKNOWN),
]

GAPPLICATION = """
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
app = Gio.Application(application_id="%s", flags=Gio.ApplicationFlags.IS_SERVICE)
app.connect("activate", lambda a: None)
app.hold()
app.run([])
""" % YARDSTICK


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)


def has_owner(connection, name):
    return connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "NameHasOwner", GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE, 5000,
                                None).unpack()[0]


def send(connection, target, interface, member, signature, arguments):
    """The call as it goes on the wire, the interface field left out where None; "ok" and the
    reply's values, or the error's name."""
    message = Gio.DBusMessage.new_method_call(target.name, target.path, interface, member)
    if signature != "()":
        message.set_body(GLib.Variant(signature, arguments))
    reply, _ = connection.send_message_with_reply_sync(message, Gio.DBusSendMessageFlags.NONE, 10000, None)
    if reply.get_message_type() == Gio.DBusMessageType.ERROR:
        return reply.get_error_name(), None
    body = reply.get_body()
    return "ok", body.unpack() if body is not None else ()


class StandardInterfacesTest(OnXvfb):
    def test_each_call_is_answered_as_the_table_says_beside_a_desktop_application(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1))

        yardstick = subprocess.Popen(["/usr/bin/python3", "-c", GAPPLICATION],
                                     env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address))
        self.addCleanup(yardstick.wait)
        self.addCleanup(yardstick.kill)
        app = launch_app(self.addCleanup, self.xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": bus.address})

        caller = connect(bus.address)
        self.addCleanup(caller.close_sync, None)
        for name in (SERVICE, YARDSTICK):
            wait_until(lambda: has_owner(caller, name), f"{name} on the bus", 30)

        machine = {}
        for name, interface, member, signature, arguments, window, application in CASES:
            for target, expected in ((APPLICATION, application), (WINDOW, window)):
                with self.subTest(name, of=target.name):
                    answer, values = send(caller, target, interface, member, signature, arguments(target))
                    self.assertEqual(answer, expected)
                    if member == "GetMachineId" and answer == "ok":
                        machine[target.name] = values

        # Nothing refused was applied; and both name the same machine.
        self.assertEqual(send(caller, WINDOW, PROPERTIES, "Get", "(ss)", (INTERFACE, "MixLevel")), ("ok", (4,)))
        self.assertEqual(machine[SERVICE], machine[YARDSTICK])

        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
