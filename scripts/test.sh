#!/bin/bash
# Builds everything and runs every test. Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake --preset default
cmake --build --preset default
ctest --preset default

# Further suites, one script each.
scripts/check-package.sh build   # the .deb of this build: validate, install with apt, start, purge (~20 s)
