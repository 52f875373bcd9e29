"""A terminal window that records the bytes its keys send, raw: for the survey of keys, and to
make sure typed keys reach a compositor's clients before the first program runs."""

import os
import re
import shutil
import subprocess
import tempfile

from waiting import CheckFailed, wait_until

RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "record_keys.sh")
MARKER = "z"
MARKER_RELEASE = re.compile(rb"\x1b\[122;\d+:3u")


class KeyRecorder:
    def __init__(self, terminal, display, keyboard, weston, protocol):
        self.terminal = terminal
        self.display = display
        self.keyboard = keyboard
        self.weston = weston
        self.protocol = protocol
        self.work = tempfile.mkdtemp(prefix=f"renfold-keys-{terminal.name}-")
        self.process = None

    def start(self):
        title = f"renfold-keys-{os.getpid()}"
        env = dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   **self.terminal.env)
        env.pop("WAYLAND_DISPLAY", None)
        if self.terminal.wayland:
            env.update(self.weston.client_env())
        argv = self.terminal.argv(title, RECORDER, os.path.join(self.work, "sock")) + [
            self.work, "protocol" if self.protocol else "plain"]
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        if self.terminal.wayland:
            window = self.weston.window
        else:
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                     f"^{title}$"], capture_output=True, text=True, timeout=20,
                                    env=env).stdout.split()[0]
        wait_until(lambda: os.path.exists(os.path.join(self.work, "ready")), "the recorder", 20)
        self.keyboard.focus(window)
        # The first keys after a compositor's window takes the focus can be lost: the marker
        # is typed until it arrives.
        for _ in range(10):
            self.keyboard.type(MARKER)
            try:
                wait_until(lambda: self._marker_seen(0), "the first marker", 1)
                return self
            except CheckFailed:
                continue
        raise CheckFailed(f"typed keys never reach {self.terminal.name}")

    def recorded(self):
        try:
            with open(os.path.join(self.work, "keys"), "rb") as keys:
                return keys.read()
        except FileNotFoundError:
            return b""

    def _marker_seen(self, start):
        rest = self.recorded()[start:]
        # A terminal without the protocol sends the plain letter either way.
        return rest.endswith(MARKER.encode()) or (self.protocol and MARKER_RELEASE.search(rest))

    def bytes_of(self, key):
        """What the terminal sends for the X key name, or None when the marker after it never
        came."""
        start = len(self.recorded())
        self.keyboard.keys(key)
        self.keyboard.type(MARKER)
        try:
            wait_until(lambda: self._marker_seen(start), "the marker", 5)
        except CheckFailed:
            return None
        data = self.recorded()[start:]
        end = data.find(b"\x1b[122") if MARKER_RELEASE.search(data) else len(data) - 1
        return data[:end]

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        shutil.rmtree(self.work, ignore_errors=True)
