"""A desktop's accessibility, on a session bus and an X server of the test's
own: at-spi2-core's bus launcher (which starts the accessibility bus, and
there the registry), accessibility on or off as a screen reader sets it, and
a screen reader's requests through python3-pyatspi (atspireader.py)."""

import os
import re
import subprocess
import tempfile
import threading

from waiting import wait_until

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspireader.py")

# A reader in an emulated guest takes some seconds for a request.
TIMEOUT = 120


class AccessibilityBus:
    """The launcher for the given session bus and display, for the life of the object."""

    def __init__(self, xvfb, session, enabled=True):
        self.session = session
        self.home = tempfile.mkdtemp(prefix="tamrin-a11y-")
        self.environment = dict(session.env(xvfb.env()), HOME=self.home, GSETTINGS_BACKEND="memory")
        self.process = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=self.environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def started():
            if self.process.poll() is not None:
                raise AssertionError("the accessibility bus launcher ended at its start")
            return self._owned()

        wait_until(started, "the accessibility bus launcher started", timeout=TIMEOUT)
        self.set_status(is_enabled=enabled)

    def _owned(self):
        result = subprocess.run(["gdbus", "call", "--address", self.session.address, "--dest", "org.freedesktop.DBus",
                                 "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                                 "org.a11y.Bus"], capture_output=True, text=True, timeout=30)
        return result.stdout.strip() == "(true,)"

    def set_status(self, is_enabled=None, screen_reader=None):
        """As a screen reader does when it starts (True) or stops (False)."""
        for name, value in (("IsEnabled", is_enabled), ("ScreenReaderEnabled", screen_reader)):
            if value is not None:
                subprocess.run(["gdbus", "call", "--address", self.session.address, "--dest", "org.a11y.Bus",
                                "--object-path", "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                                "org.a11y.Status", name, "<true>" if value else "<false>"],
                               check=True, capture_output=True, timeout=30)

    def env(self):
        return dict(self.environment)

    def reader(self, *request, application=None):
        """One request of the screen reader (about the window, or the application
        named); its standard output's lines."""
        # libatspi lets go of a reply it never got when a value is refused, which
        # libdbus would end the reader for: its warnings are only warnings here.
        named = {"READER_APPLICATION": application} if application else {}
        result = subprocess.run(["/usr/bin/python3", READER, *request], env=dict(self.env(), DBUS_FATAL_WARNINGS="0", **named),
                                capture_output=True, text=True, timeout=TIMEOUT)
        if result.returncode != 0:
            raise AssertionError(f"the reader's {' '.join(request)} failed: {result.stderr.strip()}")
        return result.stdout.splitlines()

    def tree(self):
        return self.reader("tree")

    def applications(self):
        return self.reader("apps")

    def listen(self, *request):
        """A reader hearing every event (or what the request asks for: "keys" NAME...), each line as it comes."""
        return Listener(self, *(request or ("listen",)))

    def stop(self):
        self.process.terminate()
        self.process.wait(30)
        subprocess.run(["rm", "-rf", self.home])


class Listener:
    """A screen reader hearing every event, each line as it comes."""

    def __init__(self, bus, *request):
        self.process = subprocess.Popen(["/usr/bin/python3", READER, *request], env=bus.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.wait_for(lambda line: line == "listening")

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def wait_for(self, matches, timeout=TIMEOUT):
        """The first line heard that matches, waiting for it as long as the timeout."""
        try:
            return wait_until(lambda: next((line for line in list(self.lines) if matches(line)), None),
                              "a matching line was heard", timeout=timeout, interval=0.05)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; heard: {self.lines}") from None

    def take(self):
        taken, self.lines = self.lines, []
        return taken

    def stop(self):
        self.process.terminate()
        self.process.wait(30)
        self.reader.join(timeout=5)
        self.process.stdout.close()


def accessibility_bus_address(session):
    """Where the launcher's accessibility bus is."""
    result = subprocess.run(["gdbus", "call", "--address", session.address, "--dest", "org.a11y.Bus",
                             "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                            check=True, capture_output=True, text=True, timeout=30)
    return result.stdout.strip()[2:-3]


def applications_on_bus(address):
    """The unique names of the applications the registry lists, in its order,
    as a reader counts them: the number of children, then each by its index.
    Empty while the registry is not running: asking does not start it."""
    owned = _call(address, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                  "org.a11y.atspi.Registry")
    if owned.stdout.strip() != "(true,)":
        return []

    def registry(method, *arguments):
        return _call(address, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", method, *arguments).stdout

    count = re.match(r"\(<(\d+)>,\)", registry("org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible",
                                                "ChildCount").strip())
    children = (registry("org.a11y.atspi.Accessible.GetChildAtIndex", str(i)) for i in range(int(count.group(1)) if count else 0))
    return [found.group(1) for found in (re.match(r"\(\('(:[0-9.]+)',", child) for child in children) if found]


def _call(address, destination, path, method, *arguments):
    return subprocess.run(["gdbus", "call", "--address", address, "--dest", destination, "--object-path", path,
                           "--method", method, *arguments], capture_output=True, text=True, timeout=30)


def listed_names(address):
    """The names of the applications the registry lists, an application listed
    twice named twice; asked once each of them has handled what reached it
    before, so that what it sent the registry on its way is in."""
    names = {}
    for unique in set(applications_on_bus(address)):
        answer = _call(address, unique, "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties.Get",
                       "org.a11y.atspi.Accessible", "Name")
        names[unique] = re.sub(r"^\(<'(.*)'>,\)$", r"\1", answer.stdout.strip())
    return [names.get(unique, unique) for unique in applications_on_bus(address)]


def registry_pid(address):
    """The registry's process, or None while it is not running."""
    answer = _call(address, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.a11y.atspi.Registry")
    found = re.match(r"\(uint32 (\d+),\)", answer.stdout.strip())
    return int(found.group(1)) if found else None


def start_registry(address):
    """As a reader's first call does: the bus starts the registry for it."""
    _call(address, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
          "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "ChildCount")
