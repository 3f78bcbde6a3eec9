#!/bin/bash
# Builds the application (and tamrinctl beside it) and starts it. On a desktop it opens on $DISPLAY;
# where there is no display it runs on a private Xvfb, writes a screenshot,
# says where, and quits.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target TamrinMirovel tamrinctl

app=$(find build/TamrinMirovel_artefacts -type f -name tamrin-mirovel -perm -u+x | head -n 1)

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$app"
fi

screenshot=$PWD/build/screenshot.png
scripts/screenshot.sh "$app" "$screenshot"
echo "No display here: the application ran on a private Xvfb; its window is in $screenshot"
