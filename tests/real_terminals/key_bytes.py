#!/usr/bin/python3
"""Prints what each terminal emulator sends for the keys of the line editor's table and the
console keys (pause, break, printer copy), plain and with the kitty keyboard protocol asked for.
A survey for the README's table of terminals, not a check.
Usage: key_bytes.py [TERMINAL...]"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from terminals import TERMINALS  # noqa: E402
from waiting import CheckFailed, wait_until  # noqa: E402
from xkeys import Keyboard  # noqa: E402
from xserver import Weston, Xvfb  # noqa: E402

RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "record_keys.sh")
KEYS = ["Return", "BackSpace", "Delete", "Tab", "Insert", "Left", "Right", "Home", "End",
        "ctrl+Left", "ctrl+Right", "ctrl+End", "Escape", "Up", "Down", "ctrl+Home", "ctrl+Next",
        "Prior", "Next", "ctrl+Prior", "shift+Tab", "ctrl+2", "alt+a", "alt+1", "alt+equal",
        "F1", "F10", "F11", "F12", "shift+F2", "ctrl+F3", "alt+F4", "shift+F11", "ctrl+F12",
        "ctrl+c", "ctrl+Print", "ctrl+KP_Multiply", "ctrl+Num_Lock", "Num_Lock", "Pause",
        "ctrl+Pause", "ctrl+alt+Pause", "ctrl+Scroll_Lock", "shift", "ctrl"]
MARKER = "z"


def shown(data):
    return "".join(chr(b) if 0x21 <= b < 0x7F else {0x1B: "ESC ", 0x20: "SP "}.get(b, f"<{b:02x}>")
                   for b in data) or "(nothing)"


def recorded(work):
    try:
        with open(os.path.join(work, "keys"), "rb") as keys:
            return keys.read()
    except FileNotFoundError:
        return b""


MARKER_RELEASE = re.compile(rb"\x1b\[122;\d+:3u")


def marker_seen(data, start, protocol):
    rest = data[start:]
    # A terminal without the protocol sends the plain letter either way.
    return rest.endswith(MARKER.encode()) or (protocol and MARKER_RELEASE.search(rest))


def survey(terminal, display, keyboard, weston, protocol):
    work = tempfile.mkdtemp(prefix=f"renfold-keys-{terminal.name}-")
    title = f"renfold-keys-{os.getpid()}"
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8", **terminal.env)
    env.pop("WAYLAND_DISPLAY", None)
    if terminal.wayland:
        env.update(weston.client_env())
    argv = terminal.argv(title, RECORDER, os.path.join(work, "sock")) + [
        work, "protocol" if protocol else "plain"]
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    rows = []
    try:
        if terminal.wayland:
            window = weston.window
        else:
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                     f"^{title}$"], capture_output=True, text=True, timeout=20,
                                    env=env).stdout.split()[0]
        wait_until(lambda: os.path.exists(os.path.join(work, "ready")), "the recorder", 20)
        keyboard.focus(window)
        # The first key after the focus moves may be lost (weston): the marker goes first.
        for _ in range(5):
            keyboard.type(MARKER)
            try:
                wait_until(lambda: marker_seen(recorded(work), 0, protocol), "the first marker", 2)
                break
            except CheckFailed:
                continue
        for key in KEYS:
            if key.startswith("shift+F1") or key in terminal.taken:
                continue
            start = len(recorded(work))
            keyboard.keys(key)
            keyboard.type(MARKER)
            try:
                wait_until(lambda: marker_seen(recorded(work), start, protocol),
                           "the marker", 5)
                data = recorded(work)[start:]
                end = data.find(b"\x1b[122") if MARKER_RELEASE.search(data) else len(data) - 1
                rows.append((key, shown(data[:end])))
            except CheckFailed:
                rows.append((key, "?? " + shown(recorded(work)[start:])))
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(work, ignore_errors=True)
    return rows


def main():
    only = sys.argv[1:]
    xvfb = Xvfb(range(71, 80)).start()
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
