#!/bin/bash
# Runs the application under Valgrind memcheck on a private Xvfb with a
# temporary HOME: start, Refresh and the port list from the keyboard, a
# tooltip, an orderly quit by SIGTERM (src/testing/valgrindcheck.py). Takes
# the plain build of the test command (preset default, whose framework counts
# its objects: its leak detector is on there), or the build folder given,
# which must have the leak detector too (a debug build, or TAMRIN_LEAK_DETECTOR).
# Fails on any invalid read or write, on memory definitely lost outside the
# system libraries named in scripts/suppressions/valgrind.supp, and on the
# framework's leak detector reporting anything.
# Usage: scripts/check-valgrind.sh [BUILD_DIR]   (default build, preset default)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ $# = 0 ]; then
    cmake --preset default >/dev/null
fi
cmake --build "$build" --target TamrinMirovel
cache=$build/CMakeCache.txt
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
if [ "$type" != Debug ] && ! grep -qx 'TAMRIN_LEAK_DETECTOR:BOOL=ON' "$cache"; then
    echo "check-valgrind: the framework's leak detector is off in $build (a $type build without TAMRIN_LEAK_DETECTOR)" >&2
    exit 1
fi

PYTHONPATH=src/testing PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m valgrindcheck \
    "$PWD/$build/TamrinMirovel_artefacts/$type/tamrin-mirovel" "$PWD/scripts/suppressions/valgrind.supp" "$type"
