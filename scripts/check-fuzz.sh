#!/bin/bash
# Builds the settings-file fuzzers (preset fuzz, clang) and runs each for a
# bounded time, starting from the committed seed corpus: first the reading path
# alone (settings_read_fuzzer, thousands of inputs a second), then the round
# trip through the panel and the save at quit (settings_file_fuzzer, tens a
# second). Prints the executions and the crashes of each; a crash fails the run
# and leaves its input in build-fuzz/artifacts/.
# Usage: scripts/check-fuzz.sh [SECONDS]   (for each fuzzer; default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target settings_read_fuzzer settings_file_fuzzer

fuzz=src/settings/tests/fuzz
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

failed=0

# fuzzer, corpus: new inputs go to the corpus in the build tree; the committed seeds stay as they are.
run() {
    local fuzzer=$1 corpus=$2 status=0
    mkdir -p "$corpus"

    "build-fuzz/$fuzzer" \
        -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
        -dict="$fuzz/settings.dict" -artifact_prefix="$artifacts/" \
        "$corpus" "$fuzz/corpus" > "$log" 2>&1 || status=$?

    local executions peak crashes
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
    crashes=$(grep -c "^artifact_prefix=.*Test unit written to" "$log" || true)

    echo "check-fuzz: $fuzzer: ${seconds} s, ${executions:-?} executions ($(( ${executions:-0} / seconds )) a second), ${crashes} crashes, corpus of $(ls "$corpus" | wc -l) inputs, peak RSS ${peak:-?} MB"

    if [ "$status" != 0 ] || [ "$crashes" != 0 ]; then
        grep -v "^#[0-9]" "$log" | tail -n 80 >&2
        echo "check-fuzz: $fuzzer FAILED (exit status $status); replay with: build-fuzz/$fuzzer $artifacts/<file>" >&2
        failed=1
    fi
}

run settings_read_fuzzer build-fuzz/corpus-read
run settings_file_fuzzer build-fuzz/corpus

exit $failed
