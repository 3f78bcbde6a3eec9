#!/bin/bash
# Installs the Debian packages that building and running need; with --tests,
# also those that only the tests, the hardening checks and the package check use;
# with --windows, those of the Windows build, its installer and its run under Wine.
# Idempotent: installs only what is missing. Needs root when something is.
# Usage: scripts/install-deps.sh [--tests] [--windows]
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
    # another window manager and a GTK window for where a window opens; the programs a process starts, seen
    fluxbox strace gir1.2-gtk-3.0
    # a session bus of the tests' own, gdbus to talk to the window on it, and GLib's D-Bus from Python
    dbus-daemon libglib2.0-bin python3-gi gir1.2-glib-2.0
    # the GTK windows the window is measured against (the idle benchmark's plain one, the widget factory)
    gir1.2-gtk-3.0 gtk-3-examples
    # the desktop's accessibility bus (its launcher and registry) and a screen reader's client library
    at-spi2-core python3-pyatspi
    # a screen reader itself; the application's X requests, counted
    orca xtrace
    # the guest with a real ALSA sequencer; ALSA's own tools and GNU time for the benchmark
    qemu-system-x86 busybox-static kmod alsa-utils time
    # hardening: the sanitizers and the fuzzer (clang), Valgrind
    clang libclang-rt-14-dev lld valgrind
    # the package check
    desktop-file-utils appstream dpkg-dev file lintian man-db
)

windows=(
    # the cross compiler and zlib for it; libpng and libjpeg come as Debian source
    # packages (apt-get source: dpkg-dev unpacks them, gpgv checks what apt fetched)
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev gpgv debian-archive-keyring
    # the test framework's sources, built for MinGW too
    googletest
    # the installer, and Wine to run both on Xvfb
    nsis wine wine64 xvfb python3
)

for arg in "$@"; do
    case "$arg" in
        --tests) packages+=("${tests[@]}") ;;
        --windows) packages+=("${windows[@]}") ;;
        *) echo "usage: $0 [--tests] [--windows]" >&2; exit 2 ;;
    esac
done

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
