"""A screenshot of the application's window: started on a private Xvfb with a
temporary HOME, its first paint awaited, the window written as PNG, the
application ended by SIGTERM. With SCALE (2, or a fraction such as 1.25) the
desktop asks for windows scaled by it, as GNOME does: a whole one as its
window scaling factor, a fraction as its DPI.

Usage: python3 -m screenshot APP OUTPUT.png [SCALE]   (scripts/screenshot.sh)"""

import os
import signal
import sys

from appprocess import App, TemporaryHome, Xvfb
from scaleddesktop import ScaledDesktop, settings_for_scale


def main(app_binary, output, scale="1"):
    os.environ["TAMRIN_APP"] = app_binary
    scale = float(scale)
    size = (round(1024 * scale), round(640 * scale))
    xvfb, home = Xvfb(*size), TemporaryHome()
    desktop = ScaledDesktop(xvfb, screen_size=size, **settings_for_scale(scale)) if scale != 1 else None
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
