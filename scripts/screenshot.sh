#!/bin/bash
# Starts the application on a private Xvfb with a temporary HOME, waits for
# its window's first paint, writes a screenshot of the window and quits the
# application. With SCALE (2, or a fraction such as 1.25), the desktop asks
# for windows scaled by it, as GNOME does: a whole one as its window scaling
# factor, a fraction as its DPI (src/testing/screenshot.py; needs python3-xlib).
# Usage: scripts/screenshot.sh APP OUTPUT.png [SCALE]
set -euo pipefail
PYTHONPATH=$(dirname "$0")/../src/testing PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 -m screenshot "$@"
