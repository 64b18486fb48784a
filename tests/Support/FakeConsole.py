#!/usr/bin/env python3
"""A fake mixing console for the console remotes' tests.

It stands in for one console on TCP (it listens on 127.0.0.1, one
connection at a time) or on one end of a serial line (a pseudo-terminal).
Its framings are written from the consoles' byte tables, apart from the
program's own code, so a test finds where the two disagree.

    FakeConsole.py --framing NAME (--tcp | --serial DEVICE)

Commands, one per line on standard input:
    send HEX          these bytes as they stand
    packet ID HEX     a packet (identifier in hex, data bytes) in the framing
    frame HEX         a frame of these data values (framings without identifiers)
    close             ends the TCP connection; the next one is accepted
    quit

Standard output: "port N" once it listens (0 on a serial line), then one
JSON record per line:
    {"event": "connected"} and {"event": "disconnected"}
    {"event": "bytes", "hex": ...}             every chunk received
    {"event": "packet", "id": N, "data": HEX}  a frame the framing read
    {"event": "frame", "data": HEX}            the same without identifier
    {"event": "line", "text": ...}             a message of a text protocol
    {"event": "ack"} / {"event": "nak"}        an answer of the program
    {"event": "error", "text": ..., "hex": ...} a frame the framing refused
The text protocols record every message the program sends as a line and
refuse (an "error" record) what their line formats do not allow.
Serial framings answer every frame with ACK (06) or NAK (05), as consoles do;
the SAS framing answers ACK (06) or NAK (15) on TCP as well.
"""

import argparse
import json
import os
import re
import select
import socket
import sys
import termios
import threading
import time
import tty

ACK, NAK = 0x06, 0x05


def record(**fields):
    # The console's clock, for tests of how often the program sends.
    fields["t"] = time.monotonic()
    sys.stdout.write(json.dumps(fields) + "\n")
    sys.stdout.flush()


def escape_dhd(data):
    out = bytearray()
    for b in data:
        if b < 0x20:
            out += bytes([0x0A, b + 0x20])
        else:
            out.append(b)
    return bytes(out)


def unescape_dhd(data):
    out, i = bytearray(), 0
    while i < len(data):
        if data[i] == 0x0A and i + 1 < len(data):
            out.append((data[i + 1] - 0x20) & 0xFF)
            i += 2
        else:
            out.append(data[i])
            i += 1
    return bytes(out)


def firmware_checksum(content):
    s = 0
    for b in content:
        s = ((s + (b ^ 0xAA)) * 2) % 256
    return s


def rm3200d_crc(content):
    reg = 0
    for b in content:
        for bit in range(8):
            feedback = ((b >> bit) & 1) ^ ((reg >> 14) & 1)
            reg = (reg << 1) & 0x7FFF
            if feedback:
                reg ^= 0x4599
    return reg & 0xFF


class DHDTCP:
    """16-byte frames: length, 0, the identifier's 29 bits, the data, zeros."""

    def __init__(self):
        self.buffer = b""

    def encode(self, ident, data):
        frame = bytes([len(data), 0, (ident >> 24) & 0x1F, (ident >> 16) & 0xFF, (ident >> 8) & 0xFF, ident & 0xFF])
        return (frame + data).ljust(16, b"\0")

    def receive(self, chunk):
        self.buffer += chunk
        answers = b""
        while len(self.buffer) >= 16:
            frame, self.buffer = self.buffer[:16], self.buffer[16:]
            n = frame[0]
            if n > 8 or frame[1] != 0 or any(frame[6 + n:]):
                record(event="error", text="bad frame", hex=frame.hex())
                continue
            record(event="packet", id=int.from_bytes(frame[2:6], "big"), data=frame[6:6 + n].hex())
        return answers


class DHDFirmware:
    """STX, the escaped content, the checksum as it is, ETX 08."""

    def __init__(self):
        self.buffer = b""

    def encode(self, ident, data):
        content = bytes([len(data), (ident >> 24) & 0x1F, (ident >> 16) & 0xFF, (ident >> 8) & 0xFF,
                         ident & 0xFF]) + data
        return b"\x02" + escape_dhd(content) + bytes([firmware_checksum(content)]) + b"\x08"

    def receive(self, chunk):
        answers = bytearray()
        for b in chunk:
            if not self.buffer and b in (ACK, NAK):
                record(event="ack" if b == ACK else "nak")
                continue
            if not self.buffer and b != 0x02:
                continue
            self.buffer += bytes([b])
            # The frame ends at an 08 that no escape precedes and that is not
            # the checksum of a shorter frame: decode as soon as it checks.
            if b != 0x08 or len(self.buffer) < 8:
                continue
            content = unescape_dhd(self.buffer[1:-2])
            if len(content) >= 5 and content[0] + 5 == len(content) and \
                    firmware_checksum(content) == self.buffer[-2]:
                record(event="packet", id=int.from_bytes(bytes([content[1] & 0x1F]) + content[2:5], "big"),
                       data=content[5:].hex())
                answers.append(ACK)
                self.buffer = b""
            elif len(self.buffer) > 64:
                record(event="error", text="bad frame", hex=self.buffer.hex())
                answers.append(NAK)
                self.buffer = b""
        return bytes(answers)


