#!/bin/bash
# The end-to-end suite: the application driven as a user on a private Xvfb,
# its MIDI received by a peer on a real ALSA sequencer. Builds nothing; it
# takes the application that scripts/test.sh built.
# Where /dev/snd/seq is usable (a Linux desktop) the suite runs right here;
# elsewhere (CI, machines without sound) it runs in a throw-away QEMU guest
# that has one (src/testing/sequencer.py).
# Usage: scripts/check-e2e.sh [APP]      (or TAMRIN_APP=APP; TAMRIN_E2E_UNTIMED=1, below)
#   tamrinctl is taken from beside the application's build (or TAMRINCTL).
set -euo pipefail
cd "$(dirname "$0")/.."

app=${1:-${TAMRIN_APP:-build/TamrinMirovel_artefacts/RelWithDebInfo/tamrin-mirovel}}
[ -x "$app" ] || { echo "check-e2e: no application at $app; build it with scripts/test.sh" >&2; exit 1; }
app=$(realpath "$app")
case $app in
    */TamrinMirovel_artefacts/*) ctl=${TAMRINCTL:-${app%%/TamrinMirovel_artefacts/*}/tamrinctl} ;;
    *) ctl=${TAMRINCTL:-$(dirname "$app")/tamrinctl} ;;
esac
[ -x "$ctl" ] || { echo "check-e2e: no tamrinctl at $ctl" >&2; exit 1; }
ctl=$(realpath "$ctl")

# The application's suite and tamrinctl's, which shares its cases and its peer.
# TAMRIN_E2E_UNTIMED=1 leaves out the test that holds clicks to a time limit,
# which says nothing of a build slowed down on purpose (the sanitizers').
tests=(src/*/tests/e2e/test_*.py)
[ "${TAMRIN_E2E_UNTIMED:-0}" = 1 ] && tests=(${tests[@]/*test_click_latency.py/})
PYTHONPATH=src/testing exec /usr/bin/python3 -m sequencer --say check-e2e --path src/shell/tests/e2e \
    --env "TAMRIN_APP=$app" --env "TAMRINCTL=$ctl" -- /usr/bin/python3 -m unittest --verbose "${tests[@]}"
