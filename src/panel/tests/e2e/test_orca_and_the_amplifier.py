"""Orca on the panel with the amplifier's port on a real ALSA sequencer: a
user Tabs to the mode pair and to the level slider, raises the level with an
arrow key; Orca says each control, its state and value, and the amplifier
hears the change once: the keys pass through the reader neither swallowed nor
doubled. Debian's Orca, its debug log read for what it says, on a desktop
with a window manager."""

import os
import unittest

from appprocess import TemporaryHome, WindowManager
from e2ecase import EndToEndTest
from orcareader import start_orca
from screenreader import TIMEOUT
from test_amplifier_link import STEREO_MIX_SET_AT_DEFAULTS

# Orca under an emulated CPU takes minutes to start and seconds a key.
PATIENCE = TIMEOUT * (5 if os.environ.get("TAMRIN_EMULATED") == "1" else 1)


class OrcaAndTheAmplifierTest(EndToEndTest):
    def start(self):
        wm = WindowManager.start(self.xvfb)
        if wm is None:
            raise AssertionError("no window manager installed (openbox)")
        self.addCleanup(wm.stop)
        session, self.bus, self.orca = start_orca(self.addCleanup, self.xvfb, PATIENCE)
        home = TemporaryHome()
        self.addCleanup(home.remove)

        self.start_peer()
        mark = len(self.orca.lines())
        with self.expect_sent(STEREO_MIX_SET_AT_DEFAULTS):
            app = self.start_app(home, env={"DBUS_SESSION_BUS_ADDRESS": session.address})
        # Orca has taken the window in once it speaks of its frame; a key before that may go nowhere.
        self.orca.wait_to_say(r"\bframe\b", after=mark)
        return app

    def heard(self, key, what):
        """Presses the key; what Orca says for it, up to the end of the event
        in which it says something that matches."""
        mark = len(self.orca.lines())
        self.xvfb.run("xdotool", "key", key)
        return self.orca.spoken(mark, self.orca.wait_to_say(what, after=mark))

    def test_orca_says_the_mode_pair_the_slider_and_its_change(self):
        self.start()
        heard = {}

        # The device list, Refresh, then the mode pair: nothing is sent on the way. Each key
        # waits for what Orca says of it: Orca passes over a focus that has already moved on.
        heard["Tab to the device list"] = self.heard("Tab", "Device Connection: combo box")
        heard["Tab to Refresh"] = self.heard("Tab", "Refresh push button")
        heard["Tab to the mode pair"] = self.heard("Tab", "Stereo Mix")
        heard["Tab to the level slider"] = self.heard("Tab", "Sensitivity")
        with self.expect_sent(["B0 06 01"]):  # (1, 9, 1): the number was the last one sent
            heard["Up on the slider"] = self.heard("Up", r"\b1\b")
        # Orca's own commands (where am I, flat review, learn mode) are held on the host
        # (test_orca.py): there the registry answers within the window's 100 ms. Here, an
        # emulated machine under load, it may answer later, and the window then lets the
        # key through to the panel, as it must; a check of them here would hold Orca's speed.
        self.assert_nothing_more()

        print()
        for what, said in heard.items():
            print(f"  {what}: {said}")
        mode = " ".join(heard["Tab to the mode pair"])
        # Orca says a checked radio button is selected.
        self.assertRegex(mode, r"Stereo Mix\. selected radio button")
        self.assertNotIn("not selected", mode)
        slider = " ".join(heard["Tab to the level slider"])
        self.assertRegex(slider, r"Sensitivity \(dB\).*slider.*\b0\b")
        self.assertRegex(" ".join(heard["Up on the slider"]), r"\b1\b")


if __name__ == "__main__":
    unittest.main()
