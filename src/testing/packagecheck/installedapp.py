"""The installed program started as the desktop starts it: on a private Xvfb
with a temporary HOME, its window shows a painted panel under the WM_CLASS
the desktop entry expects, and SIGTERM ends it with status 0. Writes a
screenshot of the window and says how far it differs from the README's.

Usage: TAMRIN_APP=/usr/bin/tamrin-mirovel python3 -m packagecheck.installedapp DESKTOP_ENTRY SCREENSHOT README_SCREENSHOT
The exit status is 1 with the reason when the program does not do so."""

import configparser
import signal
import sys

from PIL import Image

from appprocess import App, TemporaryHome, Xvfb


def check(desktop, screenshot, readme_screenshot):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop)
    wm_class = entry["Desktop Entry"]["StartupWMClass"]

    xvfb, home = Xvfb(), TemporaryHome()
    app = None
    try:
        app = App(xvfb, home.path)
        app.wait_for_window()
        _, _, width, height = app.geometry()
        classes = xvfb.run("xprop", "-id", app.window, "WM_CLASS").split("=", 1)[1]
        app.screenshot(screenshot)
        colours = Image.open(screenshot).convert("RGB").getcolors(1 << 24)
        print(f"check-package: window {width}x{height}, WM_CLASS {classes.strip()}, {len(colours)} colours, {screenshot}")
        readme = Image.open(readme_screenshot).convert("RGB")
        shown = Image.open(screenshot).convert("RGB")
        if readme.size == shown.size:
            differing = sum(1 for a, b in zip(readme.getdata(), shown.getdata()) if a != b)
            print(f"check-package: {differing} pixels differ from the README's {readme_screenshot}")
        # The desktop matches StartupWMClass against the class; the name is the command's.
        if not classes.strip().endswith(f', "{wm_class}"'):
            raise AssertionError(f"the window's WM_CLASS is {classes.strip()}, the desktop entry expects the class {wm_class}")
        if len(colours) < 16:
            raise AssertionError("the window shows no painted panel")
        app.signal(signal.SIGTERM)
        code = app.wait()
        if code != 0:
            raise AssertionError(f"the program ended with {code} on SIGTERM: {app.stderr}")
    finally:
        if app:
            app.kill()
        xvfb.stop()
        home.remove()


def main():
    check(*sys.argv[1:])


if __name__ == "__main__":
    main()
