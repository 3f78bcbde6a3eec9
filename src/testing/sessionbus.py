"""A session bus of the test's own, and what a user's tools do on it: gdbus
reads, writes and calls the open window's properties and methods, and
watches what it announces."""

import subprocess
import threading

from waiting import wait_until

SERVICE = "com.vantrel.TamrinMirovel"
OBJECT = "/com/vantrel/TamrinMirovel"
INTERFACE = "com.vantrel.TamrinMirovel.Amplifier"


class SessionBus:
    """A dbus-daemon for the life of the object; its address in `address`."""

    def __init__(self):
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                        stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise AssertionError("dbus-daemon gave no address")

    def env(self, base):
        return dict(base, DBUS_SESSION_BUS_ADDRESS=self.address)

    def gdbus(self, *arguments):
        """gdbus against the window's object; its completed process."""
        return subprocess.run(["gdbus", "call", "--address", self.address, "--dest", SERVICE, "--object-path", OBJECT,
                               *arguments], capture_output=True, text=True, timeout=30)

    def get(self, name):
        return self.gdbus("--method", "org.freedesktop.DBus.Properties.Get", INTERFACE, name)

    def set(self, name, value):
        return self.gdbus("--method", "org.freedesktop.DBus.Properties.Set", INTERFACE, name, value)

    def has_owner(self):
        result = subprocess.run(["gdbus", "call", "--address", self.address, "--dest", "org.freedesktop.DBus",
                                 "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                                 SERVICE], capture_output=True, text=True, timeout=30)
        return result.stdout.strip() == "(true,)"

    def monitor(self):
        return Monitor(self.address)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


class Monitor:
    """gdbus monitor on the window's object: each line it prints, as it comes."""

    def __init__(self, address):
        self.process = subprocess.Popen(["gdbus", "monitor", "--address", address, "--dest", SERVICE,
                                         "--object-path", OBJECT], stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def wait_until_watching(self):
        """Until gdbus has found the window's owner: it asked for the signals before that."""
        wait_until(lambda: any("is owned by" in line for line in self.lines), "gdbus monitor watches the window")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.reader.join(timeout=5)
        self.process.stdout.close()
