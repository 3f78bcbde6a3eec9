"""A plain GTK window of the panel's size, fixed, with a label and a button
that has a tooltip: what a desktop's own window costs while nothing happens
(gtk3-widget-factory animates spinners and progress bars, so it never idles)."""

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="GTK window")
    window.set_default_size(600, 400)
    window.set_resizable(False)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=12)
    box.pack_start(Gtk.Label(label="Nothing happens here."), True, True, 0)
    button = Gtk.Button(label="Refresh")
    button.set_tooltip_text("Refresh list of available MIDI Output ports.")
    box.pack_start(button, False, False, 0)
    window.add(box)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
