#!/usr/bin/python3
"""A stand-in for the amplifier: a virtual ALSA input port that prints every
message it receives, one line each, as the hex a MIDI monitor shows
("B0 63 01"), until it is stopped.

Usage: midipeer.py [PORT NAME]     (default "TAMRIN Sim")

Once the port is open it says so on stderr, so that a caller can wait for it.
"""

import signal
import sys
import threading

import mido


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "TAMRIN Sim"
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    def show(message):
        print(" ".join(f"{byte:02X}" for byte in message.bytes()), flush=True)

    with mido.open_input(name, virtual=True, callback=show):
        print(f"midipeer: listening on {name}", file=sys.stderr, flush=True)
        stop.wait()


if __name__ == "__main__":
    main()
