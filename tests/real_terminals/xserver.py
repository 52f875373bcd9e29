"""The X server (Xvfb) and the Wayland compositor (weston on X) that the terminals run on."""

import os
import shutil
import subprocess
import tempfile

from waiting import wait_until


def _display_free(number):
    return not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(
        f"/tmp/.X11-unix/X{number}")


class Xvfb:
    """A virtual X display, on the first free number of the range given."""

    def __init__(self, numbers):
        self.numbers = numbers
        self.process = None
        self.name = None

    def start(self):
        number = next((n for n in self.numbers if _display_free(n)), None)
        if number is None:
            raise RuntimeError(f"no free X display among {list(self.numbers)}")
        self.name = f":{number}"
        self.process = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(self._answers, f"X display {self.name} answers", 15)
        return self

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
