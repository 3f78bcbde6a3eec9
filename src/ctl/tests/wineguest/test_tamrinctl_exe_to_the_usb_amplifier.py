"""tamrinctl.exe under Wine to the amplifier as a real USB MIDI device: Wine's
port list marks it, and the bytes that reach the device are those the Linux
tamrinctl gives for the same values. Made where the kernel can make such a
device and Wine can run (the QEMU guest): run by scripts/check-windows-guest.sh.

In the guest Wine itself dies at exit with SIGSEGV in its MIDI notify thread,
once the program has used the ports; that crash, in that thread, is accepted
once the program's work is done (its output printed, its settings written).
Any other crash fails."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))

import usbamplifier  # noqa: E402
from crashes import CrashRecorder  # noqa: E402
from usbamplifier import UsbAmplifier  # noqa: E402
from wine import WineTest, died_in_midi_notify, program, stored_values  # noqa: E402

# Wine names a port "client - port" where that fits in 31 characters.
WINE_PORT = "TAMRIN - " + usbamplifier.PORT


def linux_dry_run(*args):
    """The messages the Linux tamrinctl would send (TAMRINCTL), one a line."""
    with tempfile.TemporaryDirectory(prefix="tamrin-home-") as home:
        done = subprocess.run([os.environ["TAMRINCTL"], "--dry-run", *args], env=dict(os.environ, HOME=home),
                              capture_output=True, text=True, timeout=60, check=True)
    return done.stdout.splitlines()


class TamrinctlExeToTheUsbAmplifier(WineTest):
    @classmethod
    def setUpClass(cls):
        usbamplifier.required()
        cls.crashes = cls.enterClassContext(CrashRecorder())
        super().setUpClass()
        # Wine lists the ports once a process: the amplifier is there before each starts.
        cls.amp = UsbAmplifier()
        cls.addClassCleanup(cls.amp.remove)
        cls.amp.plug_in()

    def tamrinctl(self, *args):
        """Runs tamrinctl.exe; (status, stdout, crashed) where crashed says it
        died in Wine's MIDI notify thread, the only crash let through."""
        already = len(self.crashes.threads())
        status, out, err = self.prefix.run(program("tamrinctl.exe"), *args)
        threads = self.crashes.threads()[already:]
        if died_in_midi_notify(status, threads):
            return 0, out.replace("\r\n", "\n"), True
        self.assertEqual((status, threads), (0, []), f"tamrinctl.exe {' '.join(args)}: {err}")
        return status, out.replace("\r\n", "\n"), False

    def test_the_ports_list_marks_the_amplifier(self):
        status, out, crashed = self.tamrinctl("ports")
        self.assertEqual(status, 0)
        self.assertIn(f"* {WINE_PORT}\n", out)
        self.assertEqual([line for line in out.splitlines() if line.startswith("*")], [f"* {WINE_PORT}"])
        print(f"\n  ports{' (Wine crashed at exit)' if crashed else ''}:\n{out}", end="", file=sys.stderr)

    def test_split_delivers_the_bytes_the_linux_tool_gives_and_stores_the_values(self):
        self.prefix.forget_the_user()
        expected = linux_dry_run("split", "3", "5")
        already = len(self.amp.lines())
        status, out, crashed = self.tamrinctl("split", "3", "5")
        self.assertEqual(status, 0)
        self.assertEqual(out, f"{WINE_PORT}: Split, channel 1 3 dB, channel 2 5 dB\n")
        self.assertEqual(self.amp.wait_for(already + len(expected))[already:], expected)
        self.assertEqual(self.amp.lines()[already:], expected)
        stored = stored_values(self.prefix.settings_file())
        self.assertEqual({name: stored.get(name) for name in ("StereoMode", "VolumeCh1", "VolumeCh2")},
                         {"StereoMode": "0", "VolumeCh1": "3", "VolumeCh2": "5"})
        print(f"\n  split 3 5{' (Wine crashed at exit)' if crashed else ''}: {', '.join(expected)}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
