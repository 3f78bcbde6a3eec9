"""The Windows build under Wine (wine64) on a private Xvfb: one Wine prefix
for a whole run (TAMRIN_WINEPREFIX, which scripts/check-windows.sh makes in
a temporary folder), made with wineboot -i when it is not there yet."""

import getpass
import os
import re
import shutil
import subprocess
import unittest

from appprocess import Xvfb, launch_app
from crashes import died_of_segfault, thread_name
from waiting import PATIENCE

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("TAMRIN_WINDOWS_BUILD", os.path.join(SOURCE, "build-windows"))
# In the QEMU guest Wine itself dies at exit with SIGSEGV in this thread, once
# a program has used the ports.
MIDI_NOTIFY_THREAD = thread_name("winealsa_midi_notify")


def program(name):
    return os.path.join(BUILD, name)


def died_in_midi_notify(status, threads):
    """The run ended in Wine's own crash at exit in its MIDI notify thread and
    no other (threads: those that crashed, as CrashRecorder names them)."""
    return died_of_segfault(status) and threads == [MIDI_NOTIFY_THREAD]


def stored_values(path):
    """The values of a settings file in the store's own form: {name: text}."""
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r'<VALUE name="(\w+)" val="([^"]*)"/>', f.read()))


class WinePrefix:
    def __init__(self, xvfb):
        self.path = os.environ.get("TAMRIN_WINEPREFIX")
        if not self.path:
            raise RuntimeError("TAMRIN_WINEPREFIX names no folder (scripts/check-windows.sh sets it)")
        self.xvfb = xvfb
        if not os.path.exists(os.path.join(self.path, "system.reg")):
            # Once a run: about 11 s. Neither Mono nor Gecko is asked for.
            subprocess.run([WINE, "wineboot", "-i"], env=self.env(), check=True, capture_output=True, timeout=PATIENCE * 2)
            self.wait_until_idle()

    def env(self, **more):
        return dict(self.xvfb.env(), WINEPREFIX=self.path, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", **more)

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def appdata(self, *parts):
        """The user's %APPDATA% (roaming), as a Linux path."""
        return self.drive_c("users", getpass.getuser(), "AppData", "Roaming", *parts)

    def settings_file(self):
        return self.appdata("Vantrel", "VantrelTamrin.settings")

    def forget_the_user(self):
        """No settings, no lock: as for a user who never ran the program."""
        for folder in (self.appdata("Vantrel"), self.drive_c("users", getpass.getuser(), "AppData", "Local", "Vantrel")):
            if os.path.isdir(folder) and not os.path.islink(folder):
                shutil.rmtree(folder)
            elif os.path.lexists(folder):
                os.remove(folder)

    def run(self, *command, timeout=PATIENCE):
        """A Windows program to its end: (status, stdout, stderr)."""
        done = subprocess.run([WINE, *command], env=self.env(), capture_output=True, text=True, timeout=timeout)
        return done.returncode, done.stdout, done.stderr

    def wait_until_idle(self, timeout=PATIENCE):
        """Until every process of the prefix has ended (an NSIS uninstaller
        runs on as a copy of itself after the one started returns)."""
        subprocess.run([WINESERVER, "-w"], env=self.env(), check=True, timeout=timeout)

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env(), check=False, timeout=PATIENCE)

    def registry_values(self, key):
        """The values of a registry key as reg query prints them: {name: (type, data)}; None without the key."""
        status, out, _ = self.run("reg", "query", key)
        if status != 0:
            return None
        values = {}
        for line in out.splitlines():
            words = line.strip().split(None, 2)
            if len(words) >= 2 and words[1].startswith("REG_"):
                values[words[0]] = (words[1], words[2] if len(words) > 2 else "")
        return values


class WineTest(unittest.TestCase):
    """A test class on one private Xvfb and the run's Wine prefix, both ended
    after its last test."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()
        cls.addClassCleanup(cls.xvfb.stop)
        cls.prefix = WinePrefix(cls.xvfb)
        cls.addClassCleanup(cls.prefix.stop)

    def start_window(self, folder):
        """The Windows program (TAMRIN_APP) started in folder, once its window
        is mapped and painted; disposed of at the test's end."""
        return launch_app(self.addCleanup, self.xvfb, folder, env=self.prefix.env(), wrapper=[WINE])
