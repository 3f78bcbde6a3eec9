"""What a bus daemon routes, as it routes it: a monitor connection
(org.freedesktop.DBus.Monitoring.BecomeMonitor) writing down every message
in the daemon's order, which is the order each receiver gets them in."""

import threading
from dataclasses import dataclass

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from waiting import wait_until  # noqa: E402


@dataclass
class Routed:
    kind: str  # "call", "return", "error", "signal"
    sender: str
    destination: str
    serial: int
    reply_serial: int
    interface: str
    member: str
    body: tuple


KINDS = {
    Gio.DBusMessageType.METHOD_CALL: "call",
    Gio.DBusMessageType.METHOD_RETURN: "return",
    Gio.DBusMessageType.ERROR: "error",
    Gio.DBusMessageType.SIGNAL: "signal",
}


class BusMonitor:
    """Every message on the bus at the address from now on, in `messages`."""

    def __init__(self, address):
        self.messages = []
        self.lock = threading.Lock()
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection.add_filter(self._heard, None)
        self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
                                  "BecomeMonitor", GLib.Variant("(asu)", ([], 0)), None, Gio.DBusCallFlags.NONE, 5000,
                                  None)

    def _heard(self, connection, message, incoming, data):
        # Its own messages (the answer to BecomeMonitor) are the connection's; the rest is never
        # dispatched, since a monitor that answered a call would be put off the bus.
        if not incoming or message.get_destination() == connection.get_unique_name():
            return message
        body = message.get_body()
        routed = Routed(KINDS.get(message.get_message_type(), "?"), message.get_sender() or "",
                        message.get_destination() or "", message.get_serial(), message.get_reply_serial(),
                        message.get_interface() or "", message.get_member() or "",
                        body.unpack() if body is not None else ())
        with self.lock:
            self.messages.append(routed)
        return None

    def taken(self):
        with self.lock:
            return list(self.messages)

    def wait_until_gone(self, unique_name):
        """Until the daemon says the connection has left: all it sent before has been routed by then."""
        def gone():
            return any(m.kind == "signal" and m.member == "NameOwnerChanged" and m.body[:1] == (unique_name,)
                       and m.body[2] == "" for m in self.taken())
        wait_until(gone, f"the bus seeing {unique_name} leave")

    def stop(self):
        if not self.connection.is_closed():
            self.connection.close_sync(None)
