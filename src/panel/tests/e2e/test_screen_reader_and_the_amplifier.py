"""The panel through a screen reader, with the amplifier's port on a real
ALSA sequencer: at-spi2-core's launcher and registry for the window's
display, python3-pyatspi reading the window as Stereo Mix and as Split,
setting a level and clicking a mode as the mouse would (the amplifier hears
the same bytes), choosing a port in the device list's pop-up, and hearing a
Tab as the focus moving."""

import unittest

from appprocess import TemporaryHome, settings_xml
from e2ecase import ACTION_TIMEOUT, EndToEndTest
from midisets import split_set, stereo_mix_set
from screenreader import TIMEOUT, AccessibilityBus
from waiting import wait_until
from sessionbus import SessionBus


STEREO_MIX_AT_4 = stereo_mix_set(4)


def with_prefix(tree, prefix):
    return [line.strip() for line in tree if line.strip().startswith(prefix)]


class ScreenReaderAndTheAmplifierTest(EndToEndTest):
    def start_window(self):
        session = SessionBus()
        self.addCleanup(session.stop)
        self.bus = AccessibilityBus(self.xvfb, session)
        self.addCleanup(self.bus.stop)
        home = TemporaryHome()
        self.addCleanup(home.remove)
        home.write_settings(settings_xml(VolumeMix=4, VolumeCh1=3, VolumeCh2=5, StereoMode=1))

        self.start_peer()
        with self.expect_sent(STEREO_MIX_AT_4):
            app = self.start_app(home, env={"DBUS_SESSION_BUS_ADDRESS": session.address})
        wait_until(lambda: "Tamrin Mirovel" in self.bus.applications(), "the window joined the accessibility bus", timeout=TIMEOUT)
        return app

    def test_a_reader_reads_sets_clicks_chooses_and_follows_the_focus(self):
        app = self.start_window()

        tree = self.bus.tree()
        print("\nStereo Mix:\n" + "\n".join(tree))
        self.assertTrue(with_prefix(tree, "combo box 'Device Connection:' [collapsed, enabled, expandable, focusable, has popup, has tooltip, sensitive, showing,"
                                          " visible] text 'TAMRIN Sim' labelled-by label 'Device Connection:'"), tree)
        self.assertTrue(with_prefix(tree, "radio button 'Stereo Mix' [checkable, checked,"), tree)
        self.assertTrue(with_prefix(tree, "slider 'Sensitivity (dB)' [enabled, focusable, has tooltip, horizontal, sensitive, showing, visible] value 4 of 0..10 by 1 labelled-by label 'Sensitivity (dB)'"), tree)
        self.assertEqual(with_prefix(tree, "slider 'Sensitivity Ch2"), [])

        # A level set through the reader: what dragging the slider there sends.
        with self.expect_sent(["B0 06 07"]):
            self.assertEqual(self.bus.reader("set", "slider", "Sensitivity (dB)", "7"), ["ok"])
        self.assertTrue(self.bus.reader("set", "slider", "Sensitivity (dB)", "11")[0].startswith("refused"))

        # Hostile values: refused, and nothing sent.
        for value in ("nan", "inf", "-inf", "1e308", "10.4999", "-1e-300"):
            self.assertTrue(self.bus.reader("set", "slider", "Sensitivity (dB)", value)[0].startswith("refused"), value)
        self.assert_nothing_more()

        # Minus zero is zero; a value just below a half goes down to its step.
        with self.expect_sent(["B0 06 00"]):
            self.assertEqual(self.bus.reader("set", "slider", "Sensitivity (dB)", "-0"), ["ok"])
        with self.expect_sent(["B0 06 06"]):
            self.assertEqual(self.bus.reader("set", "slider", "Sensitivity (dB)", "6.4999"), ["ok"])
        self.assert_nothing_more()

        # A mode chosen through the reader: what a click on it sends.
        with self.expect_sent(split_set(3, 5) * 2):
            self.assertEqual(self.bus.reader("do", "radio button", "Split"), ["True"])

        tree = self.bus.tree()
        print("\nSplit:\n" + "\n".join(tree))
        self.assertTrue(with_prefix(tree, "radio button 'Split' [checkable, checked,"), tree)
        self.assertTrue(with_prefix(tree, "slider 'Sensitivity Ch1 (dB)' [enabled, focusable, has tooltip, horizontal, sensitive, showing, visible] value 3 of 0..10 by 1"), tree)
        self.assertTrue(with_prefix(tree, "slider 'Sensitivity Ch2 (dB)' [enabled, focusable, has tooltip, horizontal, sensitive, showing, visible] value 5 of 0..10 by 1"), tree)

        # A Tab, heard as the focus moving to the device list.
        listener = self.bus.listen()
        self.addCleanup(listener.stop)
        self.xvfb.run("xdotool", "windowfocus", "--sync", app.window)
        self.xvfb.run("xdotool", "key", "Tab")
        listener.wait_for(lambda line: line.startswith("object:state-changed:focused combo box 'Device Connection:' 1"), ACTION_TIMEOUT)

        # The device list's pop-up, opened through the reader: its items, the chosen one checked.
        self.assertEqual(self.bus.reader("do", "combo box", "Device Connection:"), ["True"])
        wait_until(lambda: with_prefix(self.bus.tree(), "menu item 'TAMRIN Sim'"), "the reader found the pop-up", timeout=TIMEOUT, interval=0.5)
        tree = self.bus.tree()
        print("\nThe device list's pop-up:\n" + "\n".join(tree))
        self.assertTrue(with_prefix(tree, "menu item 'TAMRIN Sim' [checkable, checked,"), tree)
        others = [line.split("'")[1] for line in with_prefix(tree, "menu item") if "'TAMRIN Sim'" not in line]
        self.assertTrue(others, tree)

        # Another port chosen, then the amplifier's again: it gets its full set, as at a click on it.
        self.assertEqual(self.bus.reader("do", "menu item", others[0]), ["True"])
        wait_until(lambda: f"text '{others[0]}'" in with_prefix(self.bus.tree(), "combo box")[0], "the port was chosen", timeout=TIMEOUT, interval=0.5)
        self.assertEqual(self.bus.reader("do", "combo box", "Device Connection:"), ["True"])
        wait_until(lambda: with_prefix(self.bus.tree(), "menu item 'TAMRIN Sim'"), "the pop-up opened again", timeout=TIMEOUT, interval=0.5)
        with self.expect_sent(split_set(3, 5)):
            self.assertEqual(self.bus.reader("do", "menu item", "TAMRIN Sim"), ["True"])


if __name__ == "__main__":
    unittest.main()
