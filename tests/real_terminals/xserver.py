"""The X server (Xvfb) and the Wayland compositor (weston on X) that the terminals run on."""

import os
import select
import shutil
import subprocess
import tempfile
import time

from waiting import wait_until


class Xvfb:
    """A virtual X display, on a number that the server itself finds free (-displayfd): a lock
    file in /tmp alone would not show a display of another mount namespace, whose socket in the
    abstract namespace the server cannot take."""

    def __init__(self):
        self.process = None
        self.name = None

    def start(self):
        chosen, told = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(told), "-screen", "0", "1280x1024x24", "-nolisten",
                 "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(told,))
            os.close(told)
            told = None
            number = self._number_told(chosen)
        finally:
            if told is not None:
                os.close(told)
            os.close(chosen)
        self.name = f":{number}"
        wait_until(self._answers, f"X display {self.name} answers", 15)
        return self

    def _number_told(self, chosen):
        """The display number the server writes once it listens, within 15 seconds."""
        text = b""
        deadline = time.monotonic() + 15
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([chosen], [], [], left)[0]:
                raise RuntimeError("Xvfb told no display number within 15 s")
            part = os.read(chosen, 16)
            if not part:
                status = self.process.wait()
                raise RuntimeError(f"Xvfb ended with status {status} before it listened")
            text += part
        return int(text)

    def _answers(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"Xvfb {self.name} ended with status {self.process.returncode}")
        return subprocess.run(["xdpyinfo", "-display", self.name], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def stop(self):
        _end(self.process)


class Weston:
    """weston with its X11 back end: one X window that holds the Wayland clients, full screen."""

    def __init__(self, display):
        self.display = display
        self.process = None
        self.runtime_dir = None
        self.socket = None
        self.window = None
        self.log = None

    def start(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="renfold-rt-wayland-")
        self.socket = "renfold-rt" + self.display.replace(":", "-")
        env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("WAYLAND_DISPLAY", None)
        self.log = open(os.path.join(self.runtime_dir, "weston.log"), "w")
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--shell=kiosk-shell.so",
             "--width=800", "--height=600", "--idle-time=0", f"--socket={self.socket}"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(self._listening, "weston's Wayland socket", 15)
        self.window = wait_until(self._x_window, "weston's X window", 15)
        return self

    def _listening(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"weston ended with status {self.process.returncode}: "
                               + open(self.log.name).read()[-600:])
        return os.path.exists(os.path.join(self.runtime_dir, self.socket))

    def _x_window(self):
        found = subprocess.run(["xdotool", "search", "--class", "weston"], capture_output=True,
                               text=True, env=dict(os.environ, DISPLAY=self.display))
        return found.stdout.split()[0] if found.stdout.split() else None

    def client_env(self):
        return {"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime_dir}

    def stop(self):
        _end(self.process)
        if self.log:
            self.log.close()
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)


def _end(process):
    """Ends a process this harness started, by its pid."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
