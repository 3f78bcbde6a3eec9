#!/bin/bash
# Builds everything and runs every test. Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests

cmake --preset default
cmake --build --preset default
ctest --preset default

# Further suites, one script each.
scripts/check-e2e.sh build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel   # as a user, MIDI on a real ALSA sequencer; in a QEMU guest where there is none (~3 min)
scripts/check-package.sh build   # the .deb of this build: validate, install with apt, start, purge (~20 s)
scripts/check-sanitizers.sh   # the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, process and end-to-end tests included (~6 min)
scripts/check-valgrind.sh   # the application under Valgrind memcheck, debug build with the leak detector (~1.5 min)
scripts/check-fuzz.sh 60   # the two settings-file fuzzers for a minute each (~5 min with their build)
