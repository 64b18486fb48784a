#!/usr/bin/env python3
"""A fake Ember+ provider (a console publishing its tree) for the consumer tests.

Its BER, Glow and S101 code is written here from the published Ember+
standard, apart from the program's own, so a test finds where the two
disagree. It listens on 127.0.0.1, one connection at a time.

    FakeEmberProvider.py --tree FILE.json [--parameters N]

The tree file is a JSON list of elements, each
    {"path": [1, 2], "kind": "node" | "parameter" | "matrix",
     "identifier": ..., "description": ..., (parameters:) "type": 1..7,
     "value": ..., "access": 0..3, "enumeration": ..., "minimum": ...,
     "maximum": ..., (matrices:) "targets": N, "sources": N,
     "connections": {"target": [sources]}}
with parents listed before their children. --parameters N adds a node
"Bulk" (number 99) with N integer parameters below the root.

Commands, one per line on standard input:
    set JSON          {"path": "a/b", "value": ...}: a new value for the
                      parameter at that identifier path, announced
    keepalive         sends a keep-alive request
    dump              prints the tree as {"event": "tree", "elements": [...]}
    close             ends the connection; the next one is accepted
    quit

Standard output: "port N" once it listens, then one JSON record per line:
    connected, disconnected, getdir (path), set (path, value),
    keepalive-request, keepalive-response, error (text).
Directory replies use the nested form (elements inside their parents'
children), value announcements the qualified form.
"""

import argparse
import json
import select
import socket
import struct
import sys
import threading

BOF, EOF, CE = 0xFE, 0xFF, 0xFD
lock = threading.Lock()


def record(**fields):
    with lock:
        sys.stdout.write(json.dumps(fields) + "\n")
        sys.stdout.flush()


# ---------------------------------------------------------------- S101

def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc


def frame(message):
    crc = (~crc16(message)) & 0xFFFF
    body = bytes(message) + bytes([crc & 0xFF, crc >> 8])
    out = bytearray([BOF])
    for b in body:
        if b >= 0xF8:
            out += bytes([CE, b ^ 0x20])
        else:
            out.append(b)
    out.append(EOF)
    return bytes(out)


def ember_packets(payload):
    out = bytearray()
    chunks = [payload[i:i + 1000] for i in range(0, len(payload), 1000)] or [b""]
    for index, chunk in enumerate(chunks):
        flags = (0x80 if index == 0 else 0) | (0x40 if index == len(chunks) - 1 else 0)
        out += frame(bytes([0x00, 0x0E, 0x00, 0x01, flags, 0x01, 0x02, 0x1F, 0x02]) + chunk)
    return bytes(out)


class Unframer:
    def __init__(self):
        self.buf = None
        self.escape = False

    def feed(self, data):
        messages = []
        for b in data:
            if b == BOF:
                self.buf, self.escape = bytearray(), False
            elif self.buf is None:
                continue
            elif b == EOF:
                if len(self.buf) >= 3 and crc16(self.buf) == 0xF0B8:
                    messages.append(bytes(self.buf[:-2]))
                else:
                    record(event="error", text="bad frame " + self.buf.hex())
                self.buf = None
            elif b == CE:
                self.escape = True
            else:
                self.buf.append(b ^ 0x20 if self.escape else b)
                self.escape = False
        return messages


# ---------------------------------------------------------------- BER

def length(n):
    if n < 0x80:
        return bytes([n])
    digits = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(digits)]) + digits


def tlv(tag, content):
    return bytes([tag]) + length(len(content)) + content


def ctx(n, inner):
    return tlv(0xA0 | n, inner)


def app(n, content):
    return tlv(0x60 | n, content)


def ber_int(v):
    n = 1
    while not -(1 << (8 * n - 1)) <= v < (1 << (8 * n - 1)):
        n += 1
    return tlv(0x02, v.to_bytes(n, "big", signed=True))


