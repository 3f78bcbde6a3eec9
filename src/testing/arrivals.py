"""Lines that a reader thread takes down as they arrive, each with the moment
it arrived, for a test to wait for: the amplifier's stand-in and the USB
amplifier both keep what reaches them so."""

import threading
import time


class Arrivals:
    def __init__(self):
        self.received = []  # (monotonic time, line)
        self.arrived = threading.Condition()

    def take(self, line):
        """Called by the reader thread for each line."""
        with self.arrived:
            self.received.append((time.monotonic(), line))
            self.arrived.notify_all()

    def wait_for(self, count, timeout=20):
        """Waits until at least count lines have arrived in all; returns all lines."""
        deadline = time.monotonic() + timeout
        with self.arrived:
            while len(self.received) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self.arrived.wait(left)
            return [line for _, line in self.received]

    def lines(self):
        with self.arrived:
            return [line for _, line in self.received]
