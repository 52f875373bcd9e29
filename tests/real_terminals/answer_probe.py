#!/usr/bin/python3
"""Run inside a terminal: asks what the program's start asks (the cursor position, the keyboard
flags, the cursor colour, the primary device attributes), in one write, and writes each answer
that came within a second, with the time it took, to OUT_FILE.
Usage: answer_probe.py OUT_FILE"""

import os
import re
import select
import sys
import termios
import time
import tty

QUERIES = b"\x1b[6n\x1b[?u\x1b]12;?\x1b\\\x1b[c"
ANSWERS = [("position", rb"\x1b\[\d+;\d+R"), ("keyboard flags", rb"\x1b\[\?\d*u"),
           ("cursor colour", rb"\x1b\]12;[^\x07\x1b]*(\x07|\x1b\\)"),
           ("attributes", rb"\x1b\[\?[\d;]*c")]


def main():
    fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    got = []
    try:
        start = time.monotonic()
        os.write(fd, QUERIES)
        while time.monotonic() - start < 1.0:
            if select.select([fd], [], [], 0.05)[0]:
                got.append((time.monotonic() - start, os.read(fd, 256)))
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
    data = b"".join(chunk for _, chunk in got)
    lines = []
    for name, pattern in ANSWERS:
        match = re.search(pattern, data)
        if not match:
            lines.append(f"{name}: no answer")
            continue
        end, seen = match.end(), 0
        for at, chunk in got:
            seen += len(chunk)
            if seen >= end:
                lines.append(f"{name}: {match.group().decode('latin-1')!r} after {at * 1000:.1f} ms")
                break
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
