#!/bin/bash
# Builds the settings-file fuzzer (preset fuzz, clang) and runs it for a bounded
# time, starting from the committed seed corpus. Prints the executions and the
# crashes; a crash fails the run and leaves its input in build-fuzz/artifacts/.
# Usage: scripts/check-fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target settings_file_fuzzer

fuzz=src/settings/tests/fuzz
corpus=build-fuzz/corpus
artifacts=build-fuzz/artifacts
mkdir -p "$corpus" "$artifacts"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# New inputs go to the corpus in the build tree; the committed seeds stay as they are.
status=0
build-fuzz/settings_file_fuzzer \
    -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -dict="$fuzz/settings.dict" -artifact_prefix="$artifacts/" \
    "$corpus" "$fuzz/corpus" > "$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
crashes=$(grep -c "^artifact_prefix=.*Test unit written to" "$log" || true)

echo "check-fuzz: ${seconds} s, ${executions:-?} executions, ${crashes} crashes, corpus of $(ls "$corpus" | wc -l) inputs, peak RSS ${peak:-?} MB"

if [ "$status" != 0 ] || [ "$crashes" != 0 ]; then
    grep -v "^#[0-9]" "$log" | tail -n 80 >&2
    echo "check-fuzz: FAILED (exit status $status); replay with: build-fuzz/settings_file_fuzzer $artifacts/<file>" >&2
    exit 1
fi
