"""The window's memory under a flood of calls on the session bus from a peer
that never reads what it is answered.

For each build given: the window on a private X server and session bus, its
peak memory (VmHWM) and resident memory (VmRSS) at rest, every few seconds of
the flood and after it; how long another peer waits for an answer during the
flood; and how long the quit takes after it. With --user the window, its bus
and the flood run as that user, whose sockets the system keeps small (run as
root, sd-bus makes its own megabytes large).

Usage: python3 -m bench.busflood [--seconds N] [--user NAME] NAME=APP [NAME=APP ...]
with src/testing on PYTHONPATH."""

import argparse
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from appprocess import TemporaryHome, Xvfb, binary_for_anyone
from sessionbus import INTERFACE, OBJECT, SERVICE

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def memory(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("VmHWM", "VmRSS")):
                name, kilobytes = line.split()[:2]
                values[name.rstrip(":")] = int(kilobytes) / 1024
    return values


def measure(name, app, seconds, user, xvfb):
    identity = {}
    home = TemporaryHome()
    if user:
        entry = pwd.getpwnam(user)
        identity = dict(user=entry.pw_uid, group=entry.pw_gid, extra_groups=[])
        home.give_to((entry.pw_uid, entry.pw_gid))
        app = binary_for_anyone(app)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, **identity)
    address = bus.stdout.readline().strip()
    env = dict(xvfb.env(), HOME=home.path, DBUS_SESSION_BUS_ADDRESS=address, PYTHONPATH=HERE)
    env.pop("XDG_RUNTIME_DIR", None)
    window = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **identity)
    try:
        time.sleep(3)
        rest = memory(window.pid)
        flood = subprocess.Popen([sys.executable, "-m", "busflood", address, str(seconds)], env=env,
                                 stdout=subprocess.PIPE, text=True, **identity)
        peak, answers = dict(rest), []
        started = time.monotonic()
        while flood.poll() is None:
            time.sleep(min(5, seconds / 4))
            for key, value in memory(window.pid).items():
                peak[key] = max(peak[key], value)
            asked = time.monotonic()
            get = subprocess.run(["gdbus", "call", "--address", address, "--dest", SERVICE, "--object-path", OBJECT,
                                  "--method", "org.freedesktop.DBus.Properties.Get", INTERFACE, "Mode", "--timeout", "30"],
                                 capture_output=True, text=True, env=env, **identity)
            answers.append((time.monotonic() - asked) if get.returncode == 0 else None)
        calls = int(flood.stdout.read().strip() or 0)
        flood_time = time.monotonic() - started
        time.sleep(2)
        after = memory(window.pid)
        quitting = time.monotonic()
        window.send_signal(signal.SIGTERM)
        code = window.wait(120)
        quit_time = time.monotonic() - quitting
    finally:
        if window.poll() is None:
            window.kill()
        bus.terminate()
        bus.wait()
        home.remove()

    answered = [a for a in answers if a is not None]
    print(f"{name}: {calls} calls in {flood_time:.0f} s ({calls / flood_time:.0f} a second), never read")
    print(f"  at rest   VmHWM {rest['VmHWM']:6.1f} MB  VmRSS {rest['VmRSS']:6.1f} MB")
    print(f"  flood     VmHWM {peak['VmHWM']:6.1f} MB  VmRSS {peak['VmRSS']:6.1f} MB (highest seen)")
    print(f"  after     VmHWM {after['VmHWM']:6.1f} MB  VmRSS {after['VmRSS']:6.1f} MB")
    print(f"  another peer answered {len(answered)} of {len(answers)} times during the flood"
          + (f", slowest {max(answered) * 1000:.0f} ms" if answered else ""))
    print(f"  quit after the flood: {quit_time:.2f} s, exit status {code}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--user")
    parser.add_argument("builds", nargs="+", metavar="NAME=APP")
    arguments = parser.parse_args()
    xvfb = Xvfb()
    try:
        for build in arguments.builds:
            name, app = build.split("=", 1)
            measure(name, app, arguments.seconds, arguments.user, xvfb)
    finally:
        xvfb.stop()


if __name__ == "__main__":
    main()
