#!/bin/bash
# Builds the .deb and checks it the way a Linux desktop meets it
# (src/testing/packagecheck): lintian finds no error in it; the installed
# desktop entry and AppStream metainfo validate and agree with each other; the
# package installs with apt; the installed program starts under Xvfb with a
# temporary HOME and shows its window, and the installed tamrinctl runs; both
# manual pages show without warnings; the user service is there, not enabled;
# purging the package leaves none of its files.
#
# It installs and purges tamrin-mirovel system-wide, so it runs as root, one run
# at a time, and leaves the machine as it found it, also when a check fails.
# Usage: scripts/check-package.sh [BUILD_DIR]
#   BUILD_DIR defaults to build-pkg, configured as a Release build if new.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-pkg}

[ "$(id -u)" = 0 ] || { echo "check-package: FAIL: installs a package system-wide; run it as root" >&2; exit 1; }

# The package is system-wide: a second run waits for the first.
exec 9> /run/lock/tamrin-mirovel-check-package.lock
flock --timeout 1800 9 || { echo "check-package: FAIL: another package check holds the lock" >&2; exit 1; }

echo "check-package: building the package in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMRIN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target TamrinMirovel tamrinctl compressed_docs
cpack_log=$(cd "$build" && cpack -G DEB)
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<< "$cpack_log")
[ -f "$deb" ] || { echo "$cpack_log"; echo "check-package: FAIL: cpack made no .deb" >&2; exit 1; }
echo "check-package: made $deb"

PYTHONPATH=src/testing PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m packagecheck "$build" "$deb"
