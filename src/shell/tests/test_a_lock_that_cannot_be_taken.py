"""An instance lock that cannot be taken (its file a folder, a link or another
user's; the runtime folder not the user's own with mode 700) is an error: no
window opens, a message box and stderr name the path and the run ends with
status 1, and tamrinctl writes no file. A lock another process keeps busy
holds tamrinctl no longer than its 5 s in all."""

import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from appprocess import App, binary_for_anyone, dispose_app, file_state, OnXvfb, other_user, settings_xml, TemporaryHome
from waiting import wait_until

START = settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1)
BOX = "Tamrin Mirovel cannot start"
GUARD = 30


def said(stderr):
    """What the programs said, less what the framework prints in a debug build
    (its banner, the X errors its own handler reports)."""
    return [line for line in stderr.splitlines() if not line.startswith(("JUCE v", "ERROR: X returned"))]


class ALockThatCannotBeTakenTest(OnXvfb):

    def home(self, user=None):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(START)
        os.makedirs(os.path.join(home.path, ".cache"))
        if user:
            home.give_to(user)
        return home

    def lock_file(self, home):
        return os.path.join(home.path, ".cache", "tamrin-mirovel.lock")

    def a_folder(self, home):
        os.mkdir(self.lock_file(home))
        return f"{self.lock_file(home)} is a folder"

    def a_link(self, home):
        os.symlink(os.path.join(home.path, "elsewhere"), self.lock_file(home))
        return f"{self.lock_file(home)} is a symbolic link"

    def tamrinctl(self, home, *arguments, user=None, env=None):
        environment = dict(os.environ, HOME=home.path)
        environment.pop("XDG_RUNTIME_DIR", None)
        environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
        environment.update(env or {})
        identity = dict(user=user[0], group=user[1], extra_groups=[]) if user else {}
        binary = binary_for_anyone(os.environ["TAMRINCTL"]) if user else os.environ["TAMRINCTL"]
        started = time.monotonic()
        run = subprocess.run([binary, *arguments], env=environment, capture_output=True, text=True, timeout=GUARD,
                             **identity)
        return run, time.monotonic() - started

    def assertRefusedWithABox(self, home, problem, user=None, env=None):
        app = App(self.xvfb, home.path, user=user, env=env)
        self.addCleanup(dispose_app, app)

        def box():
            app.still_running("its message box appeared")
            return self.xvfb.run("xdotool", "search", "--onlyvisible", "--name", f"^{BOX}$", check=False).split()
        shown = wait_until(box, "the message box appears", GUARD)[0]
        self.assertEqual(app.windows(), [], "a window opened")
        # Without a window manager the keyboard follows the pointer.
        info = self.xvfb.run("xwininfo", "-id", shown)
        at = [int(re.search(name + r":\s+(-?\d+)", info).group(1)) for name in ("Absolute upper-left X", "Absolute upper-left Y")]
        self.xvfb.run("xdotool", "mousemove", "--sync", str(at[0] + 20), str(at[1] + 20), "key", "Return")
        self.assertEqual(app.wait(GUARD), 1, app.stderr)
        self.assertEqual(said(app.stderr), [f"Tamrin Mirovel: the instance lock cannot be taken: {problem}"])

    def assertTamrinctlRefused(self, home, problem, user=None, env=None):
        """tamrinctl stereo 9 ends with status 1, saying why and that it did nothing."""
        run, _ = self.tamrinctl(home, "stereo", "9", user=user, env=env)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(said(run.stderr), [f"tamrinctl: the instance lock cannot be taken: {problem}: nothing stored "
                                            "or sent"])

    def test_a_lock_that_is_a_folder_or_a_link_stops_the_window_and_tamrinctl(self):
        for make in (self.a_folder, self.a_link):
            with self.subTest(make.__name__):
                home = self.home()
                problem = make(home)
                before = file_state(home.settings_file)
                self.assertRefusedWithABox(home, problem)

                self.assertTamrinctlRefused(home, problem)
                self.assertEqual(file_state(home.settings_file), before)
                self.assertFalse(os.path.exists(os.path.join(home.path, "elsewhere")))

    def test_a_lock_file_of_another_user_stops_the_window_and_tamrinctl(self):
        user = other_user()
        if user is None:
            self.skipTest("needs root, to run as another user")
        for mode in (0o600, 0o666):
            with self.subTest(mode=oct(mode)):
                home = self.home(user)
                # Root's, in the user's own folder; readable by them or not.
                with open(self.lock_file(home), "w"):
                    pass
                os.chmod(self.lock_file(home), mode)
                before = file_state(home.settings_file)
                problem = (f"{self.lock_file(home)} belongs to another user (uid 0)" if mode == 0o666
                           else f"{self.lock_file(home)} cannot be opened (Permission denied)")
                self.assertRefusedWithABox(home, problem, user=user)

                self.assertTamrinctlRefused(home, problem, user=user)
                self.assertEqual(file_state(home.settings_file), before)

    def test_a_runtime_folder_open_to_others_stops_the_window_and_tamrinctl(self):
        home = self.home()
        runtime = tempfile.mkdtemp(prefix="tamrin-runtime-")
        self.addCleanup(shutil.rmtree, runtime, True)
        os.chmod(runtime, 0o755)
        env = {"XDG_RUNTIME_DIR": runtime}
        problem = f"the folder {runtime} is open to other users (mode 755)"
        self.assertRefusedWithABox(home, problem, env=env)

        self.assertTamrinctlRefused(home, problem, env=env)
        self.assertFalse(os.path.exists(os.path.join(runtime, "tamrin-mirovel.lock")))

    def test_a_moment_lock_held_by_another_process_holds_tamrinctl_no_longer_than_its_bound(self):
        home = self.home()
        before = file_state(home.settings_file)
        holder = subprocess.Popen(["/usr/bin/python3", "-c",
                                   "import fcntl, os, sys\n"
                                   "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)\n"
                                   "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                                   "print('locked', flush=True)\n"
                                   "sys.stdin.read()\n",
                                   os.path.join(home.path, ".cache", "tamrin-mirovel.moment.lock")],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.communicate)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "locked")

        run, took = self.tamrinctl(home, "stereo", "9")
        print(f"\ntamrinctl stereo 9 with the moment lock held: {took:.2f} s")
        self.assertEqual(run.returncode, 5, run.stderr)
        self.assertEqual(said(run.stderr), [f"tamrinctl: the settings stayed locked by process {holder.pid} (another "
                                            "tamrinctl?) beyond the wait of 5 s in all: nothing stored or sent"])
        self.assertEqual(file_state(home.settings_file), before)


if __name__ == "__main__":
    unittest.main()
