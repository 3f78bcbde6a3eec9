#!/bin/bash
# Starts the application on a private Xvfb with a temporary HOME, waits for
# its window, writes a screenshot of the window and quits the application.
# Usage: scripts/screenshot.sh APP OUTPUT.png
set -euo pipefail
app=$1 output=$2

work=$(mktemp -d)
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/private-xvfb.sh"
start_private_xvfb "$work"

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
