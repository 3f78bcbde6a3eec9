#!/bin/bash
# What the window costs while nothing happens, against an earlier build: CPU and
# wake-ups per second over 10 s with the window open and the amplifier connected,
# both builds measured in alternating rounds in one run (in a QEMU guest with a
# real ALSA sequencer where this machine has none). Reports the ratio.
# Usage: scripts/bench-idle.sh [BASE_COMMIT]
#   BASE_COMMIT defaults to the last commit before the panel followed the ports.
#        scripts/bench-idle.sh --windows
#   X requests, wake-ups and CPU of the window, the bare framework window and a
#   plain GTK window, each alone on an X server (here, no guest: no amplifier).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --windows ]; then
    scripts/install-deps.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target TamrinMirovel BareWindow
    mkdir -p build-bench/idle
    cp build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel build/BareWindow_artefacts/RelWithDebInfo/bare-window build-bench/idle/
    PYTHONPATH=src/testing exec /usr/bin/python3 -m bench.idlewindows \
        "window=$PWD/build-bench/idle/tamrin-mirovel" "bare=$PWD/build-bench/idle/bare-window" \
        "gtk=/usr/bin/python3 $PWD/src/testing/bench/gtkwindow.py"
fi

base=${1:-$(git rev-parse "$(git log --diff-filter=A --format=%H -- src/midi/AlsaAnnouncements.cpp | tail -n 1)^")}

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target TamrinMirovel
# A copy, so that a build made meanwhile does not change what is measured.
mkdir -p build-bench/now
cp build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel build-bench/now/
current=$PWD/build-bench/now/tamrin-mirovel

# The earlier build comes from its own checkout, so nothing here changes.
sources=$PWD/build-bench/base-source
rm -rf "$sources"
mkdir -p build-bench
git worktree prune
git worktree add --detach --force "$sources" "$base" >/dev/null
trap 'git worktree remove --force "$sources"' EXIT
cmake -S "$sources" -B build-bench/base -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIN_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench/base --target TamrinMirovel
earlier=$PWD/build-bench/base/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel

echo "bench-idle: $(git rev-parse --short "$base") (before) against $(git rev-parse --short HEAD) (now)"
PYTHONPATH=src/testing exec /usr/bin/python3 -m sequencer --timeout 1200 -- \
    /usr/bin/python3 -m bench.idle "before=$earlier" "now=$current"
