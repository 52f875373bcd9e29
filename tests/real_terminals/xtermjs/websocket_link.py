"""The server's side of one websocket (RFC 6455), enough for a page on the same machine: the
opening answer, whole messages read (fragments joined, pings answered), messages and the close
written. Writes come from two threads (the program's output and the answers to the page), so
each frame is written under one lock."""

import base64
import hashlib
import struct
import threading

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
TEXT, BINARY, CLOSE, PING, PONG, CONTINUATION = 0x1, 0x2, 0x8, 0x9, 0xA, 0x0
MAX_MESSAGE = 1 << 20  # the page sends keys and sizes: anything larger is not the page


class LinkClosed(Exception):
    pass


def accept_key(client_key):
    digest = hashlib.sha1(client_key.strip().encode("ascii") + GUID).digest()
    return base64.b64encode(digest).decode("ascii")


class WebSocketLink:
    def __init__(self, reader, writer):
        self._reader = reader
        self._writer = writer
        self._lock = threading.Lock()
        self.closed = False

    def _read_exactly(self, count):
        data = self._reader.read(count)
        if data is None or len(data) != count:
            raise LinkClosed("the page went away")
        return data

    def _read_frame(self):
        first, second = self._read_exactly(2)
        length = second & 0x7F
        if length == 126:
            length = struct.unpack(">H", self._read_exactly(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", self._read_exactly(8))[0]
        if not second & 0x80:
            raise LinkClosed("an unmasked frame from the page")
        if length > MAX_MESSAGE:
            raise LinkClosed(f"a frame of {length} bytes from the page")
        mask = self._read_exactly(4)
        payload = bytearray(self._read_exactly(length))
        for index in range(length):
            payload[index] ^= mask[index % 4]
        return bool(first & 0x80), first & 0x0F, bytes(payload)

    def receive(self):
        """The next whole message as (TEXT or BINARY, bytes); raises LinkClosed at the end."""
        kind, parts = None, []
        while True:
            final, opcode, payload = self._read_frame()
            if opcode == PING:
                self._send(PONG, payload)
                continue
            if opcode == PONG:
                continue
            if opcode == CLOSE:
                self.close()
                raise LinkClosed("the page closed the link")
            if opcode != CONTINUATION:
                kind, parts = opcode, []
            parts.append(payload)
            if sum(len(part) for part in parts) > MAX_MESSAGE:
                raise LinkClosed("a message too large from the page")
            if final and kind is not None:
                return kind, b"".join(parts)

    def _send(self, opcode, payload):
        header = bytes([0x80 | opcode])
        if len(payload) < 126:
            header += bytes([len(payload)])
        elif len(payload) < 1 << 16:
            header += bytes([126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([127]) + struct.pack(">Q", len(payload))
        with self._lock:
            if self.closed and opcode != CLOSE:
                raise LinkClosed("the link is closed")
            self._writer.write(header + payload)
            self._writer.flush()

    def send_binary(self, data):
        self._send(BINARY, data)

    def send_text(self, text):
        self._send(TEXT, text.encode("utf-8"))

    def close(self):
        if self.closed:
            return
        self.closed = True
        try:
            self._send(CLOSE, struct.pack(">H", 1000))
        except OSError:
            pass
