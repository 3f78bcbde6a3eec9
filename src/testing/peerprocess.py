"""The amplifier's stand-in on a real ALSA sequencer, as the end-to-end tests
see it: midipeer.py in a process of its own, every line it prints taken down
with the moment it arrived."""

import os
import re
import subprocess
import threading

from arrivals import Arrivals

PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "midipeer.py")
SEQUENCER_CLIENTS = "/proc/asound/seq/clients"


def output_port_names():
    """The ALSA ports that accept a subscription to write to them, in client
    order: the list the application offers, read from the kernel's side."""
    with open(SEQUENCER_CLIENTS, encoding="utf-8") as f:
        ports = re.findall(r'^\s+Port\s+\d+ : "(.*)" \(.W..\)$', f.read(), re.MULTILINE)
    return ports


class Peer(Arrivals):
    """A virtual ALSA input port with the given name; received messages are
    lines of hex ("B0 63 01"), kept as (monotonic time, line)."""

    def __init__(self, name="TAMRIN Sim"):
        super().__init__()
        self.name = name
        self.process = subprocess.Popen(["/usr/bin/python3", PEER, name],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        ready = self.process.stderr.readline()
        if "listening" not in ready:
            self.process.kill()
            raise AssertionError(f"the peer did not open its port: {ready}{self.process.stderr.read()}")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.take(line.strip())

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(5)
        self.process.stdout.close()
        self.process.stderr.close()
