#!/bin/bash
# Measures tamrinctl ports and tamrinctl apply (with the peer's port present)
# against ALSA's own aconnect -o, in one run on a real ALSA sequencer (in a
# QEMU guest where this machine has none): wall time and peak memory of each
# process over repeated runs, their medians, and the ratios to aconnect -o.
# Builds nothing: it takes build/tamrinctl, or TAMRINCTL.
# Usage: scripts/bench-tamrinctl.sh [RUNS]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-30}
ctl=$(realpath "${TAMRINCTL:-build/tamrinctl}")
[ -x "$ctl" ] || { echo "bench-tamrinctl: no tamrinctl at $ctl; build it first" >&2; exit 1; }
for tool in aconnect /usr/bin/time; do
    command -v $tool >/dev/null || { echo "bench-tamrinctl: $tool is missing: scripts/install-deps.sh --tests" >&2; exit 1; }
done

if [ ! -w /dev/snd/seq ]; then
    echo "bench-tamrinctl: no ALSA sequencer here; in a QEMU guest"
    export GUEST_CPUS=1 GUEST_TIMEOUT=${GUEST_TIMEOUT:-900} GUEST_ENV_TAMRINCTL=$ctl
    exec scripts/run-in-guest -f "$0" "$runs"
fi

/usr/bin/python3 - "$ctl" "$runs" <<'PYTHON'
import os, statistics, subprocess, sys, tempfile, time

ctl, runs = sys.argv[1], int(sys.argv[2])
peer = subprocess.Popen(["/usr/bin/python3", "src/app/tests/e2e/midipeer.py", "TAMRIN Sim"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
assert "listening" in peer.stderr.readline(), "the peer did not open its port"
home = tempfile.mkdtemp(prefix="tamrin-bench-")
env = dict(os.environ, HOME=home)
env.pop("XDG_RUNTIME_DIR", None)

def measure(command):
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

commands = {
    "aconnect -o": ["aconnect", "-o"],
    "tamrinctl ports": [ctl, "ports"],
    "tamrinctl apply": [ctl, "apply"],
}
results = {}
for name, command in commands.items():
    measure(command)  # once to warm the caches
for _ in range(runs):  # interleaved, so that a disturbance touches all alike
    for name, command in commands.items():
        results.setdefault(name, []).append(measure(command))
peer.terminate()

base_wall = statistics.median(w for w, _ in results["aconnect -o"])
base_rss = statistics.median(m for _, m in results["aconnect -o"])
print(f"{runs} runs each, medians (min..max); ratios to aconnect -o")
print(f"{'command':18} {'wall ms':>22} {'peak RSS KiB':>22} {'wall x':>7} {'RSS x':>7}")
for name, samples in results.items():
    walls, rss = [w for w, _ in samples], [m for _, m in samples]
    wall, peak = statistics.median(walls), statistics.median(rss)
    print(f"{name:18} {wall:8.1f} ({min(walls):5.1f}..{max(walls):6.1f}) {peak:8.0f} ({min(rss):5d}..{max(rss):6d})"
          f" {wall / base_wall:7.1f} {peak / base_rss:7.1f}")
PYTHON
