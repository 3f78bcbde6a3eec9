"""One instance per user: a second launch by the same user brings the open
window forward and ends at once, and nothing another user does can keep the
program from starting."""

import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, display

from appprocess import age_file, App, dispose_app, file_state, OnADesktop, OnXvfb, other_user, settings_xml, TemporaryHome
from sessionbus import SessionBus
from startupnotification import StartupMessages, startup_id
from waiting import wait_until

START = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0)
NO_BUS = "Tamrin Mirovel: a window is already open; it cannot be brought to the front: there is no session bus"
# The framework's own lock, one file for the whole machine.
MACHINE_WIDE_LOCK = "/var/tmp/juceAppLock_Tamrin Mirovel"


def said(stderr):
    """What a launch said on stderr, less the framework's banner in a debug build."""
    return [line for line in stderr.splitlines() if not line.startswith("JUCE v")]


class SingleInstanceTest(OnXvfb):

    def home(self, settings=None, user=None):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        if settings:
            home.write_settings(settings)
        if user:
            home.give_to(user)
        return home

    def start(self, home, user=None):
        app = App(self.xvfb, home.path, user=user)
        self.addCleanup(dispose_app, app)
        return app

    def test_a_second_launch_without_a_session_bus_ends_at_once_without_a_window_and_says_so(self):
        home = self.home(START)
        first = self.start(home)
        first.wait_for_window()
        age_file(home.settings_file)
        before = file_state(home.settings_file)

        second = self.start(home)
        # At least one look, however soon the second ends.
        most_windows = len(first.windows())
        deadline = time.monotonic() + 10
        while second.process.poll() is None and time.monotonic() < deadline:
            most_windows = max(most_windows, len(first.windows()))
        self.assertIsNotNone(second.process.poll(), f"the second launch still runs, with {most_windows} windows")
        self.assertEqual(second.wait(), 0, second.stderr)
        self.assertEqual(said(second.stderr), [NO_BUS])

        self.assertEqual(most_windows, 1)
        self.assertEqual(first.windows(), [first.window])
        self.assertIsNone(first.process.poll(), "the first instance ended")
        self.assertEqual(file_state(home.settings_file), before)

        # The first instance still writes its own values at its quit.
        first.click_close_button()
        self.assertEqual(first.wait(), 0)
        self.assertEqual(home.read_settings(), settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0, VolumeCh2=0))

    def test_another_user_runs_an_instance_of_their_own(self):
        user = other_user()
        if user is None:
            self.skipTest("only root can run the application as another user")
        # The other user starts first, as the one who could otherwise hold a shared lock.
        theirs = self.start(self.home(user=user), user=user)
        theirs.wait_for_window()

        mine = self.start(self.home())
        # Their window is found at once; wait for a second one, ours.
        def both():
            mine.still_running("its window appeared beside theirs")
            return len(mine.windows()) == 2
        wait_until(both, "two windows show, theirs and ours")
        for app in (mine, theirs):
            app.signal(signal.SIGTERM)
            self.assertEqual(app.wait(), 0, app.stderr)

    def test_the_frameworks_machine_wide_lock_held_by_another_process_does_not_block(self):
        existed = os.path.exists(MACHINE_WIDE_LOCK)
        if not existed:
            self.addCleanup(lambda: os.path.exists(MACHINE_WIDE_LOCK) and os.remove(MACHINE_WIDE_LOCK))
        # A file that is already there belongs to whoever made it; hold it as ourselves then.
        holder = self.hold_lock(MACHINE_WIDE_LOCK, None if existed else other_user())

        app = self.start(self.home())
        app.wait_for_window()

        self.assertIsNone(holder.poll(), "the lock holder ended")
        app.click_close_button()
        self.assertEqual(app.wait(), 0, app.stderr)

    def hold_lock(self, path, user):
        """A process (of another user, where the test can start one) that holds
        the framework's kind of lock (a POSIX record lock) on the file until it is stopped."""
        code = ("import fcntl, os, sys\n"
                "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o644)\n"
                "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                "print('locked', flush=True)\n"
                "sys.stdin.read()\n")
        identity = dict(user=user[0], group=user[1], extra_groups=[]) if user else {}
        # The system's interpreter: one in root's home is out of another user's reach.
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
        holder = subprocess.Popen([python, "-c", code, path], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, **identity)
        self.addCleanup(holder.communicate)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "locked")
        return holder


