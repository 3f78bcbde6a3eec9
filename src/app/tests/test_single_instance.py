"""One instance per user: a second launch by the same user ends at once, and
nothing another user does can keep the program from starting."""

import os
import signal
import subprocess
import sys
import time
import unittest

from appprocess import App, OnXvfb, TemporaryHome, age_file, file_state, other_user, settings_xml
from waiting import wait_until

START = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0)
# The framework's own lock, one file for the whole machine.
MACHINE_WIDE_LOCK = "/var/tmp/juceAppLock_Tamrin Mirovel"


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
        self.addCleanup(app.kill)
        return app

    def test_a_second_launch_by_the_same_user_ends_at_once_without_a_window(self):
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


if __name__ == "__main__":
    unittest.main()
