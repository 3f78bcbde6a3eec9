#!/bin/bash
# Builds the settings-file fuzzers (preset asan: clang, with the sanitizers'
# tree) and runs both at once, each for a bounded time, starting from the
# committed seed corpus: the reading path alone (settings_read_fuzzer,
# thousands of inputs a second) and the round trip through the panel and the
# save at quit (settings_file_fuzzer, tens a second). Prints the executions and
# the crashes of each; a crash fails the run and leaves its input in
# build-asan/artifacts/.
# Usage: scripts/check-fuzz.sh [SECONDS]   (for each fuzzer; default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset asan >/dev/null
cmake --build --preset asan --target settings_read_fuzzer settings_file_fuzzer

fuzz=src/settings/tests/fuzz
artifacts=build-asan/artifacts
mkdir -p "$artifacts"
logs=$(mktemp -d)
trap 'kill ${read_fuzzer:-} ${file_fuzzer:-} 2>/dev/null || true; rm -rf "$logs"' EXIT

# fuzzer, corpus: new inputs go to the corpus in the build tree; the committed seeds stay as they are.
start() {
    local fuzzer=$1 corpus=$2
    mkdir -p "$corpus"
    "build-asan/$fuzzer" \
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
        echo "check-fuzz: $fuzzer FAILED (exit status $status); replay with: build-asan/$fuzzer $artifacts/<file>" >&2
        return 1
    fi
}

# Both at once, a core each on two cores: each has its time to itself.
start settings_read_fuzzer build-asan/corpus-read &
read_fuzzer=$!
start settings_file_fuzzer build-asan/corpus &
file_fuzzer=$!

read_status=0
wait "$read_fuzzer" || read_status=$?
file_status=0
wait "$file_fuzzer" || file_status=$?
read_fuzzer= file_fuzzer=

failed=0
report settings_read_fuzzer build-asan/corpus-read "$read_status" || failed=1
report settings_file_fuzzer build-asan/corpus "$file_status" || failed=1
exit $failed