class SecondLaunchOnAStalledBusTest(OnXvfb):
    """A second launch while the window is open and the session bus has stopped
    answering: it ends within its bound, or at once on a quit signal, and says
    why; the window is left as it was."""

    # The launch's own bound is 5 s in all; far more than that is a hang.
    GUARD = 30

    def setUp(self):
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        self.home.write_settings(START)

    def silent_bus(self):
        """A socket that takes connections and never says a word, as a hung daemon's does;
        accept() hands the test each connection as it comes."""
        folder = tempfile.mkdtemp(prefix="tamrin-silent-bus-")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(os.path.join(folder, "bus"))
        listener.listen(16)
        listener.settimeout(self.GUARD)
        self.addCleanup(listener.close)
        return listener, f"unix:path={folder}/bus"

    def connected(self, listener, app, kept):
        """Once the application's process has connected; every connection taken stays open in kept."""
        while True:
            connection = listener.accept()[0]
            kept.append(connection)
            credentials = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            if struct.unpack("3i", credentials)[0] == app.process.pid:
                return

    def launch(self, address):
        app = App(self.xvfb, self.home.path, env={"DBUS_SESSION_BUS_ADDRESS": address})
        self.addCleanup(dispose_app, app)
        return app

    def window_on_a_silent_bus(self):
        """The window open on a silent bus: (listener, address, window, kept),
        kept holding the connections taken, closed at the test's end."""
        listener, address = self.silent_bus()
        window = self.launch(address)
        window.wait_for_window()
        kept = []
        self.addCleanup(lambda: [connection.close() for connection in kept])
        return listener, address, window, kept

    def end_of(self, launch):
        started = time.monotonic()
        status = launch.wait(self.GUARD)
        return status, said(launch.stderr), time.monotonic() - started

    def test_on_a_bus_that_never_answers_it_ends_within_its_bound_and_says_so(self):
        listener, address, window, kept = self.window_on_a_silent_bus()
        self.connected(listener, window, kept)

        started = time.monotonic()
        second = self.launch(address)
        status, lines, _ = self.end_of(second)
        print(f"\nsecond launch on a bus that never answers: {time.monotonic() - started:.2f} s", file=sys.stderr)
        self.assertEqual((status, lines), (0, ["Tamrin Mirovel: a window is already open; it cannot be brought to the "
                                               "front: the session bus did not answer within 5 s"]))
        self.assertEqual(window.windows(), [window.window])

    def test_a_quit_signal_ends_a_launch_waiting_on_the_bus_at_once(self):
        listener, address, window, kept = self.window_on_a_silent_bus()

        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name):
                second = self.launch(address)
                # Once it has connected, it waits for the bus's greeting.
                self.connected(listener, second, kept)
                second.signal(number)
                status, lines, took = self.end_of(second)
                print(f"\nsecond launch ended by {signal.Signals(number).name} in {took:.3f} s", file=sys.stderr)
                self.assertEqual((status, lines), (0, ["Tamrin Mirovel: a window is already open; it cannot be brought "
                                                       "to the front: the launch was ended by "
                                                       f"{signal.Signals(number).name} while it waited for the session bus"]))
        self.assertIsNone(window.process.poll(), "the window ended")

    def test_with_the_bus_daemon_stopped_it_ends_within_its_bound_and_says_so(self):
        bus = SessionBus()
        self.addCleanup(bus.stop)
        window = self.launch(bus.address)
        window.wait_for_window()
        wait_until(bus.has_owner, "the window takes its name on the bus", 10)
        bus.process.send_signal(signal.SIGSTOP)
        self.addCleanup(bus.process.send_signal, signal.SIGCONT)

        second = self.launch(bus.address)
        status, lines, took = self.end_of(second)
        print(f"\nsecond launch with the bus daemon stopped: {took:.2f} s", file=sys.stderr)
        self.assertEqual((status, lines), (0, ["Tamrin Mirovel: a window is already open; it cannot be brought to the "
                                               "front: the session bus did not answer within 5 s"]))


