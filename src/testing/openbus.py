"""A bus daemon whose policy lets in any user, as a careless or shared
desktop's may, and calls made on it as another user (the test runs as root):
what decides whether such a caller is heard is then the program's own check."""

import os
import pwd
import shutil
import subprocess
import tempfile

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*"/>
    <allow own="*"/>
    <allow receive_type="*"/>
  </policy>
</busconfig>
"""


class OpenBus:
    """A dbus-daemon for the life of the object; its address in `address`."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="tamrin-open-bus-")
        os.chmod(self.folder, 0o755)
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(folder=self.folder))
        self.process = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile",
                                         "--print-address=1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise AssertionError("dbus-daemon gave no address")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def gdbus_as(user, address, destination, path, method, *arguments):
    """gdbus call as that user (a name from the password file); its completed process."""
    entry = pwd.getpwnam(user)
    return subprocess.run(["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--clear-groups",
                           "gdbus", "call", "--address", address, "--dest", destination, "--object-path", path,
                           "--method", method, *arguments],
                          capture_output=True, text=True, timeout=30, env={"PATH": os.environ["PATH"]})
