#!/bin/bash
# Runs the application under Valgrind memcheck on a private Xvfb with a
# temporary HOME: start, a few clicks, an orderly quit by SIGTERM. Takes the
# plain build of the test command (preset default, whose framework counts its
# objects: its leak detector is on there), or the build folder given, which
# must have the leak detector too (a debug build, or TAMRIN_LEAK_DETECTOR).
# Fails on any invalid read or write, on memory definitely lost outside the
# system libraries named in scripts/suppressions/valgrind.supp, and on the
# framework's leak detector reporting anything.
# Usage: scripts/check-valgrind.sh [BUILD_DIR]   (default build, preset default)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ $# = 0 ]; then
    cmake --preset default >/dev/null
fi
cmake --build "$build" --target TamrinMirovel
cache=$build/CMakeCache.txt
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
if [ "$type" != Debug ] && ! grep -qx 'TAMRIN_LEAK_DETECTOR:BOOL=ON' "$cache"; then
    echo "check-valgrind: the framework's leak detector is off in $build (a $type build without TAMRIN_LEAK_DETECTOR)" >&2
    exit 1
fi
app=$PWD/$build/TamrinMirovel_artefacts/$type/tamrin-mirovel

work=$(mktemp -d)
cleanup() {
    [ -n "${app_pid:-}" ] && kill -KILL "$app_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/private-xvfb.sh"
start_private_xvfb "$work"

# The instance lock goes under the temporary HOME, away from any other running copy.
mkdir "$work/home"
HOME=$work/home env -u XDG_RUNTIME_DIR valgrind \
    --tool=memcheck \
    --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --num-callers=40 --error-exitcode=99 \
    --suppressions="$PWD/scripts/suppressions/valgrind.supp" --gen-suppressions=all \
    --log-file="$work/valgrind.log" \
    "$app" 2> "$work/stderr" &
app_pid=$!

# Only the mapped window: the framework replaces the first one it creates.
started=$(date +%s)
for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Tamrin Mirovel$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.5
done
[ -n "${window:-}" ] || { cat "$work/stderr" "$work/valgrind.log" >&2; echo "check-valgrind: the window did not appear" >&2; exit 1; }
echo "check-valgrind: the window is up after $(($(date +%s) - started)) s; clicking Refresh, opening the port list, showing a tooltip"
sleep 3

# Panel coordinates plus the window's frame (1-pixel border, 26-pixel title bar).
xdotool mousemove --window "$window" 484 183 click 1
sleep 2
xdotool mousemove --window "$window" 341 183 click 1
sleep 3
xdotool key Escape
sleep 2
xdotool mousemove --window "$window" 300 183
sleep 4

start=$(date +%s)
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
echo "check-valgrind: the application quit $(($(date +%s) - start)) s after SIGTERM with exit status $status"

echo "--- Valgrind summary"
grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:|still reachable:|suppressed:|in use at exit:|total heap usage:" "$work/valgrind.log" | sed 's/^==[0-9]*== *//'
echo "---"

failed=0
if [ "$status" != 0 ]; then
    echo "check-valgrind: FAILED: exit status $status (99 means Valgrind found errors); the report:" >&2
    # Each error with its stack, and the suppression that would match it (for a system library only).
    sed -n '/^==[0-9]*== Command:/,$p' "$work/valgrind.log" | head -600 >&2
    failed=1
fi
# A debug build names what leaked; a release build with the leak detector
# reports it as a logged assertion of the detector's (too many objects left at
# exit, or more deleted than made): the debug preset then names the class.
if grep -q "Leaked objects detected\|Dangling pointer deletion\|JUCE Assertion failure in juce_LeakedObjectDetector" "$work/stderr"; then
    echo "check-valgrind: FAILED: the framework's leak detector reported:" >&2
    grep -A3 "Leaked objects\|Dangling pointer\|juce_LeakedObjectDetector" "$work/stderr" >&2
    [ "$type" = Debug ] || echo "check-valgrind: a debug build names the class: cmake --preset debug && scripts/check-valgrind.sh build-debug" >&2
    failed=1
fi
if ! grep -q "ERROR SUMMARY: 0 errors" "$work/valgrind.log"; then
    echo "check-valgrind: FAILED: Valgrind reported errors" >&2
    failed=1
fi
if [ ! -f "$work/home/Vantrel/VantrelTamrin.settings" ]; then
    echo "check-valgrind: FAILED: no settings file after the quit: the teardown did not run to its end" >&2
    failed=1
fi
if grep -q "JUCE Assertion failure" "$work/stderr"; then
    echo "check-valgrind: the framework's assertions fired (reported, not counted as a failure):"
    grep "JUCE Assertion failure" "$work/stderr" | sort | uniq -c
fi

[ "$failed" = 0 ] || exit 1
echo "check-valgrind: no invalid accesses, nothing definitely lost from our code, the leak detector silent"
