"""tamrinctl's standard output as the process has it: a write that fails
(a full disk, a stream closed by the caller) is a failure, said in one line
on stderr, as the standard tools do, and never a silent success."""

import os
import subprocess
import unittest

from appprocess import TemporaryHome

# What prints on stdout whatever the system's MIDI (ports needs a sequencer: see the e2e suite).
COMMANDS = [
    ["--dry-run", "split", "3", "5"],
    ["show"],
    ["--help"],
    ["--version"],
]


def close_stdout():
    os.close(1)


class OutputThatCannotBeWrittenTest(unittest.TestCase):
    def setUp(self):
        home = TemporaryHome()
        self.addCleanup(home.remove)
        self.env = dict(os.environ, HOME=home.path)
        self.env.pop("XDG_RUNTIME_DIR", None)

    def run_tamrinctl(self, arguments, **stdout):
        return subprocess.run([os.environ["TAMRINCTL"], *arguments], env=self.env, stderr=subprocess.PIPE,
                              text=True, timeout=60, **stdout)

    def test_each_command_prints_with_a_working_stdout(self):
        for arguments in COMMANDS:
            with self.subTest(arguments=arguments):
                run = self.run_tamrinctl(arguments, stdout=subprocess.PIPE)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertNotEqual(run.stdout, "")

    def test_a_failed_write_ends_with_status_1_and_the_reason_on_stderr(self):
        with open("/dev/full", "w") as full:
            stdouts = [  # how stdout fails, what the system says
                ("full", dict(stdout=full), "No space left on device"),
                ("closed", dict(stdout=subprocess.DEVNULL, preexec_fn=close_stdout), "Bad file descriptor"),
            ]
            for arguments in COMMANDS:
                for how, stdout, reason in stdouts:
                    with self.subTest(arguments=arguments, stdout=how):
                        run = self.run_tamrinctl(arguments, **stdout)
                        self.assertEqual(run.returncode, 1, run.stderr)
                        said = [line for line in run.stderr.splitlines() if "standard output" in line]
                        self.assertEqual(said, [f"tamrinctl: cannot write to standard output: {reason}"], run.stderr)


if __name__ == "__main__":
    unittest.main()
