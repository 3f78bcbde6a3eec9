"""A screenshot of the application's window: started on a private Xvfb with a
temporary HOME, its first paint awaited, the window written as PNG, the
application ended by SIGTERM. With SCALE (a whole number) the desktop asks
for windows scaled by it, as GNOME and KDE do on a high-resolution screen.

Usage: python3 -m screenshot APP OUTPUT.png [SCALE]   (scripts/screenshot.sh)"""

import os
import signal
import sys

from appprocess import App, TemporaryHome, Xvfb
from scaleddesktop import ScaledDesktop


def main(app_binary, output, scale="1"):
    os.environ["TAMRIN_APP"] = app_binary
    factor = int(scale)
    size = (1024 * factor, 640 * factor)
    xvfb, home = Xvfb(*size), TemporaryHome()
    desktop = ScaledDesktop(xvfb, factor, size) if factor != 1 else None
    app = App(xvfb, home.path)
    try:
        app.wait_for_window()
        app.screenshot(os.path.abspath(output))
        app.signal(signal.SIGTERM)
        app.wait()
    finally:
        app.kill()
        if desktop:
            desktop.stop()
        xvfb.stop()
        home.remove()


if __name__ == "__main__":
    main(*sys.argv[1:])
