"""A settings file its user may not read (mode 000): tamrinctl, run as that
user, prints none of the values it could not read, says why on stderr and
leaves the file as it was. Root reads any file, so this runs as another user."""

import os
import subprocess
import unittest

from appprocess import TemporaryHome, binary_for_anyone, other_user, settings_xml


class ASettingsFileItMayNotReadTest(unittest.TestCase):
    def test_show_and_the_commands_that_store_name_the_reason_and_print_no_values(self):
        user = other_user()
        if user is None:
            self.skipTest("needs root, to run tamrinctl as another user")
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=0))
        home.give_to(user)
        os.chmod(home.settings_file, 0)
        before = home.read_settings()
        env = dict(os.environ, HOME=home.path)
        env.pop("XDG_RUNTIME_DIR", None)

        cannot_read = f"tamrinctl: cannot read the settings file {home.settings_file}: Permission denied"
        nothing_done = "tamrinctl: nothing stored or sent; fix or remove the file"
        cases = [  # arguments, what stdout holds, what is said on stderr
            (["show"], f"settings file: {home.settings_file}\n", [cannot_read]),
            (["stereo", "5"], "", [cannot_read, nothing_done]),
            (["--dry-run", "apply"], "", [cannot_read, nothing_done]),
        ]
        for arguments, out, said in cases:
            with self.subTest(arguments=arguments):
                run = subprocess.run([binary_for_anyone(os.environ["TAMRINCTL"]), *arguments], env=env,
                                     user=user[0], group=user[1], extra_groups=[],
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 1, run.stderr)
                # The amplifier's port is whatever this machine has; the rest is exact.
                self.assertEqual([line for line in run.stdout.splitlines(keepends=True)
                                  if not line.startswith("amplifier port: ")], [out] if out else [])
                # Whether this machine has MIDI is another matter.
                self.assertEqual([line for line in run.stderr.splitlines() if "MIDI" not in line
                                  and not line.startswith("JUCE v")], said)

        self.assertEqual(os.stat(home.settings_file).st_mode & 0o777, 0)
        self.assertEqual(home.read_settings(), before)
        self.assertEqual(os.listdir(os.path.dirname(home.settings_file)), ["VantrelTamrin.settings"])


if __name__ == "__main__":
    unittest.main()
