#!/bin/bash
# Measures tamrinctl ports and tamrinctl apply (with the peer's port present)
# against ALSA's own aconnect -o, in one run on a real ALSA sequencer (in a
# QEMU guest where this machine has none): wall time and peak memory of each
# process over repeated runs, their medians, and the ratios to aconnect -o
# (src/testing/bench/tamrinctl.py).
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

PYTHONPATH=src/testing exec /usr/bin/python3 -m sequencer --say bench-tamrinctl --timeout 900 -- \
    /usr/bin/python3 -m bench.tamrinctl "$ctl" "$runs"
