"""The application's idle cost against another build's.

Idle cost of the application with its window open and the amplifier
connected: CPU time and wake-ups (context switches of all its threads) per
second over a quiet while, for each build given, in alternating rounds on one
X server, one ALSA sequencer and one session bus of its own (where a build
serves the window on the bus, its connection is part of what idles).

With --accessibility NAME (once for each build so measured), the desktop's
accessibility bus runs beside every build (at-spi2-core's launcher on the
session bus): on for the builds named, off for the others, as on a desktop
where a screen reader runs or does not.

Usage: python3 -m bench.idle [--seconds N] [--rounds N] [--accessibility NAME] NAME=APP [NAME=APP ...]
with src/testing on PYTHONPATH; needs /dev/snd/seq
(scripts/bench-idle.sh runs it so, in a guest where there is none)."""

import argparse
import glob
import os
import statistics
import time

from appprocess import App, TemporaryHome, Xvfb
from peerprocess import Peer
from sessionbus import SessionBus

CONNECTED = 6  # the Stereo Mix set a newly opened port receives
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime of all its threads


def wake_ups(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def measure(xvfb, bus, binary, seconds, accessibility=None):
    """accessibility: None for no accessibility bus, else whether it is on."""
    from screenreader import AccessibilityBus

    desktop = AccessibilityBus(xvfb, bus, enabled=accessibility) if accessibility is not None else None
    peer = Peer("TAMRIN Sim")
    home = TemporaryHome()
    os.environ["TAMRIN_APP"] = binary
    app = App(xvfb, home.path, env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
    try:
        app.wait_for_window()
        if len(peer.wait_for(CONNECTED, 30)) < CONNECTED:
            raise SystemExit(f"{binary}: the amplifier did not receive its set")
        time.sleep(3)  # the first paints and the framework's start-up timers
        pid = app.process.pid
        cpu0, wake0, t0 = cpu_seconds(pid), wake_ups(pid), time.monotonic()
        time.sleep(seconds)
        cpu1, wake1, t1 = cpu_seconds(pid), wake_ups(pid), time.monotonic()
        return (cpu1 - cpu0) / (t1 - t0), (wake1 - wake0) / (t1 - t0)
    finally:
        app.kill()
        peer.stop()
        home.remove()
        if desktop is not None:
            desktop.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--accessibility", action="append", default=[], metavar="NAME",
                        help="measure this build with accessibility on (and the others with it off)")
    parser.add_argument("builds", nargs="+", metavar="NAME=APP")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]

    xvfb = Xvfb()
    bus = SessionBus()
    results = {name: [] for name, _ in builds}
    try:
        for round_number in range(1, args.rounds + 1):
            for name, binary in builds:
                accessibility = (name in args.accessibility) if args.accessibility else None
                cpu, wakes = measure(xvfb, bus, binary, args.seconds, accessibility)
                results[name].append((cpu, wakes))
                print(f"round {round_number} {name:>8}: CPU {cpu * 100:6.3f} %   wake-ups {wakes:7.1f} /s", flush=True)
    finally:
        bus.stop()
        xvfb.stop()

    print(f"\nmedians over {args.rounds} rounds of {args.seconds:g} s, window open, amplifier connected:")
    medians = {}
    for name, values in results.items():
        medians[name] = (statistics.median(v[0] for v in values), statistics.median(v[1] for v in values))
        print(f"  {name:>8}: CPU {medians[name][0] * 100:6.3f} %   wake-ups {medians[name][1]:7.1f} /s")
    if len(builds) == 2:
        (first, a), (second, b) = medians.items()
        ratio = lambda x, y: f"{x / y:.2f}" if y else "n/a"
        print(f"  ratio {second}/{first}: CPU {ratio(b[0], a[0])}   wake-ups {ratio(b[1], a[1])}")


if __name__ == "__main__":
    main()
