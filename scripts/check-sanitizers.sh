#!/bin/bash
# Builds the whole test suite, the framework included, with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan) and runs it: the in-process tests and
# the process tests, which start the sanitized application on Xvfb, beside the
# end-to-end suite with the sanitized application on a real ALSA sequencer (in
# a QEMU guest where this machine has none). Any report fails the run, even one
# from an application whose test did not look at its exit status.
# Usage: scripts/check-sanitizers.sh [tests|e2e]
#   one of the two parts alone (the test command runs them at different times).
set -euo pipefail
cd "$(dirname "$0")/.."

part=${1:-both}
case $part in
    both | tests | e2e) ;;
    *) echo "usage: scripts/check-sanitizers.sh [tests|e2e]" >&2; exit 2 ;;
esac

cmake --preset asan >/dev/null
# The end-to-end part needs only the two programs.
if [ "$part" = e2e ]; then
    cmake --build --preset asan --target TamrinMirovel tamrinctl
else
    cmake --build --preset asan
fi

# Every process writes its reports here, and reads the leak suppressions from
# here; the test preset adds both to its options. The process tests also start
# the application as another user, and a clone may lie in a folder only its
# owner can enter: so a folder of its own that every user can reach.
reports=$(mktemp -d "${TMPDIR:-/tmp}/tamrin-sanitizers.XXXXXX")
trap 'rm -rf "$reports"' EXIT
chmod 1777 "$reports"
install -m 644 scripts/suppressions/lsan.supp "$reports/lsan.supp"
export TAMRIN_SANITIZER_LOG=log_path=$reports/report
export TAMRIN_LSAN_SUPPRESSIONS=$reports/lsan.supp
kept=$PWD/build-asan/sanitizer-reports/$part
rm -rf "$kept"

# Every sanitized process gets the options of the test preset, here and in
# the guest, whose reports folder is this one.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1:exitcode=86:$TAMRIN_SANITIZER_LOG
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86:$TAMRIN_SANITIZER_LOG
export LSAN_OPTIONS=suppressions=$TAMRIN_LSAN_SUPPRESSIONS:print_suppressions=0
export GUEST_RW_DIR=$reports GUEST_ENV_ASAN_OPTIONS=$ASAN_OPTIONS GUEST_ENV_UBSAN_OPTIONS=$UBSAN_OPTIONS GUEST_ENV_LSAN_OPTIONS=$LSAN_OPTIONS

# The in-process tests run in one process, every case under the sanitizers,
# with one start and one leak check at its end rather than one for each case
# (the plain tree's run gives each case a process of its own); the process
# tests, which start the sanitized application, through CTest. They run beside
# the end-to-end suite, which keeps one core busy in its guest: they take what
# it leaves, and none of them holds a limit a slow run would break. Their
# lines are marked as theirs.
if [ "$part" != e2e ]; then
    nice -n 10 bash -c 'build-asan/tamrin_tests --gtest_brief=1 && ctest --preset asan -R "^process\."' \
        > >(sed -u 's/^/[tests] /') 2>&1 &
    tests=$!
    trap 'kill ${tests:-} 2>/dev/null || true; rm -rf "$reports"' EXIT
fi

e2e=0
# Everything but the click latency test, whose limit a sanitized build in an
# emulated guest does not speak to; the release build meets it in the test command.
if [ "$part" != tests ]; then
    TAMRIN_E2E_UNTIMED=1 scripts/check-e2e.sh build-asan/TamrinMirovel_artefacts/Debug/tamrin-mirovel || e2e=$?
fi

status=0
if [ -n "${tests:-}" ]; then
    wait "$tests" || status=$?
    tests=
fi

if compgen -G "$reports/report.*" >/dev/null; then
    mkdir -p "$kept"
    cp "$reports"/report.* "$kept"/

    for report in "$kept"/report.*; do
        echo "=== $report" >&2
        cat "$report" >&2
    done
    echo "check-sanitizers: FAILED: $(ls "$reports"/report.* | wc -l) sanitizer report(s), above" >&2
    exit 1
fi

[ "$status" = 0 ] || { echo "check-sanitizers: FAILED: tests failed" >&2; exit 1; }
[ "$e2e" = 0 ] || { echo "check-sanitizers: FAILED: the end-to-end suite failed with the sanitized application" >&2; exit 1; }
case $part in
    tests) echo "check-sanitizers: every in-process and process test passed and no sanitizer reported anything" ;;
    e2e) echo "check-sanitizers: every end-to-end test passed and no sanitizer reported anything" ;;
    *) echo "check-sanitizers: every test passed and no sanitizer reported anything" ;;
esac
