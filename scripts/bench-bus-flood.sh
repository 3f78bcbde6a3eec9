#!/bin/bash
# The window's memory under a flood of calls on the session bus that are never
# read, at rest, during and after, and how it answers others meanwhile.
# Usage: scripts/bench-bus-flood.sh [SECONDS [USER [NAME=APP ...]]]
#   SECONDS defaults to 60; USER (default nobody) runs the window, its bus and
#   the flood, as on a desktop; further builds are measured after this one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
user=${2:-nobody}
shift $(($# < 2 ? $# : 2))

scripts/install-deps.sh --tests
cmake --preset default >/dev/null
cmake --build --preset default --target TamrinMirovel
PYTHONPATH=$PWD/src/testing PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m bench.busflood \
    --seconds "$seconds" --user "$user" "now=$PWD/build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel" "$@"