class DHDRM3200D:
    """STX, the escaped content and CRC, ETX 03."""

    def __init__(self):
        self.buffer = None

    def encode(self, ident, data):
        content = bytes([(len(data) << 4) | ((ident >> 24) & 0x0F), (ident >> 16) & 0xFF, (ident >> 8) & 0xFF,
                         ident & 0xFF]) + data
        return b"\x02" + escape_dhd(content + bytes([rm3200d_crc(content)])) + b"\x03"

    def receive(self, chunk):
        answers = bytearray()
        for b in chunk:
            if b == 0x02:
                self.buffer = b""
            elif b in (ACK, NAK):
                if self.buffer is None:
                    record(event="ack" if b == ACK else "nak")
            elif b == 0x03 and self.buffer is not None:
                content = unescape_dhd(self.buffer)
                self.buffer = None
                if len(content) >= 5 and (content[0] >> 4) + 5 == len(content) and \
                        rm3200d_crc(content[:-1]) == content[-1]:
                    record(event="packet", id=int.from_bytes(bytes([content[0] & 0x0F]) + content[1:4], "big"),
                           data=content[4:-1].hex())
                    answers.append(ACK)
                else:
                    record(event="error", text="bad frame", hex=content.hex())
                    answers.append(NAK)
            elif self.buffer is not None:
                self.buffer += bytes([b])
        return bytes(answers)


class RM2200D:
    """FD, the length and the values; 0xF0 to 0xFF as F8 and the value less F0."""

    def __init__(self):
        self.state, self.length, self.values, self.escaping = "hunt", 0, b"", False

    @staticmethod
    def escape(value):
        return bytes([0xF8, value - 0xF0]) if value >= 0xF0 else bytes([value])

    def encode_frame(self, data):
        return b"\xFD" + self.escape(len(data)) + b"".join(self.escape(v) for v in data)

    def receive(self, chunk):
        for b in chunk:
            if self.state == "hunt":
                if b == 0xFD:
                    self.state, self.values = "length", b""
                continue
            if b == 0xF8 and not self.escaping:
                self.escaping = True
                continue
            value = b + 0xF0 if self.escaping else b
            self.escaping = False
            if self.state == "length":
                self.length, self.state = value, "data" if value else "hunt"
                continue
            self.values += bytes([value])
            if len(self.values) == self.length:
                record(event="frame", data=self.values.hex())
                self.state = "hunt"
        return b""


class TextProtocol:
    """Messages ended by LF (a CR before it dropped), or by ">" for the
    angle-bracket protocol, whose subscriptions carry no line end. Each is
    checked against what the protocol lets the program send."""

    # What the program may send, per protocol, from the protocols' tables.
    FORMATS = {
        "lwrp": [r"LOGIN", r"ADD GPO", r"GPI \d+ [HLx]{5}"],
        "lwcp": [r'login cc user="(\\"|[^"])*", password="(\\"|[^"])*"',
                 r'select studio (id=\d+|name="(\\"|[^"])*")',
                 r'call studio\.line(#\d+)? number="(\\"|[^"])*"',
                 r"(drop|take) studio\.line(#\d+)?",
                 r"hold studio\.line(#\d+)? ready=(TRUE|FALSE)"],
        "wheatnet": [r"<INPUTSUBSCRIBE:\d+\|(ON|CUE):1>", r"<SLIOSUB:\d+\|LVL:1>", r"<SLIO:\d+\?LVL>",
                     r"<SLIO:\d+\|LVL:[01]>", r"<SYS\?MODEL>"],
        "oxygen": [r"CH \d+ (ON|GAIN|PFL) \+"],
    }

    def __init__(self, protocol):
        self.protocol = protocol
        self.end = b">" if protocol == "wheatnet" else b"\n"
        self.formats = [re.compile(f) for f in self.FORMATS[protocol]]
        self.buffer = b""

    def receive(self, chunk):
        self.buffer += chunk
        while self.end in self.buffer:
            message, self.buffer = self.buffer.split(self.end, 1)
            if self.end == b">":
                message = message.lstrip(b"\r\n") + b">"
            elif message.endswith(b"\r"):
                message = message[:-1]
            text = message.decode("utf-8", "replace")
            record(event="line", text=text)
            if not any(f.fullmatch(text) for f in self.formats):
                record(event="error", text="not a %s line" % self.protocol, hex=message.hex())
        return b""