def ber_real(v):
    if v == 0:
        return tlv(0x09, b"")
    bits = struct.unpack(">Q", struct.pack(">d", v))[0]
    sign = bits >> 63
    exponent = (bits >> 52) & 0x7FF
    mantissa = bits & ((1 << 52) - 1)
    if exponent == 0:
        exponent = 1
    else:
        mantissa |= 1 << 52
    exponent -= 1075
    while mantissa and mantissa & 1 == 0:
        mantissa >>= 1
        exponent += 1
    e = ber_int(exponent)[2:]
    m = mantissa.to_bytes((mantissa.bit_length() + 7) // 8, "big")
    return tlv(0x09, bytes([0x80 | (sign << 6) | (len(e) - 1)]) + e + m)


def ber_utf8(s):
    return tlv(0x0C, s.encode("utf-8"))


def ber_bool(v):
    return tlv(0x01, b"\xff" if v else b"\x00")


def ber_oid(path):
    out = bytearray()
    for n in path:
        digits = [n & 0x7F]
        n >>= 7
        while n:
            digits.insert(0, (n & 0x7F) | 0x80)
            n >>= 7
        out += bytes(digits)
    return tlv(0x0D, bytes(out))


def read_tlv(data, pos):
    tag = data[pos]
    pos += 1
    if tag & 0x1F == 0x1F:
        number = 0
        while True:
            b = data[pos]
            pos += 1
            number = (number << 7) | (b & 0x7F)
            if not b & 0x80:
                break
    else:
        number = tag & 0x1F
    n = data[pos]
    pos += 1
    if n == 0x80:
        start, p = pos, pos
        while data[p:p + 2] != b"\x00\x00":
            _, _, _, p = read_tlv(data, p)
        return (tag & 0xE0, number), data[start:p], start, p + 2
    if n & 0x80:
        count = n & 0x7F
        n = int.from_bytes(data[pos:pos + count], "big")
        pos += count
    return (tag & 0xE0, number), data[pos:pos + n], pos, pos + n


def children(data):
    pos, out = 0, []
    while pos < len(data):
        tag, content, _, pos = read_tlv(data, pos)
        out.append((tag, content))
    return out


def decode_value(tag, content):
    number = tag[1]
    if number == 2:
        return int.from_bytes(content, "big", signed=True)
    if number == 1:
        return content != b"\x00"
    if number == 12:
        return content.decode("utf-8")
    if number == 4:
        return content.hex()
    if number == 5:
        return None
    if number == 9:
        if not content:
            return 0.0
        first = content[0]
        elen = (first & 3) + 1
        e = int.from_bytes(content[1:1 + elen], "big", signed=True)
        m = int.from_bytes(content[1 + elen:], "big")
        v = m * 2.0 ** e
        return -v if first & 0x40 else v
    raise ValueError("value tag %r" % (tag,))


def decode_oid(content):
    out, n = [], 0
    for b in content:
        n = (n << 7) | (b & 0x7F)
        if not b & 0x80:
            out.append(n)
            n = 0
    return out


# ---------------------------------------------------------------- the tree

class Element:
    def __init__(self, entry):
        self.entry = entry
        self.path = list(entry["path"])
        self.kind = entry["kind"]
        self.children = []


class Tree:
    def __init__(self, entries):
        self.by_path = {(): Element({"path": [], "kind": "node", "identifier": ""})}
        for entry in entries:
            element = Element(entry)
            self.by_path[tuple(element.path)] = element
            self.by_path[tuple(element.path[:-1])].children.append(element)

    def id_path(self, element):
        names, path = [], []
        for n in element.path:
            path.append(n)
            names.append(self.by_path[tuple(path)].entry["identifier"])
        return "/".join(names)

    def find(self, id_path):
        for element in self.by_path.values():
            if element.path and self.id_path(element) == id_path:
                return element
        return None


def value_bytes(entry):
    t, v = entry.get("type", 0), entry.get("value")
    if v is None:
        return tlv(0x05, b"")
    if t in (1, 6):
        return ber_int(v)
    if t == 2:
        return ber_real(float(v))
    if t == 3:
        return ber_utf8(v)
    if t == 4:
        return ber_bool(v)
    if t == 7:
        return tlv(0x04, bytes.fromhex(v))
    return tlv(0x05, b"")


def contents(element, only_value=False):
    s = element.entry
    if element.kind == "parameter" and only_value:
        return ctx(1, tlv(0x31, ctx(2, value_bytes(s))))
    fields = ctx(0, ber_utf8(s["identifier"]))
    if s.get("description"):
        fields += ctx(1, ber_utf8(s["description"]))
    if element.kind == "node":
        fields += ctx(3, ber_bool(True))
    elif element.kind == "parameter":
        if "value" in s and s.get("type") != 5:
            fields += ctx(2, value_bytes(s))
        if "minimum" in s:
            fields += ctx(3, ber_int(s["minimum"]))
        if "maximum" in s:
            fields += ctx(4, ber_int(s["maximum"]))
        fields += ctx(5, ber_int(s.get("access", 3)))
        if "enumeration" in s:
            fields += ctx(7, ber_utf8(s["enumeration"]))
        fields += ctx(13, ber_int(s.get("type", 0)))
    else:
        fields += ctx(2, ber_int(0)) + ctx(3, ber_int(0))
        fields += ctx(4, ber_int(s["targets"])) + ctx(5, ber_int(s["sources"]))
    return ctx(1, tlv(0x31, fields))


def connections(element):
    items = b""
    for target, sources in sorted(element.entry.get("connections", {}).items(), key=lambda x: int(x[0])):
        items += ctx(0, app(16, ctx(0, ber_int(int(target))) + ctx(1, ber_oid(sources)) + ctx(2, ber_int(0))))
    return ctx(5, tlv(0x30, items)) if items else b""


TAGS = {"node": 3, "parameter": 1, "matrix": 13}
QUALIFIED = {"node": 10, "parameter": 9, "matrix": 17}


def plain(element, inner):
    """The element with its number and contents."""
    return app(TAGS[element.kind], ctx(0, ber_int(element.path[-1])) + inner)


def nested(tree, element, body):
    """body (the element) wrapped in its parents, without their contents."""
    path = element.path[:-1]
    while path:
        parent = tree.by_path[tuple(path)]
        body = app(TAGS[parent.kind], ctx(0, ber_int(path[-1])) + ctx(2, app(4, ctx(0, body))))
        path = path[:-1]
    return body


def root(elements):
    return app(0, app(11, b"".join(ctx(0, e) for e in elements)))


def child_body(child):
    inner = contents(child)
    if child.kind == "matrix":
        inner += connections(child)
    return plain(child, inner)


def directory_reply(tree, element):
    bodies = [child_body(c) for c in element.children]
    if not element.path:
        return root(bodies)
    items = b"".join(ctx(0, b) for b in bodies)
    body = app(TAGS[element.kind], ctx(0, ber_int(element.path[-1])) + ctx(2, app(4, items)))
    return root([nested(tree, element, body)])


def qualified_value(element):
    return root([app(QUALIFIED[element.kind], ctx(0, ber_oid(element.path)) + contents(element, True))])


def dump(tree):
    out = []
    for element in tree.by_path.values():
        if not element.path:
            continue
        s = element.entry
        entry = {"path": element.path, "kind": element.kind, "identifierPath": tree.id_path(element),
                 "description": s.get("description", "")}
        if element.kind == "parameter":
            entry["type"] = s.get("type", 0)
            entry["value"] = value_text(s)
        if element.kind == "matrix":
            entry["connections"] = {str(k): v for k, v in s.get("connections", {}).items()}
        out.append(entry)
    return out


def value_text(s):
    t, v = s.get("type", 0), s.get("value")
    if v is None:
        return ""
    if t == 1:
        return str(v)
    if t == 2:
        return "%.15g" % float(v)
    if t == 3:
        return v
    if t == 4:
        return "true" if v else "false"
    if t == 6:
        return "<Enum %d>" % v
    if t == 7:
        return "<Octets" + "".join(" %02X" % b for b in bytes.fromhex(v)) + ">"
    return ""


# ---------------------------------------------------------------- the link

class Provider:
    def __init__(self, tree):
        self.tree = tree
        self.conn = None
        self.send_lock = threading.Lock()

    def send(self, data):
        with self.send_lock:
            if self.conn is not None:
                try:
                    self.conn.sendall(data)
                except OSError:
                    pass

    def handle_message(self, message):
        if len(message) >= 3 and message[1] == 0x0E and message[2] == 0x01:
            record(event="keepalive-request")
            self.send(frame(bytes([message[0], 0x0E, 0x02, 0x01])))
            return None
        if len(message) >= 3 and message[1] == 0x0E and message[2] == 0x02:
            record(event="keepalive-response")
            return None
        if len(message) < 9 or message[2] != 0x00:
            return None
        return message[9:]

    def handle_package(self, payload):
        try:
            for tag, content in children(payload):
                for tag2, collection in children(content):
                    for _, item in children(collection):
                        for element_tag, element in children(item):
                            self.handle_element(element_tag, element, [])
        except Exception as e:  # noqa: BLE001 - reported to the test
            record(event="error", text="bad package: %s %s" % (e, payload.hex()))

    def handle_element(self, tag, data, parent):
        number = tag[1]
        fields = dict((t[1], c) for t, c in children(data))
        if number == 2:
            command = decode_value(*children(fields[0])[0])
            if command == 32:
                record(event="getdir", path=parent)
                element = self.tree.by_path.get(tuple(parent))
                if element is not None:
                    self.send(ember_packets(directory_reply(self.tree, element)))
            return
        if number in (10, 9, 17):
            path = decode_oid(children(fields[0])[0][1])
        else:
            path = parent + [decode_value(*children(fields[0])[0])]
        if 1 in fields and number in (1, 9):
            for t, c in children(children(fields[1])[0][1]):
                if t[1] == 2:
                    element = self.tree.by_path.get(tuple(path))
                    vt, vc = children(c)[0]
                    value = decode_value(vt, vc)
                    record(event="set", path=path, value=value)
                    if element is not None:
                        element.entry["value"] = value
                        self.send(ember_packets(qualified_value(element)))
        if 2 in fields:
            for _, item in children(children(fields[2])[0][1]):
                for child_tag, child in children(item):
                    self.handle_element(child_tag, child, path)

    def serve(self, conn):
        self.conn = conn
        record(event="connected")
        unframer = Unframer()
        package = bytearray()
        while True:
            try:
                data = conn.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            for message in unframer.feed(data):
                payload = self.handle_message(message)
                if payload is None:
                    continue
                flags = message[4]
                if flags & 0x80:
                    package = bytearray()
                package += payload
                if flags & 0x40:
                    self.handle_package(bytes(package))
        with self.send_lock:
            self.conn = None
        conn.close()
        record(event="disconnected")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tree", required=True)
    parser.add_argument("--parameters", type=int, default=0)
    args = parser.parse_args()
    with open(args.tree, encoding="utf-8") as f:
        entries = json.load(f)
    if args.parameters:
        entries.append({"path": [99], "kind": "node", "identifier": "Bulk"})
        entries += [{"path": [99, i], "kind": "parameter", "identifier": "p%d" % i, "type": 1, "value": i}
                  for i in range(args.parameters)]
    provider = Provider(Tree(entries))

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    sys.stdout.write("port %d\n" % server.getsockname()[1])
    sys.stdout.flush()

    def accept_loop():
        while True:
            conn, _ = server.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            provider.serve(conn)

    threading.Thread(target=accept_loop, daemon=True).start()
    for line in sys.stdin:
        parts = line.strip().split(" ", 2)
        if not parts or not parts[0]:
            continue
        if parts[0] == "quit":
            break
        if parts[0] == "keepalive":
            provider.send(frame(bytes([0x00, 0x0E, 0x01, 0x01])))
        elif parts[0] == "close":
            with provider.send_lock:
                if provider.conn is not None:
                    provider.conn.shutdown(socket.SHUT_RDWR)
        elif parts[0] == "dump":
            record(event="tree", elements=dump(provider.tree))
        elif parts[0] == "set":
            change = json.loads(line.strip()[4:])
            element = provider.tree.find(change["path"])
            if element is None:
                record(event="error", text="no such parameter " + change["path"])
                continue
            element.entry["value"] = change["value"]
            provider.send(ember_packets(qualified_value(element)))


if __name__ == "__main__":
    main()
