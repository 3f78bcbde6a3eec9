#!/bin/bash
# Installs the Debian packages that building and running need; with --tests,
# also those that only the tests, the hardening checks and the package check use.
# Idempotent: installs only what is missing. Needs root when something is.
# Usage: scripts/install-deps.sh [--tests]
set -euo pipefail

packages=(
    # build (the default preset builds the in-process tests too)
    cmake ninja-build g++ pkg-config juce-modules-source libgtest-dev libsystemd-dev
    # running, and looking at the application where there is no desktop (scripts/run.sh)
    xvfb xdotool x11-utils imagemagick fonts-dejavu-core fonts-liberation2
)

tests=(
    # process tests (a window manager for the window's fixed size; an XSETTINGS owner for a
    # scaled desktop) and the end-to-end peer; the start-up benchmark's X client
    python3 python3-pil python3-mido python3-rtmidi openbox python3-xlib
    # a session bus of the tests' own, gdbus to talk to the window on it, and GLib's D-Bus from Python
    dbus-daemon libglib2.0-bin python3-gi gir1.2-glib-2.0
    # the desktop's accessibility bus (its launcher and registry) and a screen reader's client library
    at-spi2-core python3-pyatspi
    # a screen reader itself, and a GTK window beside the application as the yardstick;
    # the application's X requests, counted
    orca gtk-3-examples xtrace
    # the guest with a real ALSA sequencer; ALSA's own tools and GNU time for the benchmark
    qemu-system-x86 busybox-static kmod alsa-utils time
    # hardening: the sanitizers and the fuzzer (clang), Valgrind
    clang libclang-rt-14-dev lld valgrind
    # the package check
    desktop-file-utils appstream dpkg-dev file lintian man-db
)

case "${1:-}" in
    --tests) packages+=("${tests[@]}") ;;
    "") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run this script as root (sudo $0 $*) to install them" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q "$@"; }
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
