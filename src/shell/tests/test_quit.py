"""Ending the application: every orderly way of quitting runs shutdown and ends
with exit code 0; without a display it refuses to start, plainly."""

import os
import signal
import unittest

from appprocess import App, dispose_app, launch_app, OnXvfb, settings_xml, TemporaryHome

# "VolumeCh2" is missing, so a run that reaches the end of shutdown must write the file.
START = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0)
AFTER_SHUTDOWN = settings_xml(VolumeMix=4, VolumeCh1=7, StereoMode=0, VolumeCh2=0)


class OrderlyQuitTest(OnXvfb):

    def test_each_way_of_quitting_ends_with_code_0_after_shutdown(self):
        ways = {
            "close button": App.click_close_button,
            "Alt+F4": App.press_alt_f4,
            "Ctrl+Q": lambda app: app.press_keys("ctrl+q"),
            "SIGTERM": lambda app: app.signal(signal.SIGTERM),
            "SIGINT": lambda app: app.signal(signal.SIGINT),
        }
        for name, quit_by in ways.items():
            with self.subTest(name):
                home = TemporaryHome()
                self.addCleanup(home.remove)
                home.write_settings(START)
                app = launch_app(self.addCleanup, self.xvfb, home.path)

                quit_by(app)

                self.assertEqual(app.wait(), 0, app.stderr)
                self.assertEqual(home.read_settings(), AFTER_SHUTDOWN)
                self.assertEqual(app.windows(), [])


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_it_says_so_and_exits_non_zero(self):
        # A display that does not exist. (With DISPLAY unset the framework tries :0,
        # which may well be a running desktop.)
        absent = next(f":{n}" for n in range(4000, 5000) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = App(NoServer(), home.path, env={"DISPLAY": absent})
        self.addCleanup(dispose_app, app)

        code = app.wait()

        self.assertGreater(code, 0, "ended by a signal" if code < 0 else "exit code 0")
        self.assertIn("cannot open the display", app.stderr)
        self.assertFalse(os.path.exists(home.settings_file))


class NoServer:
    """Stands in for Xvfb where the point is that there is no X server."""

    def env(self):
        return {k: v for k, v in os.environ.items() if k != "DISPLAY"}


if __name__ == "__main__":
    unittest.main()
