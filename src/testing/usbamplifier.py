"""The amplifier as a real USB MIDI device, where the kernel can make one (the
QEMU guest of the end-to-end suite, as root): a USB gadget made in configfs
with one MIDI function, on dummy_hcd's loop-back controller. Plugged in, the
kernel's own USB audio driver gives the card "TAMRIN" and the sequencer port
"TAMRIN MIDI 1", as a real amplifier does; what reaches the device is read on
the gadget's side from its own rawmidi device, lines of hex ("B0 63 01") kept
as they arrive.

    amp = UsbAmplifier()       # made, not plugged in
    amp.plug_in()              # waits for "TAMRIN MIDI 1"
    amp.wait_for(9)            # lines received so far, once there are 9
    amp.unplug()               # waits until the port is gone
    amp.remove()"""

import os
import re
import select
import subprocess
import threading
import time
import unittest

from arrivals import Arrivals

# The gadget's side is a sound card too, whose sequencer port ("f_midi") the
# window is offered beside the amplifier's; its id, found by its rawmidi
# device's reader, says nothing of TAMRIN.
MODULES = ["configfs", "libcomposite", "dummy_hcd", "usb_f_midi", "snd-usb-audio", "snd-seq-midi"]
CONFIGFS = "/sys/kernel/config"
GADGETS = os.path.join(CONFIGFS, "usb_gadget")
UDCS = "/sys/class/udc"
SEQUENCER_CLIENTS = "/proc/asound/seq/clients"
PORT = "TAMRIN MIDI 1"
GADGET_CARD_ID = "AmpGadget"

# Data bytes after each status byte (by its high nibble; system messages by the byte).
_DATA_BYTES = {0x80: 2, 0x90: 2, 0xA0: 2, 0xB0: 2, 0xC0: 1, 0xD0: 1, 0xE0: 2}
_SYSTEM_DATA_BYTES = {0xF1: 1, 0xF2: 2, 0xF3: 1}


def unavailable():
    """Why no USB amplifier can be made here, or None."""
    if os.geteuid() != 0:
        return "making a USB gadget needs root"
    result = subprocess.run(["modprobe", "-a", *MODULES], capture_output=True, text=True)
    if result.returncode != 0:
        return f"modprobe {' '.join(MODULES)}: {result.stderr.strip()}"
    if not os.path.ismount(CONFIGFS):
        subprocess.run(["mount", "-t", "configfs", "none", CONFIGFS], check=True)
    if not os.path.isdir(UDCS) or not os.listdir(UDCS):
        return "no USB device controller (dummy_hcd)"
    return None


def required():
    """For a test class's setUpClass: skips outside the QEMU guest, where no
    USB amplifier is made (it loads kernel modules and adds a USB device);
    fails in the guest where none can be made."""
    if os.environ.get("TAMRIN_EMULATED") != "1":
        raise unittest.SkipTest("a USB amplifier is made only in the QEMU guest")
    why = unavailable()
    if why:
        raise AssertionError(f"no USB amplifier in the guest: {why}")


def port_present(name=PORT):
    with open(SEQUENCER_CLIENTS, encoding="utf-8") as f:
        return f'"{name}"' in f.read()


def writers_to(name=PORT):
    """The names of the sequencer clients subscribed to write to this port."""
    with open(SEQUENCER_CLIENTS, encoding="utf-8") as f:
        text = f.read()
    clients = dict(re.findall(r'^Client\s+(\d+) : "(.*)"', text, re.MULTILINE))
    port = re.search(rf'^\s+Port\s+\d+ : "{re.escape(name)}".*\n((?:\s{{4,}}.*\n)*)', text, re.MULTILINE)
    if not port:
        return []
    sources = re.search(r"Connected From: (.*)", port.group(1))
    if not sources:
        return []
    return [clients.get(item.split(":")[0].strip(), item) for item in sources.group(1).split(",")]


def _write(path, text):
    with open(path, "w", encoding="ascii") as f:
        f.write(text)


def _wait(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"USB amplifier: {what} within {timeout} s")
        time.sleep(0.02)


