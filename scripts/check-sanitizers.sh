#!/bin/bash
# Builds the whole test suite, the framework included, with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan) and runs it: the in-process tests and
# the process tests, which start the sanitized application on Xvfb. Any report
# fails the run, even one from an application process whose test did not look
# at its exit status.
# Usage: scripts/check-sanitizers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset asan >/dev/null
cmake --build --preset asan

# The test preset holds the options (stop at the first report, exit status 86,
# the leak suppressions); this adds where every process writes its reports.
reports=$PWD/build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export TAMRIN_SANITIZER_LOG=log_path=$reports/report

status=0
ctest --preset asan || status=$?

if compgen -G "$reports/report.*" >/dev/null; then
    for report in "$reports"/report.*; do
        echo "=== $report" >&2
        cat "$report" >&2
    done
    echo "check-sanitizers: FAILED: $(ls "$reports" | wc -l) sanitizer report(s), above" >&2
    exit 1
fi

[ "$status" = 0 ] || { echo "check-sanitizers: FAILED: tests failed" >&2; exit 1; }
echo "check-sanitizers: every test passed and no sanitizer reported anything"
