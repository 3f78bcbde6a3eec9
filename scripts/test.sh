#!/bin/bash
# Builds everything and runs every test. Usage: scripts/test.sh
#
# Three build trees, the framework compiled once in each: build (preset
# default, gcc, a release build whose framework counts its objects) for the
# tests, the end-to-end suite, the package and Valgrind; build-asan (preset
# asan, clang) for the sanitizers; build-fuzz (preset fuzz, clang, optimised,
# the framework without audio or GUI) for the settings-file fuzzers. The
# end-to-end suites are the longest stages, each in a guest that keeps up to
# a core busy while it waits on the application, and they need only the two
# programs of their tree: so those are built first and each suite starts at
# once, the sanitized one first, while the rest builds beside them at a lower
# priority and the shorter checks fill the cores. At the end, a table of each
# stage's wall and CPU time (src/testing/stages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0
source src/testing/stages.sh

stage "install the packages" scripts/install-deps.sh --tests
stage "configure" bash -c 'cmake --preset default >/dev/null && cmake --preset asan >/dev/null && cmake --preset fuzz >/dev/null'

# Where there is no ALSA sequencer the end-to-end suites run in a QEMU guest:
# its kernel is fetched and its boot files made while the trees build (once a
# machine; run-in-guest holds a lock while it does, so a suite waits for it).
if ! { [ -r /dev/snd/seq ] && [ -w /dev/snd/seq ]; }; then
    beside guest stage "prepare the guest" scripts/run-in-guest --setup
    guest=$beside
fi

# At the Linux checks' own priority: Wine starved of the processor was seen to
# take more than a minute to close a window.
windows_stages() {
    stage "windows" scripts/check-windows.sh || return 1
    # Its bytes end to end, in the guest, to the amplifier as a real USB device.
    stage "windows in the guest" scripts/check-windows-guest.sh
}

# The sanitized programs first, then their end-to-end suite in its guest;
# the plain programs beside them at a lower priority, then the plain suite in
# a guest of its own; the test programs of both trees and the shorter checks
# fill the cores while the guests run.
sanitized_e2e() {
    stage "build asan programs" cmake --build --preset asan --target TamrinMirovel tamrinctl || return 1
    stage "e2e asan" scripts/check-sanitizers.sh e2e
}
beside asan sanitized_e2e
asan=$beside

stage "build plain programs" nice -n 5 cmake --build --preset default --target TamrinMirovel tamrinctl || failed=1

if [ "$failed" = 0 ]; then
    # As a user, MIDI on a real ALSA sequencer; in a QEMU guest where there is none.
    beside "e2e plain" stage "e2e plain" scripts/check-e2e.sh build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel
    e2e_plain=$beside

    # The Windows build and its checks under Wine, beside the Linux ones in
    # what the guests leave: a tree, a Wine prefix and displays of their own;
    # TAMRIN_WINDOWS=0 leaves them out.
    if [ "${TAMRIN_WINDOWS:-1}" != 0 ]; then
        beside windows windows_stages
        windows=$beside
    fi

    stage "build plain" nice -n 5 cmake --build --preset default || failed=1

    # The fuzzers' own small tree, in what the guests and the checks below leave.
    beside fuzz stage "build fuzz" nice -n 10 cmake --build --preset fuzz
    fuzz=$beside
fi
if [ "$failed" = 0 ]; then
    stage "tests plain" ctest --preset default || failed=1
    stage "package" scripts/check-package.sh build || failed=1   # the .deb of this build: lintian, validate, install with apt, start, purge
    stage "valgrind" scripts/check-valgrind.sh || failed=1        # the application under memcheck, its leak detector counting
fi

# The sanitized test programs once their programs are built (their build is long done by now).
while ! stage_done "build asan programs" && kill -0 "$asan" 2>/dev/null; do
    sleep 1
done
stage "build asan" nice -n 5 cmake --build --preset asan || failed=1
stage "tests asan" scripts/check-sanitizers.sh tests || failed=1

[ -z "${guest:-}" ] || finish "$guest" || true
[ -z "${e2e_plain:-}" ] || finish "$e2e_plain" || true
finish "$asan" || true

# Last, a core each: both settings-file fuzzers at once for half a minute.
if [ -n "${fuzz:-}" ] && finish "$fuzz"; then
    stage "fuzzers" scripts/check-fuzz.sh 30 || failed=1
fi

[ -z "${windows:-}" ] || finish "$windows" || true
[ "$failed" = 0 ]
