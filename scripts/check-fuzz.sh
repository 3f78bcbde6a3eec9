#!/bin/bash
# Builds the settings-file fuzzers (preset fuzz: clang, optimised, with both
# sanitizers, the framework without audio or GUI) and runs both at once, each
# for a bounded time, starting from the committed seed corpus: the reading
# path alone (settings_read_fuzzer, thousands of inputs a second) and a whole
# run's reading and save at quit (settings_file_fuzzer, dozens a second).
# Prints the executions and the crashes of each; a crash fails the run and
# leaves its input in build-fuzz/artifacts/.
# Usage: scripts/check-fuzz.sh [SECONDS] [--in-turn]
#   SECONDS for each fuzzer, default 60; --in-turn runs one after the other, a
#   core for each while another job holds the second (the test command's guest)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
in_turn=${2:-}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

fuzz=src/settings/tests/fuzz
# Their temporary HOME in memory where there is one: each save at quit is
# flushed to the disk, which there costs nothing, so that the inputs, not the
# disk (shared with whatever else runs), set the pace.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
logs=$(mktemp -d)
trap 'kill ${read_fuzzer:-} ${file_fuzzer:-} 2>/dev/null || true; rm -rf "$logs"' EXIT

# fuzzer, corpus, niceness: new inputs go to the corpus in the build tree; the committed seeds stay as they are.
start() {
    local fuzzer=$1 corpus=$2 niceness=$3
    mkdir -p "$corpus"
    nice -n "$niceness" "build-fuzz/$fuzzer" \
        -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
        -dict="$fuzz/settings.dict" -artifact_prefix="$artifacts/" \
        "$corpus" "$fuzz/corpus" > "$logs/$fuzzer" 2>&1
}

report() {
    local fuzzer=$1 corpus=$2 status=$3 log=$logs/$1
    local executions peak crashes
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
    crashes=$(grep -c "^artifact_prefix=.*Test unit written to" "$log" || true)

    echo "check-fuzz: $fuzzer: ${seconds} s, ${executions:-?} executions ($(( ${executions:-0} / seconds )) a second), ${crashes} crashes, corpus of $(ls "$corpus" | wc -l) inputs, peak RSS ${peak:-?} MB"

    if [ "$status" != 0 ] || [ "$crashes" != 0 ]; then
        grep -v "^#[0-9]" "$log" | tail -n 80 >&2
        echo "check-fuzz: $fuzzer FAILED (exit status $status); replay with: build-fuzz/$fuzzer $artifacts/<file>" >&2
        return 1
    fi
}

# Both at once, a core each on two cores, or in turn beside another job.
read_status=0 file_status=0
# Where the cores are shared the deep one yields to the fast one: it has many
# times the rate it needs to spare.
start settings_read_fuzzer build-fuzz/corpus-read 0 &
read_fuzzer=$!
if [ "$in_turn" = --in-turn ]; then
    wait "$read_fuzzer" || read_status=$?
    read_fuzzer=
fi
start settings_file_fuzzer build-fuzz/corpus 10 &
file_fuzzer=$!

[ -z "$read_fuzzer" ] || wait "$read_fuzzer" || read_status=$?
wait "$file_fuzzer" || file_status=$?
read_fuzzer= file_fuzzer=

failed=0
report settings_read_fuzzer build-fuzz/corpus-read "$read_status" || failed=1
report settings_file_fuzzer build-fuzz/corpus "$file_status" || failed=1
exit $failed
