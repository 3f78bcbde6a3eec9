"""tamrinctl against ALSA's own aconnect -o.

tamrinctl ports and tamrinctl apply (with the peer's port present) against
aconnect -o: wall time and peak memory of each process over
repeated runs, interleaved, their medians, and the ratios to aconnect -o.

Usage: python3 -m bench.tamrinctl TAMRINCTL RUNS
with src/testing on PYTHONPATH; needs /dev/snd/seq
(scripts/bench-tamrinctl.sh runs it so, in a guest where there is none)."""

import argparse
import os
import statistics
import subprocess
import tempfile
import time

from peerprocess import PEER


def measure(command, env):
    """Wall time (ms) and peak resident memory (KiB) of one run. The memory is
    GNU time's report: a child forked from this interpreter would inherit its
    high-water mark, one forked from time only time's own, well below 1 MiB."""
    with tempfile.NamedTemporaryFile("r") as report:
        started = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = (time.perf_counter() - started) * 1000
        if result.returncode != 0:
            raise SystemExit(f"{' '.join(command)} ended with {result.returncode}: {result.stderr}")
        return wall, int(report.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tamrinctl")
    parser.add_argument("runs", type=int)
    args = parser.parse_args()

    # Its output is left unread: a reader in this process would disturb what is measured.
    peer = subprocess.Popen(["/usr/bin/python3", PEER, "TAMRIN Sim"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    assert "listening" in peer.stderr.readline(), "the peer did not open its port"
    home = tempfile.mkdtemp(prefix="tamrin-bench-")
    env = dict(os.environ, HOME=home)
    env.pop("XDG_RUNTIME_DIR", None)

    commands = {
        "aconnect -o": ["aconnect", "-o"],
        "tamrinctl ports": [args.tamrinctl, "ports"],
        "tamrinctl apply": [args.tamrinctl, "apply"],
    }
    results = {}
    try:
        for name, command in commands.items():
            measure(command, env)  # once to warm the caches
        for _ in range(args.runs):  # interleaved, so that a disturbance touches all alike
            for name, command in commands.items():
                results.setdefault(name, []).append(measure(command, env))
    finally:
        peer.terminate()

    base_wall = statistics.median(w for w, _ in results["aconnect -o"])
    base_rss = statistics.median(m for _, m in results["aconnect -o"])
    print(f"{args.runs} runs each, medians (min..max); ratios to aconnect -o")
    print(f"{'command':18} {'wall ms':>22} {'peak RSS KiB':>22} {'wall x':>7} {'RSS x':>7}")
    for name, samples in results.items():
        walls, rss = [w for w, _ in samples], [m for _, m in samples]
        wall, peak = statistics.median(walls), statistics.median(rss)
        print(f"{name:18} {wall:8.1f} ({min(walls):5.1f}..{max(walls):6.1f}) {peak:8.0f} ({min(rss):5d}..{max(rss):6d})"
              f" {wall / base_wall:7.1f} {peak / base_rss:7.1f}")


if __name__ == "__main__":
    main()
