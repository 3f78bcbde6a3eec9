#!/bin/bash
# Builds everything and runs every test. Usage: scripts/test.sh
#
# Two build trees, the framework compiled once in each: build (preset default,
# gcc, a release build whose framework counts its objects) for the tests, the
# end-to-end suite, the package and Valgrind; build-asan (preset asan, clang)
# for the sanitizers and the fuzzers. The end-to-end suites are the longest
# stages, and each keeps about one core busy in a guest while it waits on the
# application: so the clang tree, the smaller one, is built first and its
# suite starts at once, while the plain tree builds beside it at a lower
# priority; the plain suite follows, and the shorter checks fill the cores.
# At the end, a table of each stage's wall time, and the load when it ended.
set -euo pipefail
cd "$(dirname "$0")/.."

timings=$(mktemp)
started=$(date +%s)
background=()
failed=0

# stage NAME COMMAND...: runs the command and notes its wall time, the CPU
# time of all it ran (clock ticks of the processes it waited for) and its result.
stage() {
    local name=$1 shell=$BASHPID start ticks status=0
    shift
    start=$(date +%s)
    ticks=$(awk '{ print $16 + $17 }' "/proc/$shell/stat")
    "$@" || status=$?
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$start" "$(date +%s)" \
        "$(( $(awk '{ print $16 + $17 }' "/proc/$shell/stat") - ticks ))" "$(cut -d' ' -f1 /proc/loadavg)" "$status" >> "$timings"
    return "$status"
}

# beside LABEL COMMAND...: runs the command (a stage, or a function of stages)
# beside what follows, in a process group of its own (stopping it stops its
# compilers and its guest) but in this session, where its priority counts; its
# lines carry the label. Sets $beside to what finish takes.
beside() {
    local label=$1
    shift
    set -m
    ("$@") > >(sed -u "s/^/[$label] /") 2>&1 &
    beside=$!
    set +m
    background+=("$beside")
}

# finish PID: waits for a stage started beside the others; its failure fails the run.
finish() {
    local status=0
    wait "$1" || status=$?
    [ "$status" = 0 ] || failed=1
    return "$status"
}

report() {
    local status=$?
    for job in "${background[@]}"; do
        kill -- -"$job" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    echo
    local tick minutes
    tick=$(getconf CLK_TCK)
    minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
    echo "Stages: from, minutes after the start; wall time; CPU time, all cores; the 1-minute load average at the end"
    printf '%-24s %6s %7s %7s %6s  %s\n' stage from wall cpu load result
    sort -t $'\t' -k2,2n "$timings" | while IFS=$'\t' read -r name start end ticks load code; do
        printf '%-24s %6s %7s %7s %6s  %s\n' "$name" "$(minutes $((start - started)))" "$(minutes $((end - start)))" \
            "$(minutes $((ticks / tick)))" "$load" "$([ "$code" = 0 ] && echo passed || echo "FAILED ($code)")"
    done
    printf '%-24s %6s %7s %7s %6s\n' "the test command" 0:00 "$(minutes $(($(date +%s) - started)))" "" "$(cut -d' ' -f1 /proc/loadavg)"
    rm -f "$timings"
    exit "$status"
}
trap report EXIT

stage "install the packages" scripts/install-deps.sh --tests
stage "configure" bash -c 'cmake --preset default >/dev/null && cmake --preset asan >/dev/null'

# Where there is no ALSA sequencer the end-to-end suites run in a QEMU guest:
# its kernel is fetched and its boot files made while the trees build (once a
# machine; run-in-guest holds a lock while it does, so a suite waits for it).
if ! { [ -r /dev/snd/seq ] && [ -w /dev/snd/seq ]; }; then
    beside guest stage "prepare the guest" scripts/run-in-guest --setup
    guest=$beside
fi

# The clang tree first, then the sanitized application's end-to-end suite in
# its guest; the sanitized in-process and process tests come once the plain
# tree is built, since they must not wait long for a core.
sanitized_e2e() {
    stage "build asan" cmake --build --preset asan || return 1
    stage "e2e asan" scripts/check-sanitizers.sh e2e
}
beside asan sanitized_e2e
asan=$beside

stage "build plain" nice -n 5 cmake --build --preset default || failed=1

if [ "$failed" = 0 ]; then
    # As a user, MIDI on a real ALSA sequencer; in a QEMU guest where there is none.
    beside "e2e plain" stage "e2e plain" scripts/check-e2e.sh build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel
    e2e_plain=$beside

    stage "tests plain" ctest --preset default || failed=1
    stage "package" scripts/check-package.sh build || failed=1   # the .deb of this build: lintian, validate, install with apt, start, purge
    stage "valgrind" scripts/check-valgrind.sh || failed=1        # the application under memcheck, its leak detector counting
fi

# The sanitized tests need the clang tree, whose build is long done by now.
while ! grep -q "^build asan"$'\t' "$timings" && kill -0 "$asan" 2>/dev/null; do
    sleep 1
done
stage "tests asan" scripts/check-sanitizers.sh tests || failed=1

[ -z "${guest:-}" ] || finish "$guest" || true
[ -z "${e2e_plain:-}" ] || finish "$e2e_plain" || true
finish "$asan" || true
# Last, with the cores to themselves: both settings-file fuzzers at once, a minute each.
stage "fuzzers" scripts/check-fuzz.sh 60 || failed=1
[ "$failed" = 0 ]
