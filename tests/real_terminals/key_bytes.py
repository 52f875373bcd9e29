#!/usr/bin/python3
"""Prints what each terminal emulator sends for the keys of the line editor's table and the
console keys (pause, break, printer copy), plain and with the kitty keyboard protocol asked for.
A survey for the README's table of terminals, not a check.
Usage: key_bytes.py [TERMINAL...]"""

import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from key_recorder import KeyRecorder  # noqa: E402
from terminals import TERMINALS  # noqa: E402
from xkeys import Keyboard  # noqa: E402
from xserver import Weston, Xvfb  # noqa: E402

KEYS = ["Return", "BackSpace", "Delete", "Tab", "Insert", "Left", "Right", "Home", "End",
        "ctrl+Left", "ctrl+Right", "ctrl+End", "Escape", "Up", "Down", "ctrl+Home", "ctrl+Next",
        "Prior", "Next", "ctrl+Prior", "shift+Tab", "ctrl+2", "alt+a", "alt+1", "alt+equal",
        "F1", "F10", "F11", "F12", "shift+F2", "ctrl+F3", "alt+F4", "shift+F11", "ctrl+F12",
        "ctrl+c", "ctrl+Print", "ctrl+KP_Multiply", "ctrl+Num_Lock", "Num_Lock", "Pause",
        "ctrl+Pause", "ctrl+alt+Pause", "ctrl+Scroll_Lock", "shift", "ctrl"]


def shown(data):
    return "".join(chr(b) if 0x21 <= b < 0x7F else {0x1B: "ESC ", 0x20: "SP "}.get(b, f"<{b:02x}>")
                   for b in data) or "(nothing)"


def survey(terminal, display, keyboard, weston, protocol):
    recorder = KeyRecorder(terminal, display, keyboard, weston, protocol)
    rows = []
    try:
        recorder.start()
        for key in KEYS:
            if key in terminal.taken:
                continue
            data = recorder.bytes_of(key)
            rows.append((key, "(no marker after it)" if data is None else shown(data)))
    finally:
        recorder.close()
    return rows


def main():
    only = sys.argv[1:]
    xvfb = Xvfb().start()
    weston = None
    keyboard = Keyboard(xvfb.name)
    try:
        for terminal in [t for t in TERMINALS if not only or t.name in only]:
            if not terminal.installed():
                print(f"{terminal.name}: not installed")
                continue
            if terminal.wayland and weston is None:
                weston = Weston(xvfb.name).start()
            for protocol in (False, True):
                print(f"== {terminal.name}{' (kitty protocol asked for)' if protocol else ''}")
                for key, data in survey(terminal, xvfb.name, keyboard, weston, protocol):
                    print(f"  {key:18} {data}", flush=True)
    finally:
        if weston:
            weston.stop()
        xvfb.stop()


if __name__ == "__main__":
    main()
