"""Orca on the window as on a GTK window: its own commands, where am I,
flat review over the whole window and learn mode, answered from the window
and not reaching it. Debian's Orca with its debug log read for what it says,
on a desktop with a window manager; gtk3-widget-factory in the same harness
shows each probe passing on GTK first."""

import unittest

from appprocess import OnADesktop
from orcareader import start_orca
from screenreader import TIMEOUT
from yardstick import GTK, WINDOW, open_window_or_yardstick


class OrcaTest(OnADesktop):
    def start(self, name):
        """The desktop, Orca on it, then the program: the window manager activates its window as it opens."""
        session, self.bus, self.orca = start_orca(self.addCleanup, self.xvfb, TIMEOUT)
        mark = len(self.orca.lines())
        _, self.window = open_window_or_yardstick(self.addCleanup, self.xvfb, session, self.bus, name)
        # Orca has taken the window in once it speaks of it: of the frame, or at once of
        # the control GTK focuses (Orca passes over a frame the focus has left). A key
        # before that may go nowhere.
        self.orca.wait_to_say(r"\bframe\b" if name == WINDOW else r"\S", after=mark)

    def press(self, *keys):
        return lambda: self.xvfb.run("xdotool", "key", "--delay", "50", *keys)

    def test_where_am_i_flat_review_and_learn_mode(self):
        for name in (GTK, WINDOW):
            with self.subTest(program=name):
                self.start(name)
                if name == WINDOW:
                    # The window focuses its first control at the first Tab, which Orca lets through.
                    mark = len(self.orca.lines())
                    self.press("Tab")()
                    self.orca.wait_to_say("Device Connection: combo box", after=mark)

                heard = {"where am I": self.orca.command("Perform the basic Where Am I operation", self.press("KP_Enter"))}
                self.assertTrue(heard["where am I"])

                heard["flat review: this line"] = self.orca.command("Speak the current flat review line", self.press("KP_Up"))
                # From the line of the focus on: the window's information text, then its version.
                lines = []
                for _ in range(6):
                    lines.append(self.orca.command("Move flat review to the beginning of the next line", self.press("KP_Prior")))
                heard["flat review: each next line"] = lines
                heard["flat review: the word"] = self.orca.command("Speak the current flat review item or word", self.press("KP_Begin"))
                heard["flat review: the line before"] = self.orca.command("Move flat review to the beginning of the previous line", self.press("KP_Home"))

                heard["learn mode"], heard["learn mode: KP_Enter"] = self.orca.learn_mode(self.press)

                print(f"\n{name}:")
                for what, said in heard.items():
                    print(f"  {what}: {said}")
                self.assertIn("Entering learn mode.", " ".join(heard["learn mode"]))
                review = " ".join(" ".join(line) for line in lines)
                self.assertTrue(review)
                if name == WINDOW:
                    self.assertIn("combo box", " ".join(heard["where am I"]))
                    self.assertIn("This application allows the user", review)
                    self.assertRegex(review, r"\bV\d+\.\d+")
                    # Consumed by Orca: the device list stayed closed.
                    combo = [line for line in self.bus.tree() if line.strip().startswith("combo box 'Device Connection:'")]
                    self.assertIn("collapsed", combo[0])
                self.orca.stop()


if __name__ == "__main__":
    unittest.main()