class UsbAmplifier(Arrivals):
    def __init__(self, name="tamrin"):
        self.gadget = os.path.join(GADGETS, name)
        self.config = os.path.join(self.gadget, "configs", "c.1")
        self.function = os.path.join(self.gadget, "functions", "midi.amp")
        super().__init__()
        self.reader = None
        self.udc = sorted(os.listdir(UDCS))[0]
        self._make()

    def _make(self):
        os.mkdir(self.gadget)
        _write(os.path.join(self.gadget, "idVendor"), "0x1d6b")
        _write(os.path.join(self.gadget, "idProduct"), "0x0104")
        strings = os.path.join(self.gadget, "strings", "0x409")
        os.mkdir(strings)
        _write(os.path.join(strings, "manufacturer"), "Vantrel")
        _write(os.path.join(strings, "product"), "TAMRIN")
        os.makedirs(os.path.join(self.config, "strings", "0x409"))
        _write(os.path.join(self.config, "strings", "0x409", "configuration"), "MIDI")
        os.mkdir(self.function)
        _write(os.path.join(self.function, "id"), GADGET_CARD_ID)
        os.symlink(self.function, os.path.join(self.config, "midi.amp"))

    def plug_in(self, timeout=20):
        """Binds the gadget to the controller, opens its side's rawmidi at once
        (before the host side has enumerated it, so that no byte is missed)
        and waits until the sequencer has the amplifier's port."""
        _write(os.path.join(self.gadget, "UDC"), self.udc)
        self.reader = _RawMidiReader(self._gadget_rawmidi(), self.take)
        _wait(port_present, timeout, f'no port "{PORT}" after plugging in')

    def unplug(self, timeout=20):
        """Unbinds the gadget (the cable pulled) and waits until the port is gone."""
        if self.reader:
            self.reader.stop()
            self.reader = None
        _write(os.path.join(self.gadget, "UDC"), "\n")
        _wait(lambda: not port_present(), timeout, f'port "{PORT}" still there after unplugging')

    def remove(self):
        if self.reader or self._bound():
            self.unplug()
        os.remove(os.path.join(self.config, "midi.amp"))
        os.rmdir(os.path.join(self.config, "strings", "0x409"))
        os.rmdir(self.config)
        os.rmdir(self.function)
        os.rmdir(os.path.join(self.gadget, "strings", "0x409"))
        os.rmdir(self.gadget)

    def _bound(self):
        with open(os.path.join(self.gadget, "UDC"), encoding="ascii") as f:
            return f.read().strip() != ""

    @staticmethod
    def _gadget_rawmidi():
        for card in os.listdir("/sys/class/sound"):
            if not re.fullmatch(r"card\d+", card):
                continue
            with open(f"/sys/class/sound/{card}/id", encoding="ascii") as f:
                if f.read().strip() == GADGET_CARD_ID:
                    return f"/dev/snd/midiC{card[4:]}D0"
        raise AssertionError("USB amplifier: the gadget's side has no sound card")


class _RawMidiReader:
    """Reads a rawmidi device in a thread, cutting the bytes into messages."""

    def __init__(self, path, take):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        # A first read starts the input: until then the gadget drops what comes.
        try:
            os.read(self.fd, 256)
        except BlockingIOError:
            pass
        self.wake, self.woken = os.pipe()
        self.take = take
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        message, needed, running = [], 0, None
        while True:
            ready, _, _ = select.select([self.fd, self.wake], [], [])
            if self.wake in ready:
                return
            try:
                data = os.read(self.fd, 256)
            except BlockingIOError:
                continue
            except OSError:
                return
            for byte in data:
                if byte >= 0xF8:  # real-time messages come between any bytes
                    self.take(f"{byte:02X}")
                    continue
                if byte >= 0x80:
                    message = [byte]
                    needed = _DATA_BYTES.get(byte & 0xF0, _SYSTEM_DATA_BYTES.get(byte, 0))
                    running = byte if byte < 0xF0 else None
                elif not message and running is not None:
                    message = [running, byte]
                    needed = _DATA_BYTES[running & 0xF0] - 1
                elif message:
                    message.append(byte)
                    needed -= 1
                else:
                    continue
                if needed == 0 and message:
                    self.take(" ".join(f"{b:02X}" for b in message))
                    message = []

    def stop(self):
        os.write(self.woken, b"x")
        self.thread.join(5)
        for fd in (self.fd, self.wake, self.woken):
            os.close(fd)
