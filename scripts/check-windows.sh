#!/bin/bash
# The Windows build and its checks under Wine (wine64 on a private Xvfb, a
# Wine prefix in a temporary folder, made once with wineboot -i): the
# in-process tests that need nothing of Linux, built for Windows; the program
# as a process; the installer's silent install, start and uninstall.
# Usage: scripts/check-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh
cmake --build --preset windows -j 6 --target tamrin_tests_windows

work="$(mktemp -d "${TMPDIR:-/tmp}/tamrin-wine.XXXXXX")"
export TAMRIN_WINEPREFIX="$work/prefix"
export WINEPREFIX="$TAMRIN_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=""
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Wine draws its windows on X: a display of our own, picked by -displayfd.
exec {display_fd}> "$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp 2>/dev/null &
xvfb=$!
exec {display_fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

echo "check-windows: making the Wine prefix"
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w

failed=0

echo "check-windows: the in-process tests under Wine"
# The panel's typeface against the framework's own of that name: on Windows
# the framework's is drawn through GDI, which kerns a little differently;
# the window's pixels beside the README's screenshot hold the typeface there.
/usr/lib/wine/wine64 build-windows/tamrin-tests.exe --gtest_brief=1 \
    --gtest_filter=-PanelTypeface.DrawsAsTheFrameworksOwnTypefaceOfThatName:QuitSignalsOnWindows.* 2>/dev/null || failed=1

# A console's Ctrl+C needs a console: Wine makes one on a terminal, which script(1) gives it.
script -qec "/usr/lib/wine/wine64 build-windows/tamrin-tests.exe --gtest_brief=1 --gtest_filter=QuitSignalsOnWindows.* >'$work/console.log' 2>&1" /dev/null >/dev/null </dev/null \
    && grep -q "PASSED.*1 test" "$work/console.log" || { cat "$work/console.log"; failed=1; }
grep -v "^ALSA lib " "$work/console.log" | grep -E "tests? ran|PASSED|FAILED" || true

# The processes on displays of their own (appprocess.Xvfb), in the same prefix, one after the other.
for test in src/*/tests/wine/test_*.py packaging/windows/tests/test_*.py; do
    echo "check-windows: $test"
    /usr/bin/python3 "$test" -v || failed=1
done

[ "$failed" = 0 ] && echo "check-windows: all passed"
[ "$failed" = 0 ]
