"""A desktop that asks for its windows to be drawn scaled, as GNOME, KDE and
Xfce do: an XSETTINGS manager that holds Gdk/WindowScalingFactor and Xft/DPI
and can change them while windows are open, the X resources' Xft.dpi, and
the work area a window manager would publish."""

import struct

from Xlib import X, Xatom, display
from Xlib.protocol import event

FACTOR = "Gdk/WindowScalingFactor"
DPI = "Xft/DPI"


def xsettings_integers(settings, serial):
    """The XSETTINGS property's bytes, little-endian: {name: (value, serial of its last change)}."""
    body = b""
    for name, (value, changed) in settings.items():
        encoded = name.encode()
        padding = b"\0" * (-len(encoded) % 4)
        body += struct.pack("<BxH", 0, len(encoded)) + encoded + padding + struct.pack("<Ii", changed, value)
    return struct.pack("<B3xII", 0, serial, len(settings)) + body


def settings_for_scale(scale):
    """What GNOME publishes for a scale: a whole one as the factor with its DPI
    (2x: factor 2 and 192 DPI), a fractional one as the DPI alone (1.25x: 120)."""
    if scale == int(scale):
        return dict(factor=int(scale), dpi=96 * scale)
    return dict(factor=None, dpi=96 * scale)


class ScaledDesktop:
    """Holds the settings while it lives; the windows open meanwhile follow them.
    factor: the whole scaling factor or None; dpi: Xft/DPI in dots per inch or None."""

    def __init__(self, xvfb, factor=None, screen_size=(1280, 800), dpi=None):
        self.connection = display.Display(xvfb.display)
        self.root = self.connection.screen().root
        atom = self.connection.intern_atom

        width, height = screen_size
        self.root.change_property(atom("_NET_WORKAREA"), Xatom.CARDINAL, 32, [0, 0, width, height])

        self.owner = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.property = atom("_XSETTINGS_SETTINGS")
        self.serial = 0
        self.settings = {}
        self._publish(factor, dpi)
        selection = atom("_XSETTINGS_S0")
        self.owner.set_selection_owner(selection, X.CurrentTime)

        # Clients already running learn of a new manager from this message.
        announcement = event.ClientMessage(window=self.root, client_type=atom("MANAGER"),
                                           data=(32, [X.CurrentTime, selection, self.owner.id, 0, 0]))
        self.root.send_event(announcement, event_mask=X.StructureNotifyMask)
        self.connection.sync()

        if self.connection.get_selection_owner(selection) != self.owner:
            raise AssertionError("another XSETTINGS manager owns the selection")

    def change(self, factor=None, dpi=None):
        """The settings from now on, as a desktop's settings panel changes them while windows are open."""
        self.serial += 1
        self._publish(factor, dpi)
        self.connection.sync()

    def _publish(self, factor, dpi):
        wanted = {FACTOR: factor, DPI: None if dpi is None else round(dpi * 1024)}
        settings = {}
        for name, value in wanted.items():
            if value is None:
                continue
            previous = self.settings.get(name)
            # A setting keeps the serial of its last change; a changed one gets the new serial.
            settings[name] = (value, previous[1] if previous and previous[0] == value else self.serial)
        self.settings = settings
        self.owner.change_property(self.property, self.property, 8, xsettings_integers(settings, self.serial))

    def set_resources(self, text):
        """The X resources on the root window, as xrdb leaves them (KDE's Xft.dpi); None removes them."""
        if text is None:
            self.root.delete_property(Xatom.RESOURCE_MANAGER)
        else:
            self.root.change_property(Xatom.RESOURCE_MANAGER, Xatom.STRING, 8, text.encode())
        self.connection.sync()

    def stop(self):
        self.owner.destroy()
        self.connection.close()

