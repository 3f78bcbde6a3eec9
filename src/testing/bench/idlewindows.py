"""What a window costs while nothing happens, beside the bare framework window
and a GTK window: X requests, wake-ups and CPU per second over a quiet while.

Each program opens its window on one X server of its own (no window manager,
no amplifier, no session bus), is left alone until its start-up is over, and
is then measured: X requests as the server's RECORD extension sees them,
wake-ups as the context switches of all its threads (voluntary ones, a poll or
a timer; and all), CPU as user plus system time.

Usage: python3 -m bench.idlewindows [--seconds N] [--rounds N] NAME=COMMAND [NAME=COMMAND ...]
with src/testing on PYTHONPATH; COMMAND is split at spaces (gtk=gtk3-widget-factory)."""

import argparse
import collections
import glob
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from appprocess import Xvfb
from waiting import wait_until
from xrequests import RequestCounter

TICKS = os.sysconf("SC_CLK_TCK")
SETTLE = 5  # start-up over: first paints, the framework's start-up timers, the focus check's settling


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def wake_ups(pid):
    voluntary = every = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        voluntary += int(line.split()[1])
                        every += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        every += int(line.split()[1])
        except FileNotFoundError:
            pass
    return voluntary, every


def measure(xvfb, command, seconds):
    home = tempfile.mkdtemp(prefix="tamrin-bench-")
    env = dict(xvfb.env(), HOME=home, NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        env.pop(name, None)
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def mapped():
            if process.poll() is not None:
                raise SystemExit(f"{command[0]} ended: {process.returncode}")
            return xvfb.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid), check=False).split()
        window = wait_until(mapped, f"{command[0]} shows its window")[0]
        time.sleep(SETTLE)
        counter = RequestCounter(xvfb, window)
        counter.start()
        pid = process.pid
        cpu0, (vol0, all0), t0 = cpu_seconds(pid), wake_ups(pid), time.monotonic()
        time.sleep(seconds)
        cpu1, (vol1, all1), t1 = cpu_seconds(pid), wake_ups(pid), time.monotonic()
        requests = counter.stop()
        span = t1 - t0
        return {"requests": len(requests) / span, "voluntary": (vol1 - vol0) / span, "wakes": (all1 - all0) / span,
                "cpu": (cpu1 - cpu0) / span, "kinds": collections.Counter(requests)}
    finally:
        process.kill()
        process.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("programs", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    programs = [(name, command.split()) for name, command in (p.split("=", 1) for p in args.programs)]

    xvfb = Xvfb()
    results = {name: [] for name, _ in programs}
    try:
        for round_number in range(1, args.rounds + 1):
            for name, command in programs:
                r = measure(xvfb, command, args.seconds)
                results[name].append(r)
                kinds = ", ".join(f"{code}: {n}" for code, n in sorted(r["kinds"].items())) or "none"
                print(f"round {round_number} {name:>8}: X requests {r['requests']:6.1f} /s (by major code {kinds})   "
                      f"wake-ups {r['wakes']:6.1f} /s ({r['voluntary']:.1f} voluntary)   CPU {r['cpu'] * 100:6.3f} %",
                      flush=True)
    finally:
        xvfb.stop()

    print(f"\nmedians over {args.rounds} rounds of {args.seconds:g} s, nothing happening:")
    print(f"  {'window':>8} | X requests /s | wake-ups /s | voluntary /s | CPU %")
    for name, values in results.items():
        median = lambda key: statistics.median(v[key] for v in values)
        print(f"  {name:>8} | {median('requests'):13.1f} | {median('wakes'):11.1f} | {median('voluntary'):12.1f} |"
              f" {median('cpu') * 100:6.3f}")


if __name__ == "__main__":
    main()
