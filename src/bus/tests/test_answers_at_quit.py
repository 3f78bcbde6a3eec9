"""Every change the window saves at quit was answered to the client that
asked for it: eight clients write levels while the window quits by each
way a user or a session has, and a monitor on the bus rebuilds from the
answers the daemon delivered what the window must have saved.

TAMRIN_QUIT_ROUNDS sets how many quits of each way (1 by default); the
count of changes saved but never answered is printed."""

import os
import re
import signal
import subprocess
import sys
import threading
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from appprocess import launch_app, OnXvfb, settings_xml, TemporaryHome  # noqa: E402
from busmonitor import BusMonitor  # noqa: E402
from sessionbus import INTERFACE, OBJECT, SERVICE, SessionBus  # noqa: E402
from waiting import wait_until  # noqa: E402

START = dict(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1)
KEYS = {"MixLevel": "VolumeMix", "Channel1Level": "VolumeCh1", "Channel2Level": "VolumeCh2"}
WRITERS = 8
ROUNDS = int(os.environ.get("TAMRIN_QUIT_ROUNDS", "1"))

WAYS = {
    "close button": lambda app: app.click_close_button(),
    "Ctrl+Q": lambda app: app.press_keys("ctrl+q"),
    "Alt+F4": lambda app: app.press_alt_f4(),
    "SIGHUP": lambda app: app.signal(signal.SIGHUP),
    "SIGTERM": lambda app: app.signal(signal.SIGTERM),
}


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)


def write(address, number):
    """One client: sets one level after the other, each to a value of its own turn, with a number of
    calls on their way at any time, as a busy script's are; until ended."""
    in_flight = 32
    connection = connect(address)
    level = list(KEYS)[number % len(KEYS)]
    context = GLib.MainContext.default()
    state = {"calls": 0, "pending": 0}

    def answered(source, result, data):
        state["pending"] -= 1
        try:
            source.call_finish(result)
        except GLib.Error:
            pass  # the window is going or gone

    while True:
        while state["pending"] < in_flight:
            value = (number + state["calls"]) % 11
            connection.call(SERVICE, OBJECT, "org.freedesktop.DBus.Properties", "Set",
                            GLib.Variant("(ssv)", (INTERFACE, level, GLib.Variant("i", value))),
                            None, Gio.DBusCallFlags.NONE, 2000, None, answered, None)
            state["calls"] += 1
            state["pending"] += 1
        context.iteration(True)


class Writer:
    """A writing client as a process of its own, so that eight of them load the bus as eight programs do."""

    def __init__(self, address, number):
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "write", address, str(number)])

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def answered_by(monitor, window):
    return sum(1 for m in monitor.taken() if m.sender == window and m.kind == "return")


def saved_values(text):
    return {name: int(value) for name, value in re.findall(r'<VALUE name="(\w+)" val="(-?\d+)"/>', text)}


def rebuilt(messages, window):
    """What the window holds after every write the daemon delivered an answer to, in the order it
    took them; and the writes it was sent but whose answer never came, in that order."""
    answers = {(m.destination, m.reply_serial): m.kind for m in messages
               if m.sender == window and m.kind in ("return", "error")}
    values = {KEYS[p]: v for p, v in ((k, START[KEYS[k]]) for k in KEYS)}
    unanswered = []
    for m in messages:
        if m.kind == "call" and m.destination in (SERVICE, window) and m.member == "Set":
            _, name, value = m.body
            answer = answers.get((m.sender, m.serial))
            if answer == "return":
                if unanswered:
                    raise AssertionError("an answer came for a write after one that went unanswered")
                values[KEYS[name]] = value
            elif answer is None:
                unanswered.append((KEYS[name], value))
    return values, unanswered


def applied_unanswered(saved, values, unanswered):
    """How many of the unanswered writes the saved file shows were applied (the fewest that explain it)."""
    state = dict(values)
    for count, (key, value) in enumerate(unanswered, 1):
        if {k: saved[k] for k in state} == state:
            return count - 1
        state[key] = value
    return len(unanswered) if {k: saved[k] for k in state} == state else -1


class AnswersAtQuitTest(OnXvfb):
    def test_every_saved_change_was_answered_whatever_the_way_of_quitting(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        checker = connect(bus.address)
        self.addCleanup(checker.close_sync, None)
        totals = {}

        for name, quit_by in WAYS.items():
            for round in range(ROUNDS):
                with self.subTest(name, round=round):
                    home = TemporaryHome()
                    self.addCleanup(home.remove)
                    home.write_settings(settings_xml(**START))
                    monitor = BusMonitor(bus.address)
                    self.addCleanup(monitor.stop)

                    app = launch_app(self.addCleanup, self.xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
                    window = wait_until(lambda: self.owner(checker), "the window's name on the bus", 30)

                    writers = [Writer(bus.address, n) for n in range(WRITERS)]
                    for writer in writers:
                        self.addCleanup(writer.stop)
                    # Enough that the bus is loaded when the window quits.
                    wait_until(lambda: answered_by(monitor, window) > 2000, "writes reaching the window", 60)
                    quit_by(app)
                    code = app.wait(30)
                    monitor.wait_until_gone(window)
                    for writer in writers:
                        writer.stop()
                    monitor.stop()

                    self.assertEqual(code, 0, app.stderr)
                    messages = monitor.taken()
                    values, unanswered = rebuilt(messages, window)
                    saved = saved_values(home.read_settings())
                    extra = applied_unanswered(saved, values, unanswered)
                    totals[name] = totals.get(name, 0) + max(extra, 0)
                    answered = sum(1 for m in messages if m.sender == window and m.kind == "return")
                    # Many rounds would hold every round's messages until the end.
                    monitor.messages.clear()
                    self.assertGreater(answered, 200)
                    self.assertEqual({k: saved[k] for k in values}, values,
                                     f"{extra} changes saved but never answered, of {len(unanswered)} unanswered")

        print(f"changes saved but never answered over {ROUNDS} quits of each way: {totals}")

    def owner(self, checker):
        try:
            return checker.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "GetNameOwner", GLib.Variant("(s)", (SERVICE,)), None, Gio.DBusCallFlags.NONE,
                                     5000, None).unpack()[0]
        except GLib.Error:
            return None


if __name__ == "__main__":
    if sys.argv[1:2] == ["write"]:
        write(sys.argv[2], int(sys.argv[3]))
    else:
        unittest.main()
