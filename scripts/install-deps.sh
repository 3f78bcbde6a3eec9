#!/bin/bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: installs only what is missing. Needs root when something is.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config juce-modules-source libgtest-dev clang libclang-rt-14-dev
    # running and looking at the application without a desktop
    xvfb xdotool x11-utils imagemagick fonts-dejavu-core fonts-liberation2
    # process tests (a window manager for the window's fixed size) and the end-to-end peer
    python3 python3-pil python3-mido python3-rtmidi openbox
    # the guest with a real ALSA sequencer
    qemu-system-x86 busybox-static kmod
    # hardening and packaging
    valgrind desktop-file-utils appstream dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run this script as root (sudo $0) to install them" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q "$@"; }
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