class SAS:
    """STX, the length of code and data, the code (two bytes above 255), the
    data, and the two's complement of their sum. The console answers every
    good packet with ACK (06) and a bad one with NAK (15)."""

    def __init__(self):
        self.buffer = b""

    @staticmethod
    def checksum(payload):
        return (-sum(payload)) & 0xFF

    def encode(self, ident, data):
        code = bytes([ident >> 8, ident & 0xFF]) if ident > 0xFF else bytes([ident])
        payload = code + data
        return bytes([0x02, len(payload)]) + payload + bytes([self.checksum(payload)])

    def receive(self, chunk):
        answers = bytearray()
        self.buffer += chunk
        while self.buffer:
            if self.buffer[0] != 0x02:
                b = self.buffer[0]
                if b in (0x06, 0x15):
                    record(event="ack" if b == 0x06 else "nak")
                self.buffer = self.buffer[1:]
                continue
            if len(self.buffer) < 2 or len(self.buffer) < self.buffer[1] + 3:
                break
            n = self.buffer[1]
            payload, check = self.buffer[2:2 + n], self.buffer[2 + n]
            if n == 0 or self.checksum(payload) != check:
                record(event="error", text="bad packet", hex=self.buffer[:n + 3].hex())
                answers.append(0x15)
                self.buffer = self.buffer[1:]
                continue
            self.buffer = self.buffer[n + 3:]
            if payload[0] & 0x80 and len(payload) > 1:
                ident, data = (payload[0] << 8) | payload[1], payload[2:]
            else:
                ident, data = payload[0], payload[1:]
            record(event="packet", id=ident, data=data.hex())
            answers.append(0x06)
        return bytes(answers)


FRAMINGS = {"sas": SAS, "dhd-tcp": DHDTCP, "dhd-firmware": DHDFirmware, "dhd-rm3200d": DHDRM3200D, "rm2200d": RM2200D,
            "lwrp": lambda: TextProtocol("lwrp"), "lwcp": lambda: TextProtocol("lwcp"),
            "wheatnet": lambda: TextProtocol("wheatnet"), "oxygen": lambda: TextProtocol("oxygen")}


class Console:
    def __init__(self, framing):
        self.framing_class = framing
        self.framing = framing()
        self.lock = threading.Lock()
        self.write = None

    def arrived(self, chunk):
        record(event="bytes", hex=chunk.hex())
        answers = self.framing.receive(chunk)
        if answers:
            self.send(answers)

    def send(self, data):
        with self.lock:
            if self.write:
                self.write(data)

    def command(self, line):
        parts = line.split()
        if not parts:
            return True
        if parts[0] == "send":
            self.send(bytes.fromhex("".join(parts[1:])))
        elif parts[0] == "packet":
            self.send(self.framing.encode(int(parts[1], 16), bytes.fromhex("".join(parts[2:]))))
        elif parts[0] == "frame":
            self.send(self.framing.encode_frame(bytes.fromhex("".join(parts[1:]))))
        elif parts[0] == "close":
            self.close()
        elif parts[0] == "quit":
            return False
        return True

    def close(self):
        pass


class TCPConsole(Console):
    def __init__(self, framing):
        super().__init__(framing)
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.connection = None
        sys.stdout.write("port %d\n" % self.server.getsockname()[1])
        sys.stdout.flush()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.server.accept()
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                self.connection = connection
                self.framing = self.framing_class()
                self.write = connection.sendall
            record(event="connected")
            try:
                while True:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    self.arrived(chunk)
            except OSError:
                pass
            with self.lock:
                self.write = None
                self.connection = None
            connection.close()
            record(event="disconnected")

    def close(self):
        with self.lock:
            if self.connection:
                self.connection.shutdown(socket.SHUT_RDWR)


class SerialConsole(Console):
    def __init__(self, framing, device):
        super().__init__(framing)
        self.fd = os.open(device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd, termios.TCSANOW)
        self.write = lambda data: os.write(self.fd, data)
        print("port 0", flush=True)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            select.select([self.fd], [], [])
            chunk = os.read(self.fd, 4096)
            if chunk:
                self.arrived(chunk)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--framing", required=True, choices=sorted(FRAMINGS))
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--tcp", action="store_true")
    where.add_argument("--serial")
    arguments = parser.parse_args()
    framing = FRAMINGS[arguments.framing]
    console = TCPConsole(framing) if arguments.tcp else SerialConsole(framing, arguments.serial)
    for line in sys.stdin:
        if not console.command(line.strip()):
            break


if __name__ == "__main__":
    main()
