"""One run of a program in a terminal emulator: its directory tree, the terminal window, the
screen as the program drew it, and its end."""

import os
import shutil
import subprocess
import tempfile

from byte_log import ByteLog
from screen_model import ScreenModel
from waiting import CheckFailed, StartFailed, wait_until

RUN_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_script.sh")


class ProgramRun:
    def __init__(self, terminal, program, display, keyboard, weston=None):
        self.terminal = terminal
        self.program = program
        self.display = display
        self.keyboard = keyboard
        self.weston = weston
        self.work = tempfile.mkdtemp(prefix=f"renfold-rt-{terminal.name}-")
        self.log = ByteLog(os.path.join(self.work, "bytes"))
        self.socket = os.path.join(self.work, "kitty.sock")
        self.process = None
        self.window = None
        self._make_tree()

    def _make_tree(self):
        os.makedirs(os.path.join(self.work, "tree", "games", "cards"))
        os.makedirs(os.path.join(self.work, "bin"))
        lp = os.path.join(self.work, "bin", "lp")
        with open(lp, "w") as script:  # the print spooler: keeps what it is sent
            script.write(f'#!/bin/sh\nexec cat >>"{self.work}/printed"\n')
        os.chmod(lp, 0o755)

    # Start and end.

    def start(self):
        title = f"renfold-rt-{os.getpid()}-{os.path.basename(self.work)}"
        env = dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   **self.terminal.env)
        for name in ("WAYLAND_DISPLAY", "COLORTERM", "TMUX", "KITTY_WINDOW_ID"):
            env.pop(name, None)
        if self.terminal.wayland:
            env.update(self.weston.client_env())
        argv = self.terminal.argv(title, RUN_SCRIPT, self.socket) + [self.work, self.program]
        self.output = open(os.path.join(self.work, "terminal.log"), "w")
        self.process = subprocess.Popen(argv, env=env, stdout=self.output,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            self.window = (self.weston.window if self.terminal.wayland else
                           self._find_window(title))
            wait_until(lambda: self.alive() and os.path.exists(self.path("size")),
                       "the terminal to run the script", 20)
        except CheckFailed as failure:
            raise StartFailed(str(failure)) from None
        if self.terminal.size:
            wait_until(lambda: self._size() == self.terminal.size,
                       f"the terminal to be {self.terminal.size} rows and columns", 10)
        self.keyboard.focus(self.window)
        if self.terminal.reads_text:
            wait_until(self._text_or_none, "kitty's remote control", 20)
        open(self.path("go"), "w").close()
        return self

    def _find_window(self, title):
        def found():
            self.alive()
            search = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                    capture_output=True, text=True, timeout=20,
                                    env=dict(os.environ, DISPLAY=self.display))
            return search.stdout.split()[0] if search.stdout.split() else None
        return wait_until(found, f"a window of {self.terminal.name}", 20)

    def alive(self):
        if self.process.poll() is not None:
            raise CheckFailed(f"{self.terminal.name} ended with status "
                              f"{self.process.returncode}: {self.terminal_log()}")
        return True

    def terminal_log(self):
        self.output.flush()
        with open(self.output.name, errors="replace") as log:
            return log.read()[-800:]

    def path(self, name):
        return os.path.join(self.work, name)

    def finished(self):
        return os.path.exists(self.path("status"))

    def exit_status(self, timeout=15):
        """Waits for the program to end and returns its exit status."""
        wait_until(lambda: os.path.exists(self.path("status")), "the program to end", timeout)
        with open(self.path("status")) as status:
            return int(status.read())

    def close(self):
        if self.process is not None and self.process.poll() is None:
            try:
                self.process.wait(timeout=5)  # the terminal closes once the script is done
            except subprocess.TimeoutExpired:
                self.process.terminate()
                try:
                    self.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        if self.process is not None:
            self.output.close()
        if not os.environ.get("RENFOLD_RT_KEEP"):
            shutil.rmtree(self.work, ignore_errors=True)

    # Typing.

    def type(self, text):
        """Types text one character at a time, each once the program has read the one before:
        a terminal that takes X events in batches could otherwise apply the Shift of the next
        character to this one."""
        for character in text:
            before = len(self.log.read())
            self.keyboard.type(character)
            wait_until(lambda: len(self.log.read()) > before, f"the program to read {character!r}",
                       10)

    # The screen.

    def _size(self):
        with open(self.path("size")) as size:
            return tuple(int(n) for n in size.read().split())

    def screen(self):
        rows, columns = self._size()
        return ScreenModel(columns, rows, self.log.written())

    def wait_screen(self, condition, what, timeout=10):
        """Waits until condition(screen model) holds; the failure shows the screen."""
        try:
            return wait_until(lambda: condition(self.screen()), what, timeout)
        except CheckFailed as failure:
            raise CheckFailed(f"{failure}; the screen:\n{self.screen().dump()}") from None

    def text(self):
        """The terminal's own screen text (kitty), rows without trailing blanks."""
        found = self._text_or_none()
        if found is None:
            raise CheckFailed("kitty's get-text answered nothing")
        return found

    def _text_or_none(self):
        try:
            answer = subprocess.run(["kitty", "@", "--to", f"unix:{self.socket}", "get-text"],
                                    capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            return None
        if answer.returncode != 0:
            return None
        return [row.rstrip() for row in answer.stdout.split("\n")]

    # The directory tree.

    def entries(self, folder="games"):
        return sorted(os.listdir(os.path.join(self.work, "tree", folder)))

    def printed(self):
        try:
            with open(self.path("printed"), "rb") as printed:
                return printed.read()
        except FileNotFoundError:
            return b""
