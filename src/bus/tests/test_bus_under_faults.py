"""The window and tamrinctl on a session bus that misbehaves: quits under bus
traffic end cleanly whatever the way, a hung bus holds up neither the window's
quit nor tamrinctl, a name another program holds is said and taken once free,
and a paused window is told from one that refused."""

import os
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from appprocess import launch_app, OnXvfb, settings_xml, TemporaryHome, Xvfb  # noqa: E402
from sessionbus import INTERFACE, OBJECT, SERVICE, SessionBus  # noqa: E402
from waiting import wait_until  # noqa: E402

START = settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1)
# tamrinctl's own bound for the whole exchange, and room for a loaded machine.
TAMRINCTL_BOUND = 5
HANG = 60


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)


def name_owner_process(connection):
    try:
        reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "GetConnectionUnixProcessID", GLib.Variant("(s)", (SERVICE,)), None,
                                     Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]
    except GLib.Error:
        return None


class Traffic:
    """Another program writing the window's levels one call after the other, as long as it runs."""

    def __init__(self, address):
        self.connection = connect(address)
        self.running = True
        self.calls = 0
        self.thread = threading.Thread(target=self._write, daemon=True)
        self.thread.start()

    def _write(self):
        while self.running:
            try:
                self.connection.call_sync(SERVICE, OBJECT, "org.freedesktop.DBus.Properties", "Set",
                                          GLib.Variant("(ssv)", (INTERFACE, "MixLevel", GLib.Variant("i", self.calls % 11))),
                                          None, Gio.DBusCallFlags.NONE, 2000, None)
            except GLib.Error:
                pass  # the window is going or gone
            self.calls += 1

    def stop(self):
        self.running = False
        self.thread.join(10)
        self.connection.close_sync(None)


class Eavesdropper:
    """A monitor on the bus: `seen` is set once a call of the member named has been routed."""

    def __init__(self, address, member):
        self.connection = connect(address)
        self.seen = threading.Event()
        self.connection.add_filter(self._heard)
        self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
                                  "BecomeMonitor", GLib.Variant("(asu)", ([f"type='method_call',member='{member}'"], 0)),
                                  None, Gio.DBusCallFlags.NONE, 5000, None)

    def _heard(self, connection, message, incoming):
        if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
            return message
        self.seen.set()
        # Not dispatched: a monitor that answered what it sees would be closed by the bus.
        return None

    def close(self):
        try:
            self.connection.close_sync(None)
        except GLib.Error:
            pass  # the bus has gone


