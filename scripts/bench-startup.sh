#!/bin/bash
# How quickly the window shows against a bare window of the same framework built
# the same way: when each is mapped and first painted, and its peak memory, over
# ten alternating launches of each in one run on a private Xvfb (in a QEMU guest
# with a real ALSA sequencer where this machine has none, as on a desktop).
# Prints every launch, the medians and the application's ratios to the bare window.
# Usage: scripts/bench-startup.sh [LAUNCHES]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake --preset default >/dev/null
cmake --build --preset default --target TamrinMirovel BareWindow
# Copies, so that a build made meanwhile does not change what is measured.
mkdir -p build-bench/startup
cp build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel build/BareWindow_artefacts/RelWithDebInfo/bare-window build-bench/startup/

PYTHONPATH=src/testing exec /usr/bin/python3 -m sequencer --timeout 1200 -- \
    /usr/bin/python3 -m bench.startup --launches "${1:-10}" \
    "bare=$PWD/build-bench/startup/bare-window" "application=$PWD/build-bench/startup/tamrin-mirovel"
