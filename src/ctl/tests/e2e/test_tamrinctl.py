"""tamrinctl on a real ALSA sequencer, the peer standing in for the amplifier:
the bytes it sends beside the panel's, watch following the amplifier's port
as it goes and comes back, the refusal while the window is open, a port
named beyond ASCII, and a port list that cannot be written."""

import os
import signal
import subprocess
import time

from appprocess import quit_app, settings_xml, TemporaryHome
from e2ecase import ACTION_TIMEOUT, EndToEndTest
from midisets import split_set
from waiting import wait_until


def tamrinctl_binary():
    return os.environ["TAMRINCTL"]


def environment(home):
    """As a user's shell has it: this HOME, the instance lock under it."""
    env = dict(os.environ, HOME=home.path)
    env.pop("XDG_RUNTIME_DIR", None)
    env.pop("DISPLAY", None)  # it needs none
    return env


def wait_until_it_catches(process, signal_number):
    """Until the process has put its own handler in place of the signal's default (a
    slow, sanitized build in an emulated guest can take seconds to get there)."""
    def caught():
        with open(f"/proc/{process.pid}/status") as status:
            mask = next(int(line.split()[1], 16) for line in status if line.startswith("SigCgt:"))
        return mask & (1 << (signal_number - 1))
    wait_until(caught, f"the process catches signal {signal_number}")


class TamrinctlTest(EndToEndTest):
    def new_home(self, settings=None):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        if settings is not None:
            home.write_settings(settings)
        return home

    def tamrinctl(self, home, *arguments):
        return subprocess.run([tamrinctl_binary(), *arguments], env=environment(home),
                              capture_output=True, encoding="utf-8", timeout=60)

    def start_watch(self, home):
        watch = subprocess.Popen([tamrinctl_binary(), "watch"], env=environment(home),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

        def end():
            if watch.poll() is None:
                watch.kill()
            watch.communicate()
        self.addCleanup(end)
        return watch

    def test_apply_and_split_send_exactly_what_the_panel_sends_for_the_same_values(self):
        self.start_peer()
        home = self.new_home(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=0))
        with self.expect_sent(split_set(3, 5)):
            app = self.start_app(home)
        panel_sent = self.peer.lines()
        quit_app(self, app, by=signal.SIGTERM)
        stored = home.read_settings()

        with self.expect_sent(panel_sent):
            result = self.tamrinctl(home, "apply")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(home.read_settings(), stored, "apply stores nothing")

        fresh = self.new_home()
        with self.expect_sent(panel_sent):
            result = self.tamrinctl(fresh, "split", "3", "5")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 5 dB\n")
        self.assertEqual(fresh.read_settings(), settings_xml(VolumeMix=0, VolumeCh1=3, VolumeCh2=5, StereoMode=0))

        # The panel starts from what tamrinctl stored, and sends it as tamrinctl did.
        with self.expect_sent(panel_sent):
            app = self.start_app(fresh)
        quit_app(self, app, by=signal.SIGTERM)
        self.assert_nothing_more()

    def test_a_port_name_beyond_ascii_is_matched_and_shown_as_utf8(self):
        self.start_peer("T\u00e4mrin Sim")
        home = self.new_home()

        result = self.tamrinctl(home, "--port", "T\u00e4mrin", "ports")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("* T\u00e4mrin Sim\n", result.stdout)

        with self.expect_sent(["B0 63 01", "B0 62 08", "B0 06 00", "B0 63 01", "B0 62 09", "B0 06 00"]):
            result = self.tamrinctl(home, "--port", "T\u00e4mrin", "apply")
        self.assertEqual((result.returncode, result.stdout), (0, "T\u00e4mrin Sim: Stereo Mix, level 0 dB\n"), result.stderr)
        self.assert_nothing_more()

    def test_a_port_list_that_cannot_be_written_is_a_failure(self):
        self.start_peer()
        home = self.new_home()
        with open("/dev/full", "w") as full:
            stdouts = [  # how stdout fails, what the system says
                ("full", dict(stdout=full), "No space left on device"),
                ("closed", dict(stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(1)), "Bad file descriptor"),
            ]
            for how, stdout, reason in stdouts:
                with self.subTest(stdout=how):
                    result = subprocess.run([tamrinctl_binary(), "ports"], env=environment(home), stderr=subprocess.PIPE,
                                            text=True, timeout=60, **stdout)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(f"tamrinctl: cannot write to standard output: {reason}\n", result.stderr)

    def test_watch_restores_the_mode_and_levels_when_the_amplifier_comes_back(self):
        home = self.new_home(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=0))
        self.start_peer()
        with self.expect_sent(split_set(3, 5)):
            watch = self.start_watch(home)

        # Switched off; meanwhile a script stores new levels, which it cannot send.
        self.peer.stop()
        result = self.tamrinctl(home, "split", "6", "2")
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertIn("nothing sent", result.stderr)

        # Switched on: the new appearance gets the stored set without anyone asking.
        started = time.monotonic()
        self.start_peer()
        with self.expect_sent(split_set(6, 2)):
            pass
        print(f"\n  switched on: set received after {time.monotonic() - started:.2f} s", end=" ")
        self.assert_nothing_more()

        watch.send_signal(signal.SIGTERM)
        self.assertEqual(watch.wait(ACTION_TIMEOUT), 0)
        out, err = watch.communicate()
        self.assertEqual(out, "TAMRIN Sim: Split, channel 1 3 dB, channel 2 5 dB\n"
                              "TAMRIN Sim: gone\n"
                              "TAMRIN Sim: Split, channel 1 6 dB, channel 2 2 dB\n")
        # A debug build of the framework announces its version; nothing else may be said.
        self.assertEqual([line for line in err.splitlines() if not line.startswith("JUCE v")], [])

    def test_watch_ends_in_order_on_an_interrupt(self):
        watch = self.start_watch(self.new_home())
        wait_until_it_catches(watch, signal.SIGINT)
        watch.send_signal(signal.SIGINT)
        self.assertEqual(watch.wait(ACTION_TIMEOUT), 0)

    def test_while_the_window_is_open_it_refuses_and_stores_and_sends_nothing(self):
        self.start_peer()
        home = self.new_home(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=0))
        with self.expect_sent(split_set(3, 5)):
            app = self.start_app(home)
        stored = home.read_settings()

        for arguments in (["apply"], ["split", "1", "2"], ["stereo", "9"]):
            result = self.tamrinctl(home, *arguments)
            self.assertEqual(result.returncode, 4, arguments)
            self.assertIn("window is open", result.stderr)

        # What only reads or prints goes on working.
        result = self.tamrinctl(home, "--dry-run", "split", "1", "2")
        self.assertEqual((result.returncode, result.stdout.split("\n")[:-1]), (0, split_set(1, 2)))
        result = self.tamrinctl(home, "ports")
        self.assertEqual(result.returncode, 0)
        self.assertIn("* TAMRIN Sim\n", result.stdout)

        self.assert_nothing_more()
        self.assertEqual(home.read_settings(), stored)
        quit_app(self, app, by=signal.SIGTERM)
