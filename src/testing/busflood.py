"""A peer on a session bus that calls the open window as fast as it can and
never reads what it is answered: its own socket, spoken by hand, since every
D-Bus library reads its replies. Run as a program, it floods for the given
seconds and prints how many calls it made.

    busflood.py ADDRESS SECONDS
"""

import os
import socket
import struct
import sys
import time

from sessionbus import INTERFACE, OBJECT, SERVICE


def _padded(data, boundary):
    return data + b"\0" * (-len(data) % boundary)


def _string(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data + b"\0"


def _signature(text):
    data = text.encode()
    return bytes([len(data)]) + data + b"\0"


def method_call(serial, destination, path, interface, member, signature="", body=b""):
    """A method call as it goes on the wire, little-endian, expecting an answer."""
    fields = [(1, "o", _string(path)), (2, "s", _string(interface)), (3, "s", _string(member)),
              (6, "s", _string(destination))]
    if signature:
        fields.append((8, "g", _signature(signature)))
    array = b""
    for code, kind, value in fields:
        array = _padded(array, 8) + bytes([code]) + _signature(kind)
        if kind != "g":
            # Strings start at a multiple of 4 counted from the message's start (16 bytes before the array).
            array += b"\0" * (-(16 + len(array)) % 4)
        array += value
    header = struct.pack("<cBBBII", b"l", 1, 0, 1, len(body), serial) + struct.pack("<I", len(array)) + array
    return _padded(header, 8) + body


def connect(address):
    """A socket on the bus at the address, authenticated and greeted; nothing read after that."""
    path = dict(part.split("=", 1) for part in address.split(":", 1)[1].split(","))["path"]
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.connect(path)
    peer.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
    answer = b""
    while not answer.endswith(b"\r\n"):
        answer += peer.recv(1)
    if not answer.startswith(b"OK"):
        raise ConnectionError(f"the bus refused: {answer!r}")
    peer.sendall(b"BEGIN\r\n")
    peer.sendall(method_call(1, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"))
    return peer


def flood(address, seconds):
    """Reads of the window's MixLevel, in batches, for the given time; the number made."""
    peer = connect(address)
    body = _padded(_string(INTERFACE), 4) + _string("MixLevel")
    serial, end = 2, time.monotonic() + seconds
    try:
        while time.monotonic() < end:
            batch = b"".join(method_call(serial + i, SERVICE, OBJECT, "org.freedesktop.DBus.Properties", "Get", "ss", body)
                             for i in range(500))
            peer.sendall(batch)
            serial += 500
    finally:
        peer.close()
    return serial - 2


def property_get(serial, destination, path, interface, name):
    """A Properties.Get call, on the wire."""
    body = _padded(_string(interface), 4) + _string(name)
    return method_call(serial, destination, path, "org.freedesktop.DBus.Properties", "Get", "ss", body)


def replies(peer, count, timeout):
    """The types of the first count replies that reach the peer (2 a method's
    return, 3 an error), signals left out; fewer when the bus closes it or
    nothing comes for the timeout."""
    peer.settimeout(timeout)
    data, types = b"", []
    while len(types) < count:
        try:
            chunk = peer.recv(1 << 20)
        except socket.timeout:
            break
        if not chunk:
            break
        data += chunk
        while len(data) >= 16:
            body, fields = struct.unpack_from("<I", data, 4)[0], struct.unpack_from("<I", data, 12)[0]
            size = 16 + fields + (-fields % 8) + body
            if len(data) < size:
                break
            if data[1] in (2, 3):
                types.append(data[1])
            data = data[size:]
    return types

if __name__ == "__main__":
    print(flood(sys.argv[1], float(sys.argv[2])))
