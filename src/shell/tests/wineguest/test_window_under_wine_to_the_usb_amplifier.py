"""The Windows program under Wine on Xvfb, in the QEMU guest, with the
amplifier plugged in as a real USB MIDI device before it starts (Wine lists
the ports once a process): at start it opens the amplifier's port and sends
the stored full set, read where the device receives it. Run by
scripts/check-windows-guest.sh.

In the guest Wine itself dies at exit with SIGSEGV in its MIDI notify thread;
that crash, in that thread, is accepted once the window is gone and the
settings are in their file (a run that changed nothing leaves it as
it was). Any other crash fails."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))

import usbamplifier  # noqa: E402
from appprocess import App, Xvfb, settings_xml  # noqa: E402
from crashes import CrashRecorder, died_of_segfault, thread_name  # noqa: E402
from usbamplifier import UsbAmplifier  # noqa: E402
from wine import WINE, WinePrefix, program  # noqa: E402

WINES_MIDI_NOTIFY_THREAD = thread_name("winealsa_midi_notify")
STORED = {"VolumeMix": "4", "VolumeCh1": "2", "VolumeCh2": "6", "StereoMode": "0"}
SPLIT_SET = [
    "B0 63 01", "B0 62 08", "B0 06 01",  # (1, 8, 1) Split
    "B0 63 01", "B0 62 0A", "B0 06 02",  # (1, 10, 2)
    "B0 63 01", "B0 62 0B", "B0 06 06",  # (1, 11, 6)
]


def stored_values(path):
    with open(path, encoding="utf-8") as f:
        return dict(re.findall(r'<VALUE name="(\w+)" val="([^"]*)"/>', f.read()))


class WindowUnderWineToTheUsbAmplifier(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if os.environ.get("TAMRIN_EMULATED") != "1":
            raise unittest.SkipTest("a USB amplifier is made only in the QEMU guest")
        why = usbamplifier.unavailable()
        if why:
            raise AssertionError(f"no USB amplifier in the guest: {why}")
        os.environ["TAMRIN_APP"] = program("tamrin-mirovel.exe")
        cls.crashes = cls.enterClassContext(CrashRecorder())
        cls.xvfb = Xvfb()
        cls.addClassCleanup(cls.xvfb.stop)
        cls.prefix = WinePrefix(cls.xvfb)
        cls.addClassCleanup(cls.prefix.stop)

    def test_at_start_it_sends_the_stored_set_to_the_amplifier(self):
        self.prefix.forget_the_user()
        os.makedirs(os.path.dirname(self.prefix.settings_file()), exist_ok=True)
        with open(self.prefix.settings_file(), "w", encoding="utf-8") as f:
            f.write(settings_xml(**STORED))
        amp = UsbAmplifier()
        self.addCleanup(amp.remove)
        amp.plug_in()

        tmp = self.prefix.drive_c("tamrin-test")
        os.makedirs(tmp, exist_ok=True)
        app = App(self.xvfb, tmp, env=self.prefix.env(), wrapper=[WINE])
        self.addCleanup(app.kill)
        app.wait_for_window()
        self.assertEqual(amp.wait_for(len(SPLIT_SET), 120), SPLIT_SET)

        # The session's end, not a key: without a window manager the keyboard
        # focus follows the pointer, which Wine may not have caught up with yet.
        ended, _, err = self.prefix.run("wineboot", "--end-session")
        self.assertEqual(ended, 0, err)
        status = app.wait(120)
        self.assertEqual(app.windows(), [])
        self.assertEqual(stored_values(self.prefix.settings_file()), STORED)
        crashed = self.crashes.threads()
        if died_of_segfault(status) and crashed == [WINES_MIDI_NOTIFY_THREAD]:
            status, crashed = 0, []
            print("\n  (Wine crashed at exit in its MIDI notify thread)", end="", file=sys.stderr)
        self.assertEqual((status, crashed), (0, []), app.stderr)
        self.assertEqual(amp.lines(), SPLIT_SET)
        print(f"\n  at start: {', '.join(SPLIT_SET)}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
