"""Without an ALSA sequencer (the kernel module not loaded) the application
starts and works as it does with no ports, and says why in one line on
stderr instead of the library's own reports; tamrinctl names the same
reason once, with what follows from it, and only where it looks for ports."""

import os
import subprocess
import tempfile
import unittest

import panelactions as panel
from appprocess import launch_app, OnXvfb, TemporaryHome

LINE = "Tamrin Mirovel: no MIDI ports: the ALSA sequencer cannot be opened ("


class WithoutASequencerTest(OnXvfb):
    def without_a_sequencer(self):
        """The environment of a program that is to find no sequencer."""
        env = {}
        if os.path.exists("/dev/snd/seq"):
            # A desktop has a sequencer: the library then finds no configuration for it.
            empty = tempfile.NamedTemporaryFile(prefix="tamrin-alsa-", suffix=".conf")
            self.addCleanup(empty.close)
            env["ALSA_CONFIG_PATH"] = empty.name
        return env

    def test_one_clear_line_on_stderr_and_the_panel_as_with_no_ports(self):
        env = self.without_a_sequencer()
        home = TemporaryHome()
        self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, self.xvfb, home.path, env=env)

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

    def test_tamrinctl_names_the_real_reason_once_where_it_looks_for_ports_and_nowhere_else(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        env = dict(os.environ, HOME=home.path, **self.without_a_sequencer())
        env.pop("XDG_RUNTIME_DIR", None)
        reason = "tamrinctl: no MIDI system: the ALSA sequencer cannot be opened ("
        cases = [  # arguments, exit status, what follows the reason on its line (None: nothing said)
            (["--help"], 0, None),
            (["split", "3", "11"], 2, None),
            (["--dry-run", "split", "3", "5"], 0, None),
            (["ports"], 3, ")"),
            (["show"], 0, ")"),
            (["apply"], 3, "); nothing sent"),
            (["stereo", "4"], 3, "); nothing sent (the values are stored: apply or watch sends them later)"),
            (["watch"], 3, "); there is nothing to watch"),
        ]
        for arguments, status, consequence in cases:
            with self.subTest(arguments=arguments):
                run = subprocess.run([os.environ["TAMRINCTL"], *arguments], env=env,
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, status, run.stderr)
                said = [line for line in run.stderr.splitlines() if "MIDI" in line or "announce" in line]
                if consequence is None:
                    self.assertEqual(said, [], run.stderr)
                else:
                    self.assertEqual(len(said), 1, run.stderr)
                    self.assertTrue(said[0].startswith(reason), said[0])
                    self.assertTrue(said[0].endswith(consequence), said[0])
                self.assertNotIn("ALSA lib", run.stderr)


if __name__ == "__main__":
    unittest.main()
