#!/bin/bash
# Builds the Windows program, tamrinctl and the installer by cross-compiling
# with MinGW-w64: build-windows/tamrin-mirovel.exe, build-windows/tamrinctl.exe
# and build-windows/tamrin-mirovel-VERSION-win64-setup.exe.
#
# The framework comes from Debian's module sources, zlib from Debian's MinGW
# package; libpng and libjpeg have none, so their Debian source packages are
# fetched (apt checks their signatures through a source list given to that
# command alone: nothing in /etc changes) and built as static MinGW libraries
# into a prefix outside the repository, which later runs reuse (with the
# test framework, from Debian's googletest sources).
# Usage: scripts/build-windows.sh [-j N]   (TAMRIN_MINGW_PREFIX: where the prefix goes)
set -euo pipefail
cd "$(dirname "$0")/.."
source="$PWD"

jobs=6
[ "${1:-}" = -j ] && jobs="$2"

scripts/install-deps.sh --windows

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tamrin-mirovel"
prefix="${TAMRIN_MINGW_PREFIX:-$cache/mingw-prefix}"
toolchain="$source/cmake/mingw-w64-x86_64.cmake"
export TAMRIN_MINGW_PREFIX="$prefix"

# The libraries are built once; a stamp names what the prefix holds.
stamp="$prefix/.tamrin-libraries"
wanted="libpng1.6 libjpeg-turbo googletest toolchain:$(sha256sum "$toolchain" | cut -c1-16)"

build_libraries() {
    local work
    work="$(mktemp -d "${TMPDIR:-/tmp}/tamrin-mingw-libs.XXXXXX")"
    trap 'rm -rf "$work"' RETURN

    # apt's own state for these sources only, in the work folder.
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts"
    cat > "$work/apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
SOURCES
    local apt=(apt-get -q
        -o Dir::Etc::SourceList="$work/apt/sources.list"
        -o Dir::Etc::SourceParts="$work/apt/parts"
        -o Dir::State::Lists="$work/apt/lists"
        -o Dir::Cache="$work/apt/cache"
        -o APT::Sandbox::User=root)
    "${apt[@]}" update
    (cd "$work" && "${apt[@]}" source libpng1.6 libjpeg-turbo)

    rm -rf "$prefix"
    local common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

    cmake -S "$work"/libpng1.6-*/ -B "$work/png-build" "${common[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
    cmake --build "$work/png-build" -j "$jobs"
    cmake --install "$work/png-build"

    # No nasm here, so no SIMD; no TurboJPEG API, which the framework does not use.
    cmake -S "$work"/libjpeg-turbo-*/ -B "$work/jpeg-build" "${common[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    cmake --build "$work/jpeg-build" -j "$jobs"
    cmake --install "$work/jpeg-build"

    # The framework reads the library's internals too (JPEG_INTERNALS), which
    # upstream's install leaves out.
    cp "$work"/libjpeg-turbo-*/jpegint.h "$prefix/include/"

    # The Windows jconfig.h declares boolean (unsigned char, as Windows' own)
    # only where rpcndr.h has not: the framework includes jpeglib.h inside a
    # namespace of its own after windows.h, and needs it declared there too.
    # The same typedef again is harmless, and the library's layout stays.
    sed -i 's|^#ifndef __RPCNDR_H__.*$|#if 1 /* declared in every scope that includes this, as the same type */|' \
        "$prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"

    # The test framework, for the in-process tests built for Windows
    # (scripts/check-windows.sh), from Debian's googletest sources.
    cmake -S /usr/src/googletest -B "$work/gtest-build" "${common[@]}" -DBUILD_GMOCK=OFF
    cmake --build "$work/gtest-build" -j "$jobs"
    cmake --install "$work/gtest-build"

    echo "$wanted" > "$stamp"
}

if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
    build_libraries
fi

cmake --preset windows
cmake --build --preset windows -j "$jobs"   # the programs, then the installer

ls -l build-windows/tamrin-mirovel.exe build-windows/tamrinctl.exe build-windows/tamrin-mirovel-*-win64-setup.exe
