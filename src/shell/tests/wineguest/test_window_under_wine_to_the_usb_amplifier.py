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
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))

import usbamplifier  # noqa: E402
from appprocess import settings_xml  # noqa: E402
from crashes import CrashRecorder  # noqa: E402
from midisets import SPLIT_SET, STORED_SPLIT  # noqa: E402
from usbamplifier import UsbAmplifier  # noqa: E402
from wine import WineTest, died_in_midi_notify, program, stored_values  # noqa: E402


class WindowUnderWineToTheUsbAmplifier(WineTest):
    @classmethod
    def setUpClass(cls):
        usbamplifier.required()
        os.environ["TAMRIN_APP"] = program("tamrin-mirovel.exe")
        cls.crashes = cls.enterClassContext(CrashRecorder())
        super().setUpClass()

    def test_at_start_it_sends_the_stored_set_to_the_amplifier(self):
        self.prefix.forget_the_user()
        os.makedirs(os.path.dirname(self.prefix.settings_file()), exist_ok=True)
        with open(self.prefix.settings_file(), "w", encoding="utf-8") as f:
            f.write(settings_xml(**STORED_SPLIT))
        amp = UsbAmplifier()
        self.addCleanup(amp.remove)
        amp.plug_in()

        tmp = self.prefix.drive_c("tamrin-test")
        os.makedirs(tmp, exist_ok=True)
        app = self.start_window(tmp)
        self.assertEqual(amp.wait_for(len(SPLIT_SET), 120), SPLIT_SET)

        # The session's end, not a key: without a window manager the keyboard
        # focus follows the pointer, which Wine may not have caught up with yet.
        ended, _, err = self.prefix.run("wineboot", "--end-session")
        self.assertEqual(ended, 0, err)
        status = app.wait(120)
        self.assertEqual(app.windows(), [])
        self.assertEqual(stored_values(self.prefix.settings_file()), STORED_SPLIT)
        crashed = self.crashes.threads()
        if died_in_midi_notify(status, crashed):
            status, crashed = 0, []
            print("\n  (Wine crashed at exit in its MIDI notify thread)", end="", file=sys.stderr)
        self.assertEqual((status, crashed), (0, []), app.stderr)
        self.assertEqual(amp.lines(), SPLIT_SET)
        print(f"\n  at start: {', '.join(SPLIT_SET)}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
