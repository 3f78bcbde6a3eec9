#!/bin/bash
# The Windows build's bytes end to end: tamrinctl.exe under Wine in the QEMU
# guest, to the amplifier as a real USB MIDI device there (a USB gadget on
# dummy_hcd), compared with the Linux tamrinctl's. Builds nothing: it takes
# what scripts/build-windows.sh and the Linux build left.
# Usage: scripts/check-windows-guest.sh      (TAMRINCTL: the Linux tamrinctl, default build/tamrinctl)
set -euo pipefail
cd "$(dirname "$0")/.."

ctl=$(realpath "${TAMRINCTL:-build/tamrinctl}")
[ -x "$ctl" ] || { echo "check-windows-guest: no Linux tamrinctl at $ctl" >&2; exit 1; }
[ -f build-windows/tamrinctl.exe ] || { echo "check-windows-guest: no build-windows/tamrinctl.exe; run scripts/build-windows.sh" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tamrin-wine-guest.XXXXXX")"
trap 'WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The guest sees this machine's files through its overlay: a prefix made here
# (about 11 s) spares the guest its 35 s. Wine takes a prefix only from its
# owner, and the guest runs as root.
if [ "$(id -u)" = 0 ]; then
    mkdir -p "$work/prefix"
    WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -w
fi

# With SMAP every Wine process oopses under TCG. The test loads the USB modules itself.
GUEST_CPU=max,-la57,-smap GUEST_MODULES="snd-seq" GUEST_TIMEOUT=${GUEST_TIMEOUT:-600} \
GUEST_ENV_TAMRIN_EMULATED=1 GUEST_ENV_TAMRIN_WINEPREFIX="$work/prefix" GUEST_ENV_TAMRINCTL="$ctl" \
GUEST_ENV_PYTHONDONTWRITEBYTECODE=1 \
    exec scripts/run-in-guest /usr/bin/python3 -m unittest --verbose src/*/tests/wineguest/test_*.py
