"""tamrinctl.exe under Wine: its arguments as Windows gives them (UTF-16, not
the ANSI code page), the settings file in %APPDATA%, the bytes of a dry run.
Run by scripts/check-windows.sh."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))

from wine import WineTest, program  # noqa: E402


class TamrinctlUnderWine(WineTest):
    def setUp(self):
        self.prefix.forget_the_user()

    def tamrinctl(self, *args):
        status, out, err = self.prefix.run(program("tamrinctl.exe"), *args)
        # Wine's own complaints about the missing sound card are not the tool's.
        err = "\n".join(line for line in err.splitlines() if not line.startswith("ALSA lib "))
        return status, out.replace("\r\n", "\n"), err.replace("\r\n", "\n")

    def test_an_argument_outside_the_ansi_code_page_arrives_whole(self):
        # Each of these letters is outside one or another ANSI code page; the check mark outside all.
        for word in ("Ünï", "Ελλη", "試験", "✓"):
            with self.subTest(word=word):
                status, _, err = self.tamrinctl("stereo", word)
                self.assertEqual(status, 2)
                self.assertIn(f"not '{word}'", err)

    def test_show_names_the_settings_file_in_the_users_application_data(self):
        status, out, err = self.tamrinctl("show")
        self.assertEqual(status, 0, err)
        self.assertIn("mode: Stereo Mix\n", out)
        self.assertRegex(out, r"settings file: C:\\users\\[^\\]+\\AppData\\Roaming\\Vantrel\\VantrelTamrin\.settings\n")

    def test_a_dry_run_prints_the_bytes_and_stores_nothing(self):
        status, out, err = self.tamrinctl("--dry-run", "split", "3", "5")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.split("\n")[:3], ["B0 63 01", "B0 62 08", "B0 06 01"])
        self.assertFalse(os.path.exists(self.prefix.settings_file()))


if __name__ == "__main__":
    unittest.main()
