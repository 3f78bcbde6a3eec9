#!/bin/bash
# Checks the .deb the way a Linux desktop meets it: lintian finds no error in
# it; the installed desktop entry and AppStream metainfo validate and agree
# with each other; the package installs with apt; the installed program starts
# under Xvfb with a temporary HOME and shows its window, and the installed
# tamrinctl runs; both manual pages show without warnings; the user service is
# there, not enabled; purging the package leaves none of its files.
#
# It installs and purges tamrin-mirovel system-wide, so it runs as root, one run
# at a time, and leaves the machine as it found it, also when a check fails.
# Usage: scripts/check-package.sh [BUILD_DIR]
#   BUILD_DIR defaults to build-pkg, configured as a Release build if new.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build-pkg}
package=tamrin-mirovel
app_id=com.vantrel.TamrinMirovel

say() { echo "check-package: $*"; }
fail() { echo "check-package: FAIL: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || fail "installs a package system-wide; run it as root"

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q -y "$@"; }
known_to_dpkg() { local s; s=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) && [ -n "$s" ] && [[ $s != un* ]]; }

work=$(mktemp -d)
to_purge=()
cleanup() {
    local left=()
    for p in "${to_purge[@]}"; do known_to_dpkg "$p" && left+=("$p"); done
    if [ ${#left[@]} -gt 0 ]; then
        say "purging ${left[*]}"
        apt_get purge "${left[@]}" >/dev/null || echo "check-package: could not purge ${left[*]}" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The package is system-wide: a second run waits for the first.
exec 9> /run/lock/tamrin-mirovel-check-package.lock
flock --timeout 1800 9 || fail "another package check holds the lock"

#-------------------------------------------------------------------------------
say "building the package in $build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMRIN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target TamrinMirovel tamrinctl compressed_docs
cpack_log=$(cd "$build" && cpack -G DEB)
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<< "$cpack_log")
[ -f "$deb" ] || { echo "$cpack_log"; fail "cpack made no .deb"; }
say "made $deb"

#-------------------------------------------------------------------------------
say "lintian"
lintian --fail-on error --display-info "$deb" 2>&1 | grep -v "^running with root privileges" || fail "lintian reports errors in the package"

#-------------------------------------------------------------------------------
say "installing into a staging directory and validating what is installed"
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

desktop=$stage/usr/share/applications/$app_id.desktop
metainfo=$stage/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"
appstreamcli validate-tree --no-net --explain "$stage" || fail "appstreamcli rejects the installed tree"

# What the files name must exist, and the package must hold exactly what the
# installation holds.
PYTHONPATH=$source_dir/src/testing PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m packagecheck.installedfiles "$stage" "$deb" "$app_id" || fail "the installed files do not agree"

#-------------------------------------------------------------------------------
say "checking the control fields"
field() { dpkg-deb -f "$deb" "$1"; }
juce_dir=$(sed -n 's/^JUCE_DIR:PATH=//p' "$build/CMakeCache.txt")
juce_package=$(dpkg-query --search "$juce_dir" | sed 's/[:,].*//')
built_using=$(dpkg-query --show --showformat='${source:Package} (= ${source:Version})' "$juce_package")
[ "$(field Package)" = "$package" ] || fail "Package is $(field Package)"
[ "$(field Section)" = sound ] || fail "Section is $(field Section)"
[ "$(field Built-Using)" = "$built_using" ] || fail "Built-Using is '$(field Built-Using)', not '$built_using'"
# Computed by dpkg-shlibdeps: the C library and the ALSA library the binary links.
grep -q 'libc6 (>= ' <<< "$(field Depends)" || fail "Depends lacks the computed libc6: $(field Depends)"
grep -q 'libasound2 (>= ' <<< "$(field Depends)" || fail "Depends lacks the computed libasound2: $(field Depends)"
dpkg-deb --field "$deb"

#-------------------------------------------------------------------------------
say "installing $(basename "$deb") with apt"
known_to_dpkg "$package" && fail "$package is on this machine already; this check would replace it"
# Files of the package that exist already would be overwritten, then removed.
dpkg-deb --contents "$deb" | awk '{ print substr($6, 2) }' > "$work/package-paths"
while read -r path; do
    path=${path%/}
    [ -z "$path" ] && continue
    if [ -d "$path" ]; then
        echo "$path" >> "$work/existing-directories"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "$path exists already; installing the package would overwrite it"
    fi
done < "$work/package-paths"

# What apt is about to install goes again whatever happens; only that, since
# others may install packages on this machine meanwhile.
mapfile -t to_purge < <(apt_get install --simulate "$(realpath "$deb")" | sed -n 's/^Inst \([^ ]*\) .*/\1/p')
[[ " ${to_purge[*]} " == *" $package "* ]] || fail "apt would not install $package"
apt_get install "$(realpath "$deb")"
say "apt installed: ${to_purge[*]}"
dpkg -L "$package" > "$work/installed-files"
[ "$(command -v tamrin-mirovel)" = /usr/bin/tamrin-mirovel ] || fail "tamrin-mirovel is not /usr/bin/tamrin-mirovel on the PATH"
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "the installed desktop entry does not validate"

say "the installed tamrinctl"
[ "$(command -v tamrinctl)" = /usr/bin/tamrinctl ] || fail "tamrinctl is not /usr/bin/tamrinctl on the PATH"
version=$(env -u DISPLAY tamrinctl --version) || fail "tamrinctl --version failed"
[ "$version" = "tamrinctl $(field Version)" ] || fail "tamrinctl --version says '$version', the package is $(field Version)"
say "$version"
for page in tamrin-mirovel tamrinctl; do
    manual_warnings=$(MANWIDTH=80 man --warnings "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || fail "man cannot show $page(1)"
    [ -z "$manual_warnings" ] || fail "man --warnings on $page(1): $manual_warnings"
done
unit=/usr/lib/systemd/user/tamrinctl-watch.service
grep -qx "ExecStart=/usr/bin/tamrinctl watch" "$unit" || fail "$unit does not start the installed tamrinctl watch"
[ -z "$(find /etc/systemd/user -name tamrinctl-watch.service 2>/dev/null)" ] || fail "the package enabled $unit"

#-------------------------------------------------------------------------------
say "starting the installed program under Xvfb with a temporary HOME"
screenshot=$source_dir/$build/installed-app.png
TAMRIN_APP=/usr/bin/tamrin-mirovel PYTHONPATH=$source_dir/src/testing PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m packagecheck.installedapp "$stage/usr/share/applications/$app_id.desktop" "$screenshot" docs/screenshot.png ||
    fail "the installed program did not start and show its window as the desktop entry expects"

#-------------------------------------------------------------------------------
say "purging the package"
apt_get purge "${to_purge[@]}" >/dev/null
to_purge=()
known_to_dpkg "$package" && fail "dpkg still records $package: $(dpkg-query -W -f='${db:Status-Abbrev}' "$package")"
left=0
while read -r path; do
    [ "$path" = /. ] && continue
    grep -qxF "$path" "$work/existing-directories" 2>/dev/null && continue
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "check-package: left behind: $path" >&2
        left=$((left + 1))
    fi
done < "$work/installed-files"
[ $left = 0 ] || fail "$left paths of the package are left after the purge"
say "PASS: $(wc -l < "$work/installed-files") paths installed and removed; screenshot in $screenshot"
