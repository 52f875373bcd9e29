"""One run of a program in xterm.js: its directory tree, its pty server (started and ended by
its pid), the page in the browser, the screen read from xterm.js's buffer, and its end. It
answers what the checks of the other terminals ask of a run (type, keys, screen, exit status,
entries, the bytes written and read), so that the same rounds run here."""

import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from browser_keys import BrowserKeyboard
from devtools import DevToolsError
from waiting import CheckFailed, StartFailed, wait_until
from xterm_screen import XtermScreen

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "pty_server.py")
START_TIMEOUT = 20
END_TIMEOUT = 10
# What VS Code's terminal gives the programs it starts (on Linux, its integrated terminal).
VSCODE_ENV = {"TERM": "xterm-256color", "COLORTERM": "truecolor", "TERM_PROGRAM": "vscode",
              "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
DROPPED_ENV = ("TMUX", "STY", "KITTY_WINDOW_ID", "WAYLAND_DISPLAY", "DISPLAY", "TERMINFO",
               "TERMINFO_DIRS")


class XtermTerminal:
    """The terminal as the shared checks see it (see terminals.Terminal). The browser keeps some
    keys for itself: they never reach the page (Ctrl-T opens a tab, Ctrl-PgUp and Ctrl-PgDn
    switch tabs)."""
    name = "xterm.js"
    reads_text = True  # xterm.js's buffer is the terminal's own screen
    taken = ("Ctrl-T", "Ctrl-PgUp", "Ctrl-PgDn")


class FileLog:
    """The bytes the program wrote (the server's output file) and those it was sent."""

    def __init__(self, work):
        self.work = work

    def _bytes(self, name):
        try:
            with open(os.path.join(self.work, name), "rb") as log:
                return log.read()
        except FileNotFoundError:
            return b""

    def written(self):
        return self._bytes("output")

    def read(self):
        return self._bytes("input")


class XtermRun:
    def __init__(self, browser, xterm, program, columns=80, rows=25, shell_lines=(), delay=0.0):
        self.browser = browser
        self.xterm = xterm
        self.program = program
        self.size = (columns, rows)
        self.terminal = XtermTerminal()
        self.keyboard = BrowserKeyboard(browser)
        self.work = tempfile.mkdtemp(prefix="renfold-rt-xtermjs-")
        self.log = FileLog(self.work)
        self.server = None
        self.delay = delay
        self._make_tree()
        if shell_lines:
            self.program = self._start_script(shell_lines, program)

    def _make_tree(self):
        os.makedirs(os.path.join(self.work, "tree", "games", "cards"))
        os.makedirs(os.path.join(self.work, "bin"))
        lp = os.path.join(self.work, "bin", "lp")
        with open(lp, "w") as script:  # the print spooler: keeps what it is sent
            script.write(f'#!/bin/sh\nexec cat >>"{self.work}/printed"\n')
        os.chmod(lp, 0o755)

    def _start_script(self, lines, program):
        """A start under the shell's own rows, as typed at a shell prompt in mid-screen."""
        script = self.path("start.sh")
        with open(script, "w") as start:
            start.write("#!/bin/sh\n" + "".join(f"printf '%s\\n' {shlex.quote(line)}\n"
                                                for line in lines) +
                        f"exec {shlex.quote(program)}\n")
        os.chmod(script, 0o755)
        return script

    # Start and end.

    def start(self):
        env = {k: v for k, v in os.environ.items() if k not in DROPPED_ENV}
        env.update(VSCODE_ENV)
        with open(self.path("server.out"), "wb") as errors:
            self.server = subprocess.Popen(
                [sys.executable, SERVER, self.work, self.xterm, self.program, str(self.delay)],
                env=env,
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        port, token = self._server_address()
        columns, rows = self.size
        self.browser.navigate(f"http://127.0.0.1:{port}/{token}/?cols={columns}&rows={rows}")
        try:
            wait_until(self._page_linked, "the page's link to the server", START_TIMEOUT)
        except CheckFailed as failure:
            raise CheckFailed(f"{failure}: {self.problems()}") from None
        return self

    def _page_linked(self):
        try:
            return self.browser.evaluate("Boolean(window.renfold && renfold.state.open)")
        except DevToolsError:
            return False  # the page is still being replaced: its script context comes later

    def _server_address(self):
        """Reads the server's 'port N token T' line, within the start's bound."""
        deadline = time.monotonic() + START_TIMEOUT
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready = select.select([self.server.stdout], [], [], max(left, 0))[0]
            if not ready:
                raise StartFailed(f"the pty server did not start: {self.problems()}")
            chunk = os.read(self.server.stdout.fileno(), 200)
            if not chunk:
                raise StartFailed(f"the pty server ended: {self.problems()}")
            line += chunk
        words = line.split()
        return int(words[1]), words[3].decode("ascii")

    def problems(self):
        """What the server and the page reported, for a failure's message."""
        try:
            with open(self.path("server.out"), errors="replace") as errors:
                server = errors.read()[-600:]
        except OSError:
            server = ""
        return "; ".join(filter(None, [server.strip()] + self.browser.devtools.page_errors()))

    def path(self, name):
        return os.path.join(self.work, name)

    def finished(self):
        return os.path.exists(self.path("status"))

    def exit_status(self, timeout=15):
        """Waits for the program to end and returns its exit status."""
        wait_until(self.finished, "the program to end", timeout)
        with open(self.path("status")) as status:
            return int(status.read())

    def close(self):
        """Leaves the page, which closes its link (a program still running is hung up), and
        ends the server by its pid if it does not end by itself."""
        try:
            self.browser.navigate("about:blank")
        except (CheckFailed, OSError, RuntimeError):
            pass
        if self.server is not None:
            for number in (None, signal.SIGTERM, signal.SIGKILL):
                if number is not None:
                    self.server.send_signal(number)
                try:
                    self.server.wait(timeout=END_TIMEOUT)
                    break
                except subprocess.TimeoutExpired:
                    continue
            self.server.stdout.close()
        if not os.environ.get("RENFOLD_RT_KEEP"):
            shutil.rmtree(self.work, ignore_errors=True)

    # Typing.

    def type(self, text):
        self.keyboard.type(text)

    def resize(self, columns, rows):
        """Resizes xterm.js as VS Code does when its panel changes: the page tells the server,
        which sets the terminal's size."""
        self.browser.evaluate(f"renfold.resize({int(columns)}, {int(rows)})")
        self.size = (columns, rows)

    # The screen.

    def screen(self, colours=False):
        return XtermScreen(self.browser.evaluate(
            f"renfold.screen({'true' if colours else 'false'})"))

    def text(self):
        """The terminal's own screen text, rows without trailing blanks."""
        return self.screen().rows()

    def wait_screen(self, condition, what, timeout=10, colours=False):
        """Waits until condition(screen) holds; the failure shows the screen."""
        try:
            return wait_until(lambda: (lambda s: s if condition(s) else None)(
                self.screen(colours)), what, timeout)
        except CheckFailed as failure:
            raise CheckFailed(f"{failure}; xterm.js shows:\n{self.screen().dump()}") from None

    # The directory tree.

    def entries(self, folder="games"):
        return sorted(os.listdir(os.path.join(self.work, "tree", folder)))

    def printed(self):
        try:
            with open(self.path("printed"), "rb") as printed:
                return printed.read()
        except FileNotFoundError:
            return b""
