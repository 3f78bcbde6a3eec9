"""Start-up of windows side by side: how long after the launch each one's
window is mapped and first painted, and its peak memory (RSS), over
alternating launches on one private X server; the medians, and each build's
ratios to the first one named.

The X server tells: a window's MapNotify, and the first DamageNotify of the
DAMAGE extension once the program draws into it (the framework's windows have
no background of the server's, so nothing else draws there). Peak memory is
the kernel's high-water mark of the process's own resident set (VmHWM), read
a second after its first paint: the count wait4 gives takes in the children
it waited for, and the framework runs gsettings, larger than either window.

Usage: python3 -m bench.startup [--launches N] [--settle S] NAME=PROGRAM [NAME=PROGRAM ...]
with src/testing on PYTHONPATH (scripts/bench-startup.sh runs it so). Needs
python3-xlib and Xvfb."""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from Xlib import X, display
from Xlib.ext import damage

from appprocess import Xvfb


class Launch:
    """One run of a program: when its window was mapped and first painted, in
    seconds from the launch, and its peak RSS in MiB."""

    def __init__(self, connection, program, settle):
        self.connection = connection
        self.home = tempfile.mkdtemp(prefix="tamrin-bench-home-")
        environment = dict(os.environ, DISPLAY=connection.get_display_name(), HOME=self.home)
        environment.pop("XDG_RUNTIME_DIR", None)
        self.damages = {}
        self.mapped = None
        self.painted = None

        self.start = time.monotonic()
        self.process = subprocess.Popen([program], env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.peak_rss = None
        try:
            self._watch_until_painted(timeout=60)
            time.sleep(settle)
            self.peak_rss = self._high_water_mark()
        finally:
            self._end()
            shutil.rmtree(self.home, ignore_errors=True)
            for handle in self.damages.values():
                connection.damage_destroy(handle)
            connection.sync()

    def _watch_until_painted(self, timeout):
        deadline = self.start + timeout
        while self.painted is None:
            if time.monotonic() > deadline:
                raise SystemExit(f"{self.process.args[0]}: no window painted within {timeout} s")
            if self.process.poll() is not None:
                raise SystemExit(f"{self.process.args[0]}: ended before its window was painted ({self.process.returncode})")
            while self.connection.pending_events():
                self._take(self.connection.next_event())
            select.select([self.connection], [], [], 0.05)

    def _take(self, event):
        now = time.monotonic() - self.start
        if event.type == X.CreateNotify:
            # Each new top-level window, before it can be drawn into; an input-only
            # one refuses, which the error handler lets pass.
            self.damages[event.window.id] = event.window.damage_create(damage.DamageReportNonEmpty)
            self.connection.flush()
        elif event.type == X.MapNotify and self.mapped is None and event.window.id in self.damages:
            self.mapped = now
        elif event.type == self.connection.extension_event.DamageNotify:
            if self.mapped is not None and self.painted is None and event.drawable.id in self.damages:
                self.painted = now

    def _high_water_mark(self):
        """The process's own peak resident set so far, in MiB."""
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        raise SystemExit(f"{self.process.args[0]}: no VmHWM in /proc")

    def _end(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        deadline = time.monotonic() + 10
        while True:
            pid, status = os.waitpid(self.process.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                self.process.kill()
                deadline = float("inf")
            time.sleep(0.02)
        self.process.returncode = status
        while self.connection.pending_events():
            self.connection.next_event()


def connect(xvfb):
    connection = display.Display(xvfb.display)
    if not connection.has_extension("DAMAGE"):
        raise SystemExit("the X server has no DAMAGE extension")
    connection.damage_query_version()
    connection.set_error_handler(lambda error, request: None)
    connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    connection.sync()
    return connection


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--launches", type=int, default=10, help="launches of each program, alternating (10)")
    # Emulated, a start-up takes some ten times as long: memory is read once it has surely finished.
    emulated = os.environ.get("TAMRIN_EMULATED") == "1"
    parser.add_argument("--settle", type=float, default=5.0 if emulated else 1.0,
                        help="seconds each runs after its first paint, its peak memory read at their end "
                             "(1, or 5 in an emulated guest)")
    parser.add_argument("builds", nargs="+", metavar="NAME=PROGRAM")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]

    xvfb = Xvfb()
    try:
        connection = connect(xvfb)
        # One launch each first, which fills the page cache and the font cache alike; not counted.
        for _, program in builds:
            Launch(connection, program, args.settle)

        results = {name: [] for name, _ in builds}
        for number in range(1, args.launches + 1):
            for name, program in builds:
                launch = Launch(connection, program, args.settle)
                results[name].append(launch)
                print(f"{number:2} {name:>12}: mapped {launch.mapped * 1000:7.1f} ms, first paint {launch.painted * 1000:7.1f} ms, "
                      f"peak RSS {launch.peak_rss:6.1f} MiB", flush=True)
    finally:
        xvfb.stop()

    # Peak memory comes in two levels about 2 MiB apart, for every build alike, as an allocation
    # of the framework's lands one way or the other: the least is given beside the median.
    medians = {name: (statistics.median(l.mapped for l in runs), statistics.median(l.painted for l in runs),
                      statistics.median(l.peak_rss for l in runs), min(l.peak_rss for l in runs))
               for name, runs in results.items()}
    first = builds[0][0]
    print(f"\nmedians of {args.launches} launches each (peak RSS: median / least); ratios to {first}")
    for name, (mapped, painted, rss, least) in medians.items():
        line = (f"{name:>12}: mapped {mapped * 1000:7.1f} ms, first paint {painted * 1000:7.1f} ms, "
                f"peak RSS {rss:5.1f} / {least:5.1f} MiB")
        if name != first:
            base = medians[first]
            line += (f"  |  mapped {mapped / base[0]:.2f} x, first paint {painted / base[1]:.2f} x, "
                     f"peak RSS {rss / base[2]:.2f} / {least / base[3]:.2f} x")
        print(line)


if __name__ == "__main__":
    main()
