#!/bin/bash
# Starts the application on a private Xvfb with a temporary HOME, waits for
# its window, writes a screenshot of the window and quits the application.
# With SCALE (2, or a fraction such as 1.25), the desktop asks for windows
# scaled by it, as GNOME does: a whole one as its window scaling factor, a
# fraction as its DPI (needs python3-xlib).
# Usage: scripts/screenshot.sh APP OUTPUT.png [SCALE]
set -euo pipefail
app=$1 output=$2 scale=${3:-}

work=$(mktemp -d)
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${desktop_pid:-}" ] && kill "$desktop_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/private-xvfb.sh"

if [ -n "$scale" ]; then
    size=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1024 * s + 0.5, 640 * s + 0.5 }')
    start_private_xvfb "$work" "$size"
    coproc desktop { exec /usr/bin/python3 "$(dirname "$0")/../src/testing/scaleddesktop.py" "$scale" ${size/x/ }; }
    desktop_pid=$desktop_PID
    read -r _ <&"${desktop[0]}"
else
    start_private_xvfb "$work"
fi

HOME=$work "$app" 2>/dev/null &
app_pid=$!

for _ in $(seq 100); do
    window=$(xdotool search --name '^Tamrin Mirovel$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "${window:-}" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }

sleep 1 # let the first paint land
import -window "$window" "$output"

kill -TERM "$app_pid"
wait "$app_pid"
app_pid=
