#!/bin/bash
# Builds everything and runs every test. Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests

cmake --preset default
cmake --build --preset default
ctest --preset default

# Further suites, one script each.
scripts/check-e2e.sh build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel   # as a user, MIDI on a real ALSA sequencer; in a QEMU guest where there is none (~4 min)
scripts/check-package.sh build   # the .deb of this build: lintian, validate, install with apt, start, purge (~1 min)

# The sanitized end-to-end run keeps one core busy in its guest and holds no
# time limits: the builds for Valgrind and the fuzzers start meanwhile, at the
# lowest priority and one job at a time, and the checks below build whatever
# they have not finished.
setsid nice -n 19 bash -c '
    cmake --preset debug && cmake --build --preset debug --target TamrinMirovel -j 1 &&
    cmake --preset fuzz && cmake --build --preset fuzz --target settings_read_fuzzer settings_file_fuzzer -j 1
' > /dev/null 2>&1 &
early_builds=$!   # a process group of its own: stopping it stops its compilers too
trap 'kill -- -$early_builds 2>/dev/null || true' EXIT

scripts/check-sanitizers.sh   # the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, process and end-to-end tests included (~9 min)

kill -- -"$early_builds" 2>/dev/null || true
wait "$early_builds" 2>/dev/null || true

scripts/check-valgrind.sh   # the application under Valgrind memcheck, debug build with the leak detector (~1.5 min with its build)
scripts/check-fuzz.sh 60   # the two settings-file fuzzers for a minute each (~5 min with their build)
