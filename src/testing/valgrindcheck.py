"""The application under Valgrind memcheck on a private Xvfb with a temporary
HOME: its window awaited, then driven from the keyboard (Tab to the device
list and Space opens its pop-up, Escape closes it; Tab to Refresh and Space
presses it), a tooltip awaited over Refresh, and an orderly quit by SIGTERM.
Each step waits for what shows it was handled, not for a time.

Fails on any invalid read or write, on memory definitely lost outside the
system libraries named in the suppressions, on the framework's leak detector
reporting anything, and when the settings file was not written at the end.
Prints Valgrind's summary.

Usage: python3 -m valgrindcheck APP SUPPRESSIONS BUILD_TYPE
(scripts/check-valgrind.sh builds the application and runs it so)."""

import os
import re
import signal
import sys
import tempfile
import time

import panelactions as panel
from appprocess import App, TemporaryHome, Xvfb
from waiting import wait_until

# Valgrind runs the program some twenty to fifty times slower.
PATIENCE = 600

LEAK_DETECTOR = ("Leaked objects detected", "Dangling pointer deletion",
                 "JUCE Assertion failure in juce_LeakedObjectDetector")


def say(text):
    print(f"check-valgrind: {text}", flush=True)


def visible(xvfb, name):
    return xvfb.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).split()


def drive(app):
    started = time.monotonic()
    app.wait_for_window(timeout=PATIENCE)
    say(f"the window is up after {time.monotonic() - started:.0f} s; opening the port list and pressing Refresh "
        "from the keyboard, showing a tooltip")
    # The focus given as a window manager gives it to a new window; from there
    # the first Tab reaches the device list, the next one Refresh.
    app.xvfb.run("xdotool", "windowfocus", "--sync", app.window)
    app.xvfb.run("xdotool", "key", "Tab", "space")
    wait_until(lambda: visible(app.xvfb, "menu"), "the device list's pop-up shows", PATIENCE)
    app.xvfb.run("xdotool", "key", "Escape")
    wait_until(lambda: not visible(app.xvfb, "menu"), "Escape closes the pop-up", PATIENCE)
    # Refresh last: the list it makes anew, once the loop runs, closes a pop-up opened meanwhile.
    app.xvfb.run("xdotool", "key", "Tab", "space")
    left, top = panel.panel_origin(app)
    x, y, *_ = app.geometry()
    app.xvfb.run("xdotool", "mousemove", "--sync", str(x + left + panel.REFRESH[0]), str(y + top + panel.REFRESH[1]))
    wait_until(lambda: visible(app.xvfb, "tooltip"), "Refresh's tooltip shows", PATIENCE)


def check(app_binary, suppressions, build_type):
    os.environ["TAMRIN_APP"] = app_binary
    work = tempfile.mkdtemp(prefix="tamrin-valgrind-")
    log = os.path.join(work, "valgrind.log")
    valgrind = ["valgrind", "--tool=memcheck",
                "--leak-check=full", "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                "--num-callers=40", "--error-exitcode=99",
                f"--suppressions={suppressions}", "--gen-suppressions=all", f"--log-file={log}"]
    xvfb, home = Xvfb(1024, 640), TemporaryHome()
    app = App(xvfb, home.path, wrapper=valgrind)
    try:
        try:
            drive(app)
        except AssertionError:
            app.kill()
            said = app.stderr if app.process.stderr.closed else app.process.stderr.read()
            print(said, open(log).read(), file=sys.stderr)
            raise
        start = time.monotonic()
        app.signal(signal.SIGTERM)
        status = app.wait(timeout=PATIENCE)
        say(f"the application quit {time.monotonic() - start:.0f} s after SIGTERM with exit status {status}")
        report = open(log).read()
        settings_written = os.path.exists(home.settings_file)
    finally:
        app.kill()
        xvfb.stop()
        home.remove()

    print("--- Valgrind summary")
    summary = re.compile(r"ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:|still reachable:"
                         r"|suppressed:|in use at exit:|total heap usage:")
    for line in report.splitlines():
        if summary.search(line):
            print(re.sub(r"^==\d+== *", "", line))
    print("---")

    failures = []
    if status != 0:
        failures.append(f"exit status {status} (99 means Valgrind found errors)")
        # Each error with its stack, and the suppression that would match it (for a system library only).
        print("\n".join(report.split("Command:", 1)[-1].splitlines()[:600]), file=sys.stderr)
    # A debug build names what leaked; a release build with the leak detector
    # reports it as a logged assertion of the detector's (too many objects left
    # at exit, or more deleted than made): the debug preset then names the class.
    leaks = [line for line in app.stderr.splitlines() if any(mark in line for mark in LEAK_DETECTOR)]
    if leaks:
        failures.append("the framework's leak detector reported:\n" + "\n".join(leaks))
        if build_type != "Debug":
            say("a debug build names the class: cmake --preset debug && scripts/check-valgrind.sh build-debug")
    if "ERROR SUMMARY: 0 errors" not in report:
        failures.append("Valgrind reported errors")
    if not settings_written:
        failures.append("no settings file after the quit: the teardown did not run to its end")
    assertions = [line for line in app.stderr.splitlines() if "JUCE Assertion failure" in line]
    if assertions:
        say("the framework's assertions fired (reported, not counted as a failure):")
        for line in sorted(set(assertions)):
            print(f"  {assertions.count(line)} {line}")

    for failure in failures:
        print(f"check-valgrind: FAILED: {failure}", file=sys.stderr)
    if failures:
        return 1
    say("no invalid accesses, nothing definitely lost from our code, the leak detector silent")
    return 0


if __name__ == "__main__":
    sys.exit(check(*sys.argv[1:]))
