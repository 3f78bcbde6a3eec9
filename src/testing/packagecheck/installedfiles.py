"""What the installed files name must exist, and the package must hold
exactly what the installation holds: the desktop entry's command and icon,
the AppStream component's id, launchable, binary and newest release, an icon
of each size at that size.

Usage: python3 -m packagecheck.installedfiles STAGE DEB APP_ID
   STAGE: the installation (DESTDIR) the package was made from.
Prints each disagreement; the exit status is 1 if there is any."""

import configparser
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

ICON_SIZES = ("16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512")


def problems(stage, deb, app_id):
    found = []

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(f"{stage}/usr/share/applications/{app_id}.desktop")
    entry = entry["Desktop Entry"]
    component = ET.parse(f"{stage}/usr/share/metainfo/{app_id}.metainfo.xml").getroot()
    version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, text=True, check=True).stdout.strip()

    command = entry["Exec"]
    if not os.access(f"{stage}/usr/bin/{command}", os.X_OK):
        found.append(f"Exec={command} is not an installed program")
    if component.findtext("id") != app_id:
        found.append(f"the component id is {component.findtext('id')}")
    if component.findtext("launchable[@type='desktop-id']") != f"{app_id}.desktop":
        found.append("the launchable is not the installed desktop entry")
    if component.findtext("provides/binary") != command:
        found.append("the provided binary is not the desktop entry's command")
    if component.find("releases/release").get("version") != version:
        found.append(f"the newest release in the metainfo is not the package version {version}")

    sizes = []
    for size in sorted(os.listdir(f"{stage}/usr/share/icons/hicolor")):
        png = f"{stage}/usr/share/icons/hicolor/{size}/apps/{entry['Icon']}.png"
        if os.path.exists(png):
            with open(png, "rb") as f:
                width, height = struct.unpack(">II", f.read(24)[16:24])
            if f"{width}x{height}" != size:
                found.append(f"{png} is {width}x{height}")
            sizes.append(size)
    for size in ICON_SIZES:
        if size not in sizes:
            found.append(f"no {size} icon named {entry['Icon']}")

    staged = {"/" + os.path.relpath(os.path.join(d, f), stage) for d, _, files in os.walk(stage) for f in files}
    listing = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True, check=True).stdout
    packaged = {line.split(None, 5)[5][1:] for line in listing.splitlines() if not line.startswith("d")}
    for path in sorted(staged ^ packaged):
        found.append(f"{path} is {'only installed' if path in staged else 'only packaged'}")

    return found


def main():
    stage, deb, app_id = sys.argv[1:]
    found = problems(stage, deb, app_id)
    for p in found:
        print("check-package:", p, file=sys.stderr)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