class SecondLaunchOnADesktopTest(OnADesktop):
    """A desktop with a window manager, workspaces and a session bus, where a
    launcher hands each launch a startup id and shows a busy cursor until the
    program ends that startup."""

    def setUp(self):
        super().setUp()
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)
        self.launcher = StartupMessages(self.xvfb)
        self.addCleanup(self.launcher.stop)
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        self.home.write_settings(START)
        self.screen = display.Display(self.xvfb.display)
        self.addCleanup(self.screen.close)

    def launch(self, startup=None):
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus.address}
        if startup:
            env["DESKTOP_STARTUP_ID"] = startup
        app = App(self.xvfb, self.home.path, env=env)
        self.addCleanup(dispose_app, app)
        return app

    def root_property(self, name):
        value = self.screen.screen().root.get_full_property(self.screen.intern_atom(name), X.AnyPropertyType)
        return list(value.value) if value else []

    def window_property(self, app, name):
        window = self.screen.create_resource_object("window", int(app.window))
        value = window.get_full_property(self.screen.intern_atom(name), X.AnyPropertyType)
        return list(value.value) if value else []

    def assertInFrontWithTheFocus(self, app):
        window = int(app.window)
        wait_until(lambda: self.root_property("_NET_ACTIVE_WINDOW") == [window], "the window is made the active one", 10)
        self.assertEqual(self.window_property(app, "WM_STATE")[:1], [1], "not in its normal state (1)")
        self.assertEqual(self.root_property("_NET_CLIENT_LIST_STACKING")[-1:], [window], "not on top of the others")
        self.assertEqual(self.window_property(app, "_NET_WM_DESKTOP"), self.root_property("_NET_CURRENT_DESKTOP"),
                         "not on the workspace the user looks at")

    def launch_again(self, startup=None):
        """A second launch to its end: its exit status and stderr, and how long until the window had the focus."""
        started = time.monotonic()
        second = self.launch(startup)
        status = second.wait()
        return status, second.stderr, started

    def test_a_second_launch_brings_the_window_forward_and_ends_its_busy_cursor(self):
        first_startup = startup_id(self.xvfb, "menu")
        app = self.launch(first_startup)
        app.wait_for_window()
        # The window names its launch to the desktop and ends it once shown.
        self.assertTrue(self.launcher.wait_for(f"remove: ID={first_startup}"), self.launcher.messages)
        self.assertEqual(bytes(self.window_property(app, "_NET_STARTUP_ID")).decode(), first_startup)
        wait_until(self.bus.has_owner, "the window takes its name on the bus", 10)
        age_file(self.home.settings_file)
        before = file_state(self.home.settings_file)

        # Minimised, then launched again from the menu.
        self.xvfb.run("xdotool", "windowminimize", app.window)
        wait_until(lambda: self.window_property(app, "WM_STATE")[:1] == [3], "the window is minimised (3)", 10)
        second_startup = startup_id(self.xvfb, "dock")
        status, stderr, started = self.launch_again(second_startup)
        self.assertEqual((status, said(stderr)), (0, []))
        self.assertInFrontWithTheFocus(app)
        print(f"\nminimised window in front {time.monotonic() - started:.3f} s after the second launch", file=sys.stderr)
        self.assertTrue(self.launcher.wait_for(f"remove: ID={second_startup}"), self.launcher.messages)

        # Behind another program's window, on another workspace; from a terminal, without a startup id.
        other = self.screen.screen().root.create_window(0, 0, 1000, 700, 0, X.CopyFromParent)
        other.map()
        self.screen.sync()
        wait_until(lambda: self.root_property("_NET_ACTIVE_WINDOW") == [other.id], "the other window gets the focus", 10)
        self.xvfb.run("xdotool", "set_desktop", "2")
        wait_until(lambda: self.root_property("_NET_CURRENT_DESKTOP") == [2], "the workspace changes", 10)
        status, stderr, _ = self.launch_again()
        self.assertEqual((status, said(stderr)), (0, []))
        self.assertInFrontWithTheFocus(app)

        self.assertEqual(len(app.windows()), 1)
        self.assertEqual(file_state(self.home.settings_file), before, "a second launch touched the settings")
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait(), 0, app.stderr)
        self.assertEqual(self.home.read_settings(), settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0, VolumeCh2=0))

    def test_startup_ids_that_are_not_utf8_end_their_busy_cursor_and_raise_the_window(self):
        # Bytes ff fe, as the environment hands them over (os.fsencode's surrogates).
        first_startup = startup_id(self.xvfb, "menu-\udcff\udcfe")
        app = self.launch(first_startup)
        app.wait_for_window()
        self.assertTrue(self.launcher.wait_for(f"remove: ID={first_startup}"), self.launcher.messages)
        self.assertEqual(bytes(self.window_property(app, "_NET_STARTUP_ID")), os.fsencode(first_startup))
        wait_until(self.bus.has_owner, "the window takes its name on the bus", 10)

        self.xvfb.run("xdotool", "windowminimize", app.window)
        wait_until(lambda: self.window_property(app, "WM_STATE")[:1] == [3], "the window is minimised (3)", 10)
        second_startup = startup_id(self.xvfb, "dock-\udcff\udcfe")
        status, stderr, _ = self.launch_again(second_startup)
        self.assertEqual((status, said(stderr)), (0, []))
        self.assertInFrontWithTheFocus(app)
        self.assertTrue(self.launcher.wait_for(f"remove: ID={second_startup}"), self.launcher.messages)
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait(), 0, app.stderr)


if __name__ == "__main__":
    unittest.main()
