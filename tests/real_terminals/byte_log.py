"""Reads the byte log that strace writes of a program's terminal reads and writes."""

import re

_CALL = re.compile(r'^(read|write)\((\d+), "((?:\\x[0-9a-f]{2})*)"(?:\.\.\.)?, \d+\) +=  *(\d+)')


def _unescape(text):
    return bytes.fromhex(text.replace("\\x", ""))


class ByteLog:
    """The calls of one run's log: what the program read from and wrote to its terminal."""

    def __init__(self, path):
        self.path = path

    def calls(self):
        """(kind, bytes) for every complete read and write line written so far."""
        try:
            with open(self.path, "r", encoding="ascii", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        result = []
        for line in text.split("\n")[:-1]:  # the last piece may be a line still being written
            match = _CALL.match(line)
            if match and int(match.group(4)) > 0:
                result.append((match.group(1), _unescape(match.group(3))))
        return result

    def written(self):
        return b"".join(data for kind, data in self.calls() if kind == "write")

    def read(self):
        return b"".join(data for kind, data in self.calls() if kind == "read")

    def reads(self):
        return [data for kind, data in self.calls() if kind == "read"]
