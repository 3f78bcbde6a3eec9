"""Without an ALSA sequencer (the kernel module not loaded) the application
starts and works as it does with no ports, and says why in one line on
stderr instead of the library's own reports."""

import os
import tempfile
import unittest

import panelactions as panel
from appprocess import App, OnXvfb, TemporaryHome

LINE = "Tamrin Mirovel: no MIDI ports: the ALSA sequencer cannot be opened ("


class WithoutASequencerTest(OnXvfb):
    def test_one_clear_line_on_stderr_and_the_panel_as_with_no_ports(self):
        env = {}
        if os.path.exists("/dev/snd/seq"):
            # A desktop has a sequencer: the library then finds no configuration for it.
            empty = tempfile.NamedTemporaryFile(prefix="tamrin-alsa-", suffix=".conf")
            self.addCleanup(empty.close)
            env["ALSA_CONFIG_PATH"] = empty.name
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = App(self.xvfb, home.path, env=env)
        self.addCleanup(app.kill)
        app.wait_for_window()

        panel.click(app, panel.REFRESH)
        panel.click(app, panel.REFRESH)
        colours = panel.panel_pixels(app, panel.ROUTING_WIDGET_POINTS)
        app.click_close_button()

        self.assertEqual(app.wait(), 0, app.stderr)
        # The program's own lines; a debug build of the framework has its say too.
        lines = [line for line in app.stderr.splitlines() if line.startswith("Tamrin Mirovel:")]
        self.assertEqual(len(lines), 1, app.stderr)
        self.assertTrue(lines[0].startswith(LINE), lines[0])
        self.assertNotIn("ALSA lib", app.stderr)
        for name, colour in colours.items():
            self.assertEqual(colour, panel.BACKGROUND, f"{name} is shown without any port")


if __name__ == "__main__":
    unittest.main()
