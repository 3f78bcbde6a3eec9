"""The open window on a session bus of the test's own, on a real ALSA
sequencer: tamrinctl goes through it, gdbus reads it and is refused a bad
write, a level typed in the window is announced, and what the bus changed is
saved when the window quits."""

import os
import signal
import subprocess

import panelactions as panel
from appprocess import quit_app, settings_xml, TemporaryHome
from e2ecase import EndToEndTest
from midisets import split_set
from sessionbus import SessionBus
from waiting import wait_until


class WindowOnTheBusTest(EndToEndTest):
    def setUp(self):
        self.bus = SessionBus()
        self.addCleanup(self.bus.stop)
        self.home = TemporaryHome()
        self.addCleanup(self.home.remove)
        self.home.write_settings(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1))

    def start_window(self):
        self.start_peer()
        with self.expect_sent(["B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 04"]):
            app = self.start_app(self.home, env={"DBUS_SESSION_BUS_ADDRESS": self.bus.address})
        wait_until(self.bus.has_owner, "the window takes its name on the bus")
        return app

    def tamrinctl(self, *arguments):
        env = self.bus.env(dict(os.environ, HOME=self.home.path))
        env.pop("XDG_RUNTIME_DIR", None)
        env.pop("DISPLAY", None)
        return subprocess.run([os.environ["TAMRINCTL"], *arguments], env=env, capture_output=True, text=True, timeout=60)

    def test_tamrinctl_goes_through_the_window_which_sends_and_saves_at_quit(self):
        app = self.start_window()

        with self.expect_sent(split_set(3, 6)):
            result = self.tamrinctl("split", "3", "6")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 6 dB\n")
        self.assertEqual(self.home.read_settings(), settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1),
                         "tamrinctl wrote the file while the window runs")

        shown = self.tamrinctl("show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("mode: Split\n", shown.stdout)
        self.assertIn("channel 2 level: 6 dB\n", shown.stdout)
        self.assertIn("held by: the open Tamrin Mirovel window", shown.stdout)

        quit_app(self, app, by=signal.SIGTERM)
        self.assertFalse(self.bus.has_owner(), "the name outlived the window")
        self.assertEqual(self.home.read_settings(), settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=6, StereoMode=0))

    def test_a_bus_read_a_refused_write_and_a_typed_level_announced(self):
        app = self.start_window()

        self.assertEqual(self.bus.get("MixLevel").stdout.strip(), "(<4>,)")
        self.assertEqual(self.bus.get("Port").stdout.strip(), "(<'TAMRIN Sim'>,)")

        refused = self.bus.set("MixLevel", "<11>")
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("org.freedesktop.DBus.Error.InvalidArgs", refused.stderr)
        self.assertIn("from 0 to 10, not 11", refused.stderr)
        self.assert_nothing_more()

        monitor = self.bus.monitor()
        self.addCleanup(monitor.stop)
        monitor.wait_until_watching()

        with self.expect_sent(["B0 06 07"]):
            panel.type_into_text_box(app, panel.SLIDER1_TEXT_BOX, "7")

        wait_until(lambda: any("'MixLevel': <7>" in line for line in monitor.lines), "the typed level is announced")

        with self.expect_sent(["B0 06 02"]):
            written = self.bus.set("MixLevel", "<2>")
        self.assertEqual(written.returncode, 0, written.stderr)

        quit_app(self, app, by=signal.SIGTERM)
        self.assertEqual(self.home.read_settings(), settings_xml(VolumeMix=2, VolumeCh1=3, VolumeCh2=5, StereoMode=1))
