"""Orca, Debian's screen reader, on a test's desktop: its settings in a
folder of the test's own, speech on without a speech server (Orca then only
logs what it says), and its debug log read for what it says. Run as a
program, this starts Orca as /usr/bin/orca does, with two changes for tests:
the log is written line by line, so that a test can wait on it, and another
Orca of the same user (a test running beside this one) does not stop it.

    orcareader.py PREFS_DIR LOG_FILE
"""

import functools
import importlib.machinery
import json
import os
import re
import subprocess
import sys
import tempfile
import threading

from waiting import wait_until

# What is said may hold line breaks; the voice follows it, a dict or a list of them.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\[?\{", re.S)


class Orca:
    def __init__(self, bus, timeout):
        self.timeout = timeout
        self.prefs = tempfile.mkdtemp(prefix="tamrin-orca-")
        with open(os.path.join(self.prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": {"enableSpeech": True, "speechServerFactory": "none", "speechFactoryModules": [],
                                   "activeProfile": ["Default", "default"], "startingProfile": ["Default", "default"]},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "keybindings": {}, "pronunciations": {}}, f)
        self.log = os.path.join(self.prefs, "debug.out")
        open(self.log, "w").close()
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), self.prefs, self.log],
                                        env=dict(bus.env(), HOME=self.prefs), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.read_from = 0
        self.wait_for("SPEECH OUTPUT: 'Screen reader on.'")

    def lines(self):
        with open(self.log, errors="replace") as f:
            return f.read().splitlines()

    def wait_for(self, text, after=None):
        """Waits until the log has a line with the text, after the given line number; that line's number."""
        start = self.read_from if after is None else after

        def found():
            if self.process.poll() is not None:
                raise AssertionError(f"Orca ended: {self.process.returncode}")
            lines = self.lines()
            return next((start + i + 1 for i, line in enumerate(lines[start:]) if text in line), None)

        return wait_until(found, f"Orca's log has {text!r}", timeout=self.timeout, interval=0.05)

    def wait_to_say(self, pattern, after):
        """Waits until Orca says something that matches, after the given line
        number; the number of the line that ends the event in which it says
        it. Failing, it tells what Orca said meanwhile and its log's last lines."""

        def said():
            if self.process.poll() is not None:
                raise AssertionError(f"Orca ended: {self.process.returncode}")
            lines = self.lines()[after:]
            return next((after + i + 1 for i, line in enumerate(lines) if "SPEECH OUTPUT" in line
                         and re.search(pattern, line)), None)

        try:
            line = wait_until(said, f"Orca says {pattern!r}", timeout=self.timeout, interval=0.05)
        except AssertionError as e:
            tail = "\n".join(self.lines()[-60:])
            raise AssertionError(f"{e}\nOrca said meanwhile: {self.spoken_since(after)}\nits log ends:\n{tail}") from None
        return self.wait_for("TOTAL PROCESSING TIME", after=line)

    def command(self, handler, press):
        """Presses the keys (press()), waits until Orca has run the command named
        and finished with that key; what it said for it."""
        self.read_from = len(self.lines())
        press()
        begun = self.wait_for(f"Handler is {handler}")
        ended = self.wait_for("TOTAL PROCESSING TIME", after=begun)
        self.read_from = ended
        return self.spoken(begun, ended)

    def learn_mode(self, press):
        """Enters learn mode, presses KP_Enter there and leaves it with Escape,
        each key pressed by press(name)(); what Orca said on entering and for
        KP_Enter."""
        entering = self.command("Enter learn mode", press("Insert+h"))
        mark = len(self.lines())
        press("KP_Enter")()
        self.wait_for("Where Am I", after=mark)
        kp_enter = self.spoken_since(mark)
        mark = len(self.lines())
        press("Escape")()
        self.wait_for("Exiting learn mode", after=mark)
        return entering, kp_enter

    def spoken_since(self, mark):
        return self.spoken(mark, None)

    def spoken(self, start, end):
        text = "\n".join(self.lines()[start:end])
        return [" ".join(found.group(1).split()) for found in SPOKEN.finditer(text)]

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        subprocess.run(["rm", "-rf", self.prefs])


def start_orca(add_cleanup, xvfb, timeout):
    """A session bus and its accessibility bus on xvfb, a screen reader said
    to be on, and Orca reading it; add_cleanup (a test's addCleanup) ends
    them. (session, bus, orca)"""
    from screenreader import AccessibilityBus
    from sessionbus import SessionBus

    session = SessionBus()
    add_cleanup(session.stop)
    bus = AccessibilityBus(xvfb, session)
    add_cleanup(bus.stop)
    bus.set_status(screen_reader=True)
    orca = Orca(bus, timeout)
    add_cleanup(orca.stop)
    return session, bus, orca


def run(prefs, log):
    launcher = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca").load_module()
    # Orca kills itself when reading its settings takes 10 s, as an emulated
    # machine under load was seen to take; the tests' own limits watch for a hang.
    from orca import settings
    settings.timeoutTime = 120
    launcher.otherOrcas = lambda: []
    launcher.setProcessName = lambda name: None
    launcher.open = functools.partial(open, buffering=1)
    sys.argv = ["orca", "-u", prefs, "-d", "braille", "-d", "main-window", "-d", "splash-window", "--debug-file", log]
    return launcher.main()


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:]))
