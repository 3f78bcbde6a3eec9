"""What a launcher sees of a program's startup notification: the messages it
sends to the root window (_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO,
twenty bytes each), put back together, one string a message."""

import threading

from Xlib import X, display


def startup_id(xvfb, name="launcher"):
    """A startup id as a launcher makes it, with the X server's time of the click after _TIME."""
    connection = display.Display(xvfb.display)
    try:
        # The server's time now: a property change reports it.
        window = connection.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        window.change_property(connection.intern_atom("WM_NAME"), connection.intern_atom("STRING"), 8, b"click")
        while True:
            event = connection.next_event()
            if event.type == X.PropertyNotify:
                return f"{name}-{event.time % 100000}_TIME{event.time}"
    finally:
        connection.close()


class StartupMessages:
    """Listens from its creation; `messages` holds each complete message, in order."""

    def __init__(self, xvfb):
        self.connection = display.Display(xvfb.display)
        self.root = self.connection.screen().root
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self.begin = self.connection.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.connection.intern_atom("_NET_STARTUP_INFO")
        self.connection.sync()
        self.messages = []
        self.partial = {}
        self.stopping = False
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while not self.stopping:
            event = self.connection.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            sender = event.window.id
            if event.client_type == self.begin:
                self.partial[sender] = b""
            text = self.partial.get(sender, b"") + bytes(event.data[1])
            if b"\0" in text:
                self.partial.pop(sender, None)
                with self.changed:
                    self.messages.append(text.split(b"\0")[0].decode())
                    self.changed.notify_all()
            else:
                self.partial[sender] = text

    def wait_for(self, message, timeout=10):
        """True once the message has come."""
        with self.changed:
            return self.changed.wait_for(lambda: message in self.messages, timeout)

    def stop(self):
        self.stopping = True
        # Wakes the reader with one last event of its own.
        self.root.change_property(self.connection.intern_atom("_TAMRIN_TEST_STOP"), self.connection.intern_atom("STRING"), 8, b"")
        self.connection.flush()
        self.reader.join(5)
        self.connection.close()
