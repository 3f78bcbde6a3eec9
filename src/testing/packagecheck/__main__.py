"""Checks a .deb the way a Linux desktop meets it: lintian finds no error in
it; the installed desktop entry and AppStream metainfo validate and agree
with each other and with the package; the control fields; the package
installs with apt; the installed tamrinctl runs, both manual pages show
without warnings, the user service is there and not enabled; the installed
program starts under Xvfb with a temporary HOME and shows its window;
purging the package leaves none of its files.

It installs and purges the package system-wide, so it runs as root, and
leaves the machine as it found it, also when a check fails: whatever apt
installed for it is purged again.

Usage: python3 -m packagecheck BUILD DEB   (scripts/check-package.sh builds the package and runs it so)
The exit status is 1 with the reason when a check fails."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from packagecheck import installedapp, installedfiles

PACKAGE = "tamrin-mirovel"
APP_ID = "com.vantrel.TamrinMirovel"
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


class Failed(Exception):
    pass


def say(text):
    print(f"check-package: {text}", flush=True)


def run(*command, **options):
    """The command's standard output; its failure fails the check with its output."""
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise Failed(f"{' '.join(command)} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return done.stdout


def apt_get(*args):
    return run("apt-get", "-o", "DPkg::Lock::Timeout=900", "-q", "-y", *args,
               env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def known_to_dpkg(package):
    status = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}", package], capture_output=True, text=True)
    return status.returncode == 0 and status.stdout.strip() != "" and not status.stdout.startswith("un")


def check_the_deb(deb):
    say("lintian")
    lintian = subprocess.run(["lintian", "--fail-on", "error", "--display-info", deb], capture_output=True, text=True)
    print("".join(line for line in (lintian.stdout + lintian.stderr).splitlines(True)
                  if not line.startswith("running with root privileges")), end="")
    if lintian.returncode != 0:
        raise Failed("lintian reports errors in the package")


def check_the_installed_tree(build, deb, stage):
    say("installing into a staging directory and validating what is installed")
    run("cmake", "--install", build, "--prefix", "/usr", env=dict(os.environ, DESTDIR=stage))
    desktop = f"{stage}/usr/share/applications/{APP_ID}.desktop"
    metainfo = f"{stage}/usr/share/metainfo/{APP_ID}.metainfo.xml"
    run("desktop-file-validate", desktop)
    print(run("appstreamcli", "validate", "--no-net", "--explain", metainfo), end="")
    print(run("appstreamcli", "validate-tree", "--no-net", "--explain", stage), end="")
    # What the files name must exist, and the package must hold exactly what the installation holds.
    found = installedfiles.problems(stage, deb, APP_ID)
    if found:
        raise Failed("the installed files do not agree:\n" + "\n".join(found))


def check_the_control_fields(build, deb):
    say("checking the control fields")
    field = lambda name: run("dpkg-deb", "-f", deb, name).strip()
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        juce_dir = re.search(r"^JUCE_DIR:PATH=(.*)$", cache.read(), re.MULTILINE).group(1)
    juce_package = re.sub(r"[:,].*", "", run("dpkg-query", "--search", juce_dir).splitlines()[0])
    built_using = run("dpkg-query", "--show", "--showformat=${source:Package} (= ${source:Version})", juce_package)
    expected = {"Package": PACKAGE, "Section": "sound", "Built-Using": built_using}
    for name, value in expected.items():
        if field(name) != value:
            raise Failed(f"{name} is '{field(name)}', not '{value}'")
    # Computed by dpkg-shlibdeps: the C library and the ALSA library the binary links.
    for library in ("libc6 (>= ", "libasound2 (>= "):
        if library not in field("Depends"):
            raise Failed(f"Depends lacks the computed {library.split()[0]}: {field('Depends')}")
    print(run("dpkg-deb", "--field", deb), end="")
    return field("Version")


def paths_of(deb):
    listing = run("dpkg-deb", "--contents", deb)
    return [line.split(None, 5)[5][1:].rstrip("/") for line in listing.splitlines()]


def install(deb):
    """Installs the package with apt; returns what apt installed, and the
    folders of the package that were there before."""
    say(f"installing {os.path.basename(deb)} with apt")
    if known_to_dpkg(PACKAGE):
        raise Failed(f"{PACKAGE} is on this machine already; this check would replace it")
    existing = set()
    for path in filter(None, paths_of(deb)):
        if os.path.isdir(path):
            existing.add(path)
        elif os.path.lexists(path):
            raise Failed(f"{path} exists already; installing the package would overwrite it")
    # What apt is about to install goes again whatever happens; only that,
    # since others may install packages on this machine meanwhile.
    simulated = apt_get("install", "--simulate", os.path.realpath(deb))
    installed = re.findall(r"^Inst (\S+) ", simulated, re.MULTILINE)
    if PACKAGE not in installed:
        raise Failed(f"apt would not install {PACKAGE}")
    return installed, existing


def check_what_is_installed(version):
    if shutil.which("tamrin-mirovel") != "/usr/bin/tamrin-mirovel":
        raise Failed("tamrin-mirovel is not /usr/bin/tamrin-mirovel on the PATH")
    run("desktop-file-validate", f"/usr/share/applications/{APP_ID}.desktop")

    say("the installed tamrinctl")
    if shutil.which("tamrinctl") != "/usr/bin/tamrinctl":
        raise Failed("tamrinctl is not /usr/bin/tamrinctl on the PATH")
    environment = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
    said = run("tamrinctl", "--version", env=environment).strip()
    if said != f"tamrinctl {version}":
        raise Failed(f"tamrinctl --version says '{said}', the package is {version}")
    say(said)
    for page in ("tamrin-mirovel", "tamrinctl"):
        shown = subprocess.run(["man", "--warnings", f"/usr/share/man/man1/{page}.1.gz"], capture_output=True,
                               text=True, env=dict(os.environ, MANWIDTH="80"))
        if shown.returncode != 0:
            raise Failed(f"man cannot show {page}(1)")
        if shown.stderr:
            raise Failed(f"man --warnings on {page}(1): {shown.stderr}")
    unit = "/usr/lib/systemd/user/tamrinctl-watch.service"
    with open(unit) as f:
        if "ExecStart=/usr/bin/tamrinctl watch" not in f.read().splitlines():
            raise Failed(f"{unit} does not start the installed tamrinctl watch")
    for folder, _, files in os.walk("/etc/systemd/user"):
        if "tamrinctl-watch.service" in files:
            raise Failed(f"the package enabled {unit}")


def check(build, deb):
    work = tempfile.mkdtemp(prefix="tamrin-package-")
    to_purge = []
    try:
        check_the_deb(deb)
        stage = os.path.join(work, "stage")
        check_the_installed_tree(build, deb, stage)
        version = check_the_control_fields(build, deb)

        installed, existing = install(deb)
        to_purge = installed
        apt_get("install", os.path.realpath(deb))
        say(f"apt installed: {' '.join(installed)}")
        files = run("dpkg", "-L", PACKAGE).splitlines()
        check_what_is_installed(version)

        say("starting the installed program under Xvfb with a temporary HOME")
        screenshot = os.path.join(os.path.abspath(build), "installed-app.png")
        os.environ["TAMRIN_APP"] = "/usr/bin/tamrin-mirovel"
        try:
            installedapp.check(f"{stage}/usr/share/applications/{APP_ID}.desktop", screenshot,
                               os.path.join(SOURCE, "docs", "screenshot.png"))
        except AssertionError as e:
            raise Failed(f"the installed program did not start and show its window as the desktop entry expects: {e}")

        say("purging the package")
        apt_get("purge", *to_purge)
        to_purge = []
        if known_to_dpkg(PACKAGE):
            raise Failed(f"dpkg still records {PACKAGE}")
        left = [path for path in files if path != "/." and path not in existing and os.path.lexists(path)]
        for path in left:
            print(f"check-package: left behind: {path}", file=sys.stderr)
        if left:
            raise Failed(f"{len(left)} paths of the package are left after the purge")
        say(f"PASS: {len(files)} paths installed and removed; screenshot in {screenshot}")
        return 0
    except Failed as failure:
        print(f"check-package: FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        left = [package for package in to_purge if known_to_dpkg(package)]
        if left:
            say(f"purging {' '.join(left)}")
            try:
                apt_get("purge", *left)
            except Failed as failure:
                print(f"check-package: could not purge {' '.join(left)}: {failure}", file=sys.stderr)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    # Stopped, it still purges what it installed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(check(*sys.argv[1:]))
