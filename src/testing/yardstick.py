"""The window or gtk3-widget-factory, the yardstick of what a GTK window does,
started on a session's accessibility bus for a reader's test to compare them.

    app, window = open_window_or_yardstick(self.addCleanup, xvfb, session, bus, name)"""

import subprocess

from appprocess import TITLE, TemporaryHome, launch_app
from screenreader import TIMEOUT
from waiting import wait_until

WINDOW = TITLE
GTK = "gtk3-widget-factory"


def start_yardstick(add_cleanup, bus):
    """gtk3-widget-factory on bus (an AccessibilityBus); add_cleanup (a test's addCleanup) ends it."""
    process = subprocess.Popen([f"/usr/bin/{GTK}"], env=bus.env(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    add_cleanup(process.wait, 30)
    add_cleanup(process.kill)
    return process


def open_window_or_yardstick(add_cleanup, xvfb, session, bus, name):
    """The window (name WINDOW), in a new HOME on session's bus, or the widget
    factory (name GTK), once its window is mapped: (the App or None, its X window)."""
    if name == WINDOW:
        home = TemporaryHome()
        add_cleanup(home.remove)
        app = launch_app(add_cleanup, xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": session.address})
        return app, app.window
    process = start_yardstick(add_cleanup, bus)
    window = wait_until(lambda: xvfb.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                                         check=False).split(),
                        "the widget factory's window appears", timeout=TIMEOUT)[0]
    return None, window
