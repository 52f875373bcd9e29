"""Keys and text typed into the window that has the focus, through the X server (XTEST)."""

import os
import subprocess


class Keyboard:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30)

    def focus(self, window):
        self._xdotool("windowfocus", "--sync", window)
        self._xdotool("mousemove", "--window", window, "20", "20")

    def keys(self, *names):
        """X key names, with + for chords: "Home", "ctrl+Left"."""
        self._xdotool("key", "--delay", "30", *names)

    def type(self, text):
        self._xdotool("type", "--delay", "20", text)
