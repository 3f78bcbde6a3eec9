"""What every end-to-end test shares: a private Xvfb, a temporary HOME, the
peer on the ALSA sequencer and the application started as a user starts it."""

import contextlib
import os
import time
import unittest

from appprocess import launch_app, TemporaryHome, Xvfb
from peerprocess import Peer, output_port_names

# How long one user action may take to reach the peer before the test gives
# up on it; only the latency test holds actions to a real limit.
ACTION_TIMEOUT = 20

# Where the framework looks for settings given to every user; the tests expect none.
ALL_USERS_SETTINGS = "/var/Vantrel/VantrelTamrin.settings"


class EndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # What would make the results mean something else fails the suite rather than skipping it.
        if not os.access("/dev/snd/seq", os.R_OK | os.W_OK):
            raise AssertionError("no ALSA sequencer here: run the suite with scripts/check-e2e.sh")
        if any("tamrin" in name.lower() for name in output_port_names()):
            raise AssertionError(f"a port named like the amplifier is present already: {output_port_names()}")
        if os.path.exists(ALL_USERS_SETTINGS):
            raise AssertionError(f"{ALL_USERS_SETTINGS} sets every user's defaults here")
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def start_peer(self, name="TAMRIN Sim"):
        self.peer = Peer(name)
        self.addCleanup(self.peer.stop)
        return self.peer

    def start_app(self, home=None, env=None):
        """Starts the application in a temporary HOME (or the given one) and waits for its window."""
        if home is None:
            home = TemporaryHome()
            self.addCleanup(home.remove)
        app = launch_app(self.addCleanup, self.xvfb, home.path, env=env)
        return app

    @contextlib.contextmanager
    def expect_sent(self, expected):
        """Checks that exactly these messages reach the peer next, in order,
        after what the block does."""
        already = len(self.peer.lines())
        yield
        received = self.peer.wait_for(already + len(expected), ACTION_TIMEOUT)[already:]
        self.assertEqual(received, expected)

    def assert_nothing_more(self, quiet=1.0, peers=None):
        """Checks that no further message arrives (at the peer, or at each of
        these) within a quiet while, timed from the last thing the test saw the
        window do: proof that nothing was sent takes a while of nothing."""
        peers = peers or [self.peer]
        already = [len(peer.lines()) for peer in peers]
        time.sleep(quiet)
        for peer, count in zip(peers, already):
            self.assertEqual(peer.lines()[count:], [], peer.name)
