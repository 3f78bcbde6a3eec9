"""The Windows installer under Wine: a silent install into Program Files with
its shortcut and its entry among the installed apps, the installed program
started, a silent uninstall that leaves the user's settings. Run by
scripts/check-windows.sh."""

import glob
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "testing"))

from wine import BUILD, WineTest  # noqa: E402

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TamrinMirovel"
INSTALLED = ["tamrin-mirovel.exe", "tamrinctl.exe", "uninstall.exe", "LICENSE.txt", "LiberationSans-LICENSE.txt",
             "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"]


def version():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "CMakeLists.txt")) as cmake:
        return re.search(r"project \(TamrinMirovel VERSION ([0-9.]+)", cmake.read()).group(1)


class Installer(WineTest):
    def test_silent_install_start_and_uninstall_that_keeps_the_settings(self):
        setup = os.path.join(BUILD, f"tamrin-mirovel-{version()}-win64-setup.exe")
        folder = self.prefix.drive_c("Program Files", "Tamrin Mirovel")
        shortcut = self.prefix.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Tamrin Mirovel.lnk")
        self.prefix.forget_the_user()

        status, _, err = self.prefix.run(setup, "/S")
        self.assertEqual(status, 0, err)
        self.prefix.wait_until_idle()

        self.assertEqual(sorted(os.listdir(folder)), sorted(INSTALLED))
        self.assertTrue(os.path.isfile(shortcut))

        entry = self.prefix.registry_values(UNINSTALL_KEY)
        self.assertIsNotNone(entry, "no entry among the installed apps")
        self.assertEqual(entry["DisplayName"][1], "Tamrin Mirovel")
        self.assertEqual(entry["DisplayVersion"][1], version())
        self.assertEqual(entry["Publisher"][1], "Vantrel")
        self.assertEqual(entry["DisplayIcon"][1], r"C:\Program Files\Tamrin Mirovel\tamrin-mirovel.exe,0")
        self.assertEqual(entry["UninstallString"][1], r'"C:\Program Files\Tamrin Mirovel\uninstall.exe"')
        self.assertEqual(entry["QuietUninstallString"][1], r'"C:\Program Files\Tamrin Mirovel\uninstall.exe" /S')
        # In KiB, of what lies in the folder (the uninstaller written after it is counted or not).
        size = sum(os.path.getsize(os.path.join(folder, name)) for name in INSTALLED if name != "uninstall.exe") // 1024
        self.assertEqual(entry["EstimatedSize"][0], "REG_DWORD")
        self.assertTrue(size <= int(entry["EstimatedSize"][1], 16) <= size + 1024, entry["EstimatedSize"])

        # The installed programs: the console tool, and the window, which saves at its end.
        status, out, err = self.prefix.run(os.path.join(r"C:\Program Files\Tamrin Mirovel", "tamrinctl.exe"), "show")
        self.assertEqual(status, 0, err)
        self.assertIn(r"settings file: C:\users", out)

        os.environ["TAMRIN_APP"] = os.path.join(folder, "tamrin-mirovel.exe")
        app = self.start_window(self.prefix.drive_c())
        app.press_keys("ctrl+q")
        self.assertEqual(app.wait(60), 0, app.stderr)
        with open(self.prefix.settings_file(), "rb") as settings:
            saved = settings.read()
        self.assertIn(b'name="StereoMode"', saved)

        # The uninstaller runs on as a copy of itself: it is done once the prefix is idle.
        status, _, err = self.prefix.run(os.path.join(r"C:\Program Files\Tamrin Mirovel", "uninstall.exe"), "/S")
        self.assertEqual(status, 0, err)
        self.prefix.wait_until_idle()

        self.assertFalse(os.path.exists(folder), glob.glob(os.path.join(folder, "*")))
        self.assertFalse(os.path.exists(shortcut))
        self.assertIsNone(self.prefix.registry_values(UNINSTALL_KEY))
        with open(self.prefix.settings_file(), "rb") as settings:
            self.assertEqual(settings.read(), saved)


if __name__ == "__main__":
    unittest.main()
