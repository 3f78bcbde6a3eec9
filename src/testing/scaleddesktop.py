"""A desktop that asks for its windows to be drawn scaled, as GNOME and KDE
do on a high-resolution screen: an XSETTINGS manager that holds
Gdk/WindowScalingFactor, and the work area a window manager would publish
(the framework reads the factor only where there is one)."""

import struct

from Xlib import X, Xatom, display
from Xlib.protocol import event


def xsettings_integer(name, value, serial=0):
    """The XSETTINGS property's bytes with one integer setting, little-endian."""
    encoded = name.encode()
    padding = b"\0" * (-len(encoded) % 4)
    setting = struct.pack("<BxH", 0, len(encoded)) + encoded + padding + struct.pack("<Ii", serial, value)
    return struct.pack("<B3xII", 0, serial, 1) + setting


class ScaledDesktop:
    """Holds the settings while it lives; the windows started meanwhile are scaled by factor."""

    def __init__(self, xvfb, factor, screen_size):
        self.connection = display.Display(xvfb.display)
        root = self.connection.screen().root
        atom = self.connection.intern_atom

        width, height = screen_size
        root.change_property(atom("_NET_WORKAREA"), Xatom.CARDINAL, 32, [0, 0, width, height])

        self.owner = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        settings = atom("_XSETTINGS_SETTINGS")
        self.owner.change_property(settings, settings, 8, xsettings_integer("Gdk/WindowScalingFactor", factor))
        selection = atom("_XSETTINGS_S0")
        self.owner.set_selection_owner(selection, X.CurrentTime)

        # Clients already running learn of a new manager from this message.
        announcement = event.ClientMessage(window=root, client_type=atom("MANAGER"),
                                           data=(32, [X.CurrentTime, selection, self.owner.id, 0, 0]))
        root.send_event(announcement, event_mask=X.StructureNotifyMask)
        self.connection.sync()

        if self.connection.get_selection_owner(selection) != self.owner:
            raise AssertionError("another XSETTINGS manager owns the selection")

    def stop(self):
        self.owner.destroy()
        self.connection.close()