class FaultyBus:
    """A socket where a bus should be, that fails every connection in one way:
    it closes it at once, refuses every way to authenticate, or answers garbage."""

    def __init__(self, fault):
        self.fault = fault
        self.folder = tempfile.mkdtemp(prefix="tamrin-faulty-bus-")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(os.path.join(self.folder, "bus"))
        self.listener.listen(16)
        self.address = f"unix:path={self.folder}/bus"
        self.connections = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection = self.listener.accept()[0]
            except OSError:
                return
            self.connections.append(connection)
            threading.Thread(target=self._fail, args=(connection,), daemon=True).start()

    def _fail(self, connection):
        try:
            if self.fault == "closes":
                connection.close()
            elif self.fault == "garbage":
                connection.sendall(b"\xff\xfe this is no bus speaking\r\n\x00\x01\x02 nor this\r\nnor that\r\n")
            else:
                # As many lines as a client waits for before it reads any (a challenge, the verdict, file descriptors).
                while connection.recv(4096):
                    connection.sendall(b"REJECTED\r\n" * 3)
        except OSError:
            pass

    def stop(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


class BusUnderFaultsTest(OnXvfb):
    def setUp(self):
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        self.home.write_settings(START)

    def bus(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        return bus

    def start(self, address, xvfb=None):
        app = launch_app(self.addCleanup, xvfb or self.xvfb, self.home.path, env={"DBUS_SESSION_BUS_ADDRESS": address})
        return app

    def start_on(self, bus):
        app = self.start(bus.address)
        checker = connect(bus.address)
        self.addCleanup(checker.close_sync, None)
        wait_until(lambda: name_owner_process(checker) == app.process.pid, "the window's name on the bus", 30)
        return app

    def tamrinctl(self, address, *arguments):
        env = dict(os.environ, HOME=self.home.path, DBUS_SESSION_BUS_ADDRESS=address)
        env.pop("XDG_RUNTIME_DIR", None)
        env.pop("DISPLAY", None)
        started = time.monotonic()
        run = subprocess.run([os.environ["TAMRINCTL"], *arguments], env=env, capture_output=True, text=True, timeout=HANG)
        # Not the framework's banner, which a debug build (the sanitized tree's) prints first.
        run.stderr = "".join(line for line in run.stderr.splitlines(True) if not line.startswith("JUCE v"))
        return run, time.monotonic() - started

    def test_every_way_of_quitting_ends_cleanly_while_calls_arrive(self):
        ways = {
            "Ctrl+Q": lambda app, xvfb: app.press_keys("ctrl+q"),
            "close button": lambda app, xvfb: app.click_close_button(),
            "Alt+F4": lambda app, xvfb: app.press_alt_f4(),
            "SIGTERM": lambda app, xvfb: app.signal(signal.SIGTERM),
            "SIGHUP": lambda app, xvfb: app.signal(signal.SIGHUP),
            "a lost display": lambda app, xvfb: xvfb.process.kill(),
        }
        bus = self.bus()
        for round in range(2):
            for name, quit_by in ways.items():
                with self.subTest(name, round=round):
                    # A display that may be lost is the window's alone.
                    xvfb = Xvfb() if name == "a lost display" else self.xvfb
                    app = self.start_on_display(bus, xvfb)
                    traffic = Traffic(bus.address)
                    wait_until(lambda: traffic.calls > 20, "calls reaching the window", 30)

                    quit_by(app, xvfb)
                    code = app.wait(30)
                    traffic.stop()
                    if xvfb is not self.xvfb:
                        xvfb.process.wait(10)

                    self.assertEqual(code, 1 if name == "a lost display" else 0, app.stderr)
                    self.assertNotIn("AddressSanitizer", app.stderr)

    def start_on_display(self, bus, xvfb):
        app = self.start(bus.address, xvfb)
        checker = connect(bus.address)
        try:
            wait_until(lambda: name_owner_process(checker) == app.process.pid, "the window's name on the bus", 30)
        finally:
            checker.close_sync(None)
        return app

    def test_a_hung_bus_holds_up_neither_the_quit_nor_tamrinctl(self):
        bus = self.bus()
        app = self.start_on(bus)

        bus.process.send_signal(signal.SIGSTOP)
        self.addCleanup(bus.process.send_signal, signal.SIGCONT)

        run, took = self.tamrinctl(bus.address, "stereo", "3")
        self.assertEqual(run.returncode, 5, run.stderr)
        self.assertIn("the session bus did not answer within 5 s", run.stderr)
        print(f"tamrinctl stereo 3 on a hung bus: {took:.1f} s")

        started = time.monotonic()
        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(HANG), 0, app.stderr)
        print(f"the window's quit on a hung bus: {time.monotonic() - started:.2f} s")
        self.assertEqual(self.home.read_settings(), START)

    def test_a_bus_that_never_answers_holds_up_nothing(self):
        # It takes connections and says nothing, as a hung daemon's socket does.
        folder = tempfile.mkdtemp(prefix="tamrin-silent-bus-")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(os.path.join(folder, "bus"))
        listener.listen(16)
        self.addCleanup(listener.close)
        address = f"unix:path={folder}/bus"

        app = self.start(address)

        for command in (["show"], ["stereo", "3"]):
            with self.subTest(command=command):
                run, took = self.tamrinctl(address, *command)
                self.assertEqual(run.returncode, 5, run.stderr)
                self.assertEqual(run.stderr, "tamrinctl: the session bus did not answer within 5 s, so the open Tamrin "
                                             "Mirovel window cannot be reached: nothing stored or sent\n")
                self.assertLess(took, TAMRINCTL_BOUND + 10)
                print(f"tamrinctl {' '.join(command)} on a bus that never answers: {took:.1f} s")

        started = time.monotonic()
        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(HANG), 0, app.stderr)
        print(f"the window's quit on a bus that never answered: {time.monotonic() - started:.2f} s")

    def test_a_name_held_by_another_program_is_said_and_taken_once_free(self):
        bus = self.bus()
        other = connect(bus.address)
        owned = other.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                                GLib.Variant("(su)", (SERVICE, 4)), None, Gio.DBusCallFlags.NONE, 5000, None)
        self.assertEqual(owned.unpack(), (1,))

        app = self.start(bus.address)
        run, _ = self.tamrinctl(bus.address, "stereo", "3")
        self.assertEqual(run.returncode, 4, run.stderr)
        self.assertIn(f"another program (process {os.getpid()}), not the open Tamrin Mirovel window, holds the "
                      f"window's name {SERVICE} on the session bus", run.stderr)
        self.assertNotIn("did not take the change", run.stderr)

        other.close_sync(None)
        checker = connect(bus.address)
        self.addCleanup(checker.close_sync, None)
        wait_until(lambda: name_owner_process(checker) == app.process.pid, "the window taking its name once free", 30)

        run, _ = self.tamrinctl(bus.address, "stereo", "3")
        self.assertEqual(run.returncode, 3, run.stderr)  # no amplifier here: the window holds the values
        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(), 0)
        said = [line for line in app.stderr.splitlines() if SERVICE in line]
        self.assertEqual(said, [f"Tamrin Mirovel: another program holds the name {SERVICE} on the session bus; this "
                                "window takes it as soon as it is free, and tamrinctl reaches the window from then on"])
        self.assertEqual(self.home.read_settings(), settings_xml(VolumeMix=3, VolumeCh1=3, VolumeCh2=5, StereoMode=1))

    def test_a_paused_window_is_told_from_a_refusal_and_answers_when_it_resumes_those_still_there(self):
        bus = self.bus()
        app = self.start_on(bus)

        app.signal(signal.SIGSTOP)
        self.addCleanup(lambda: app.process.poll() is None and app.signal(signal.SIGCONT))
        run, took = self.tamrinctl(bus.address, "stereo", "7")
        self.assertEqual(run.returncode, 5, run.stderr)
        self.assertEqual(run.stderr, "tamrinctl: the open Tamrin Mirovel window did not answer within 5 s; "
                                     "the change may still be applied when it does\n")
        print(f"tamrinctl stereo 7 to a paused window: {took:.1f} s")

        # A caller that is still there when the window resumes is answered; tamrinctl's call, whose
        # sender had left the bus by then, is refused: who sent it can no longer be learnt.
        waiting = connect(bus.address)
        self.addCleanup(waiting.close_sync, None)
        answer = {}
        waiting.call(SERVICE, OBJECT, "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", (INTERFACE, "MixLevel")), None, Gio.DBusCallFlags.NONE, 60000, None,
                     lambda c, result, _: answer.update(done=c.call_finish(result).unpack()), None)
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

        app.signal(signal.SIGCONT)
        wait_until(lambda: (context.iteration(False), "done" in answer)[1], "the waiting caller answered", 30, 0)
        self.assertEqual(answer["done"], (4,))
        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(), 0)
        self.assertEqual(self.home.read_settings(), START)

    def test_a_change_that_went_out_unanswered_is_said_to_be_possibly_applied_and_why(self):
        cases = {
            "the bus daemon killed": (lambda bus, app: bus.process.kill(),
                                      "before the open Tamrin Mirovel window answered; the change may still be applied\n"),
            "the window killed": (lambda bus, app: app.process.kill(),
                                  "tamrinctl: the open Tamrin Mirovel window ended without answering; the change may "
                                  "still have been applied and saved as it ended\n"),
        }
        for name, (fault, said) in cases.items():
            with self.subTest(name):
                bus = self.bus()
                # start_on_display lets go of its look at the bus, which may not outlive the test.
                app = self.start_on_display(bus, self.xvfb)
                try:
                    app.signal(signal.SIGSTOP)
                    self.addCleanup(lambda: app.process.poll() is None and app.signal(signal.SIGCONT))
                    monitor = Eavesdropper(bus.address, "SetRouting")
                    self.addCleanup(monitor.close)

                    env = dict(os.environ, HOME=self.home.path, DBUS_SESSION_BUS_ADDRESS=bus.address)
                    env.pop("XDG_RUNTIME_DIR", None)
                    run = subprocess.Popen([os.environ["TAMRINCTL"], "stereo", "7"], env=env, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True)
                    self.addCleanup(lambda: run.poll() is None and run.kill())
                    # The bus has routed the call to the paused window.
                    self.assertTrue(monitor.seen.wait(HANG), "the call never reached the bus")
                    started = time.monotonic()
                    fault(bus, app)
                    out, err = run.communicate(timeout=HANG)
                    print(f"tamrinctl stereo 7, {name} after the call went out: {time.monotonic() - started:.2f} s")
                    err = "".join(line for line in err.splitlines(True) if not line.startswith("JUCE v"))
                    self.assertEqual(run.returncode, 5, err)
                    self.assertTrue(err.endswith(said), err)
                    if name == "the bus daemon killed":
                        self.assertTrue(err.startswith("tamrinctl: the session bus failed ("), err)
                finally:
                    # Not left holding the lock for the next case.
                    app.kill()
                self.home.write_settings(START)

    def test_a_bus_that_fails_is_named_as_the_bus(self):
        for fault in ("closes", "refuses", "garbage"):
            with self.subTest(fault):
                bus = FaultyBus(fault)
                self.addCleanup(bus.stop)
                app = self.start(bus.address)

                run, _ = self.tamrinctl(bus.address, "stereo", "3")
                self.assertEqual(run.returncode, 4, run.stderr)
                lines = run.stderr.splitlines()
                self.assertTrue(lines[0].startswith("tamrinctl: the session bus failed ("), run.stderr)
                self.assertTrue(lines[0].endswith("), so the open Tamrin Mirovel window cannot be reached"), run.stderr)
                self.assertEqual(self.home.read_settings(), START)

                run, _ = self.tamrinctl(bus.address, "show")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertTrue(run.stdout.startswith("mode: Stereo Mix\nmix level: 4 dB\n"), run.stdout)
                self.assertIn("tamrinctl: these are the settings file's values; the open Tamrin Mirovel window, which "
                              "cannot be reached, may hold others", run.stderr.splitlines())
                app.press_keys("ctrl+q")
                self.assertEqual(app.wait(HANG), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
