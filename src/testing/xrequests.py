"""The X requests one client makes, as the X server's RECORD extension reports them."""

import threading

from Xlib import display
from Xlib.ext import record


class RequestCounter:
    """Counts the requests of the client that owns a resource (a window), or of
    every client that connects from now on (resource None), from start() to
    stop(), on a connection of its own; maps holds the windows asked to be
    mapped (MapWindow), in order."""

    def __init__(self, xvfb, resource=None):
        self.control = display.Display(xvfb.display)
        self.data = display.Display(xvfb.display)
        if not self.control.has_extension("RECORD"):
            raise AssertionError("the X server has no RECORD extension")
        clients = [record.FutureClients if resource is None else int(resource)]
        self.context = self.control.record_create_context(0, clients, [{
            "core_requests": (1, 127),
            "core_replies": (0, 0),
            "ext_requests": (128, 255, 0, 65535),
            "ext_replies": (0, 0, 0, 0),
            "delivered_events": (0, 0),
            "device_events": (0, 0),
            "errors": (0, 0),
            "client_started": False,
            "client_died": False,
        }])
        self.control.sync()
        self.requests = []
        self.maps = []
        self.started = threading.Event()
        self.thread = None

    def _take(self, reply):
        if reply.category == record.StartOfData:
            self.started.set()
        elif reply.category == record.FromClient and not reply.client_swapped:
            data = reply.data
            while len(data) >= 4:
                length = int.from_bytes(data[2:4], "little") * 4 or 4
                self.requests.append(data[0])
                if data[0] == 8 and len(data) >= 8:  # MapWindow
                    self.maps.append(int.from_bytes(data[4:8], "little"))
                data = data[length:]

    def start(self):
        self.thread = threading.Thread(target=self.data.record_enable_context, args=(self.context, self._take),
                                       daemon=True)
        self.thread.start()
        if not self.started.wait(10):
            raise AssertionError("the X server did not start recording")

    def stop(self):
        """The request codes seen since start()."""
        self.control.record_disable_context(self.context)
        self.control.sync()
        self.thread.join(10)
        self.control.record_free_context(self.context)
        self.control.close()
        self.data.close()
        return list(self.requests)
