"""What a launcher sees of a program's startup notification: the messages it
sends to the root window (_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO,
twenty bytes each), put back together, one string a message."""


from Xlib import X, display

from waiting import wait_until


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
    """Listens from its creation; `messages` holds each complete message, in
    order, as far as wait_for has read them."""

    def __init__(self, xvfb):
        self.connection = display.Display(xvfb.display)
        self.connection.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.begin = self.connection.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self.more = self.connection.intern_atom("_NET_STARTUP_INFO")
        self.connection.sync()
        self.messages = []
        self.partial = {}

    def _read(self):
        while self.connection.pending_events():
            event = self.connection.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self.begin, self.more):
                continue
            sender = event.window.id
            if event.client_type == self.begin:
                self.partial[sender] = b""
            text = self.partial.get(sender, b"") + bytes(event.data[1])
            if b"\0" in text:
                self.partial.pop(sender, None)
                # Bytes that are not UTF-8 come back as they were sent (os.fsencode's way).
                self.messages.append(text.split(b"\0")[0].decode(errors="surrogateescape"))
            else:
                self.partial[sender] = text

    def wait_for(self, message, timeout=10):
        """Once the message has come; fails the test when it does not."""

        def arrived():
            self._read()
            return message in self.messages

        wait_until(arrived, f"the startup message {message!r} came", timeout=timeout, interval=0.02)
        return True

    def stop(self):
        self.connection.close()
