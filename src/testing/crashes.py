"""The threads that crashed, as the kernel names them: while kept, every
process that dies with a core dump has the kernel run a small helper of ours
(core_pattern's pipe) that writes down the name of the thread it died in and
drops the dump. Root only, where the machine is a throw-away one (the QEMU
guest): core_pattern is the whole machine's.

    with CrashRecorder() as crashes:
        ...                       # run what may crash
        crashes.threads()         # ["winealsa_midi_n", ...] in order"""

import os
import shutil
import signal
import tempfile

CORE_PATTERN = "/proc/sys/kernel/core_pattern"
# Non-zero: the kernel reaps a crashed process only once the helper has
# ended, so its line is written before the parent learns of the death.
CORE_PIPE_LIMIT = "/proc/sys/kernel/core_pipe_limit"
INIT_ROOT = "/proc/1/root"
# The kernel keeps 15 bytes of a thread's name.
NAME_LENGTH = 15


def thread_name(name):
    """A thread's name as the kernel keeps it."""
    return name[:NAME_LENGTH]


class CrashRecorder:
    def __enter__(self):
        # The kernel runs the helper in the root of process 1, which may not be
        # ours (the guest's command runs in a chroot): it is made there.
        base = INIT_ROOT + "/tmp" if os.path.isdir(INIT_ROOT + "/tmp") else INIT_ROOT
        self.folder = tempfile.mkdtemp(prefix="tamrin-crashes-", dir=base)
        self.log = os.path.join(self.folder, "threads")
        helper = os.path.join(self.folder, "record")
        # The dump itself is not read: the kernel stops writing it when the pipe closes.
        with open(helper, "w", encoding="ascii") as f:
            f.write(f'#!/bin/sh\necho "$1" >> {_as_init_sees(self.log)}\n')
        os.chmod(helper, 0o755)
        self.before = {path: _read(path) for path in (CORE_PATTERN, CORE_PIPE_LIMIT)}
        _write(CORE_PIPE_LIMIT, "16")
        _write(CORE_PATTERN, f"|{_as_init_sees(helper)} %e")
        return self

    def __exit__(self, *_):
        for path, text in self.before.items():
            _write(path, text)
        shutil.rmtree(self.folder, ignore_errors=True)

    def threads(self):
        try:
            with open(self.log, encoding="utf-8") as f:
                return f.read().split()
        except FileNotFoundError:
            return []


def died_of_segfault(status):
    return status == -signal.SIGSEGV


def _read(path):
    with open(path, encoding="ascii") as f:
        return f.read()


def _write(path, text):
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def _as_init_sees(path):
    return path[len(INIT_ROOT):]
