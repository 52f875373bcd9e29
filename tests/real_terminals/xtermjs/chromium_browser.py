"""Headless Chromium, started and ended by the suite by its pid, with one page the suite drives
through the DevTools protocol: navigation, script in the page, and key events as the browser's
own input (the page sees them as a person's keys: keydown, keypress, input and keyup)."""

import fcntl
import os
import shutil
import signal
import subprocess
import tempfile

from devtools import DevTools, DevToolsError
from waiting import CheckFailed, StartFailed, wait_until

SETTING = "RENFOLD_CHROMIUM"  # the browser to use, where it is not chromium on PATH
NAMES = ("chromium", "chromium-browser")
END_TIMEOUT = 10

# Nothing that reaches beyond the machine: the machine's network is closed, and the browser would
# retry its background connections many at a time.
FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-extensions", "--disable-default-apps", "--no-default-browser-check",
         "--mute-audio", "--password-store=basic", "--remote-debugging-pipe",
         "--window-size=1280,800"]
# The shell gives the browser the two ends of the pipes as descriptors 3 and 4, as
# --remote-debugging-pipe wants them, and closes the numbers they came on (bash: dash takes
# descriptors of one digit only).
PIPE_SHELL = 'eval "exec 3<&$1 4>&$2 $1<&- $2>&-"; shift 2; exec "$@"'
HIGH_DESCRIPTOR = 10  # above 4, so that moving them to 3 and 4 never closes one of them


def find_chromium():
    """The browser's path, or None: the setting first, else chromium on PATH."""
    chosen = os.environ.get(SETTING)
    if chosen:
        return shutil.which(chosen)
    for name in NAMES:
        found = shutil.which(name)
        if found:
            return found
    return None


def _high_pipe():
    read_end, write_end = os.pipe()
    ends = tuple(fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, HIGH_DESCRIPTOR)
                 for fd in (read_end, write_end))
    os.close(read_end)
    os.close(write_end)
    return ends


class Chromium:
    def __init__(self, binary):
        self.binary = binary
        self.log_path = None
        self.folder = None
        self.process = None
        self.devtools = None
        self.session = None

    def start(self):
        self.folder = tempfile.mkdtemp(prefix="renfold-rt-chromium-")
        self.log_path = os.path.join(self.folder, "chromium.log")
        profile = os.path.join(self.folder, "profile")  # new and empty: nothing of a user's
        os.mkdir(profile)
        argv = [self.binary] + FLAGS + [f"--user-data-dir={profile}"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            argv.append("--no-sandbox")  # it refuses to start as root with its sandbox
        commands_in, commands_out = _high_pipe()
        answers_in, answers_out = _high_pipe()
        self.devtools = DevTools(commands_out, answers_in)
        try:
            with open(self.log_path, "ab") as log:
                # A session of its own: its helpers form the group that is ended with it.
                self.process = subprocess.Popen(
                    ["/bin/bash", "-c", PIPE_SHELL, "bash", str(commands_in), str(answers_out)]
                    + argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                    pass_fds=(commands_in, answers_out), start_new_session=True)
        finally:
            os.close(commands_in)  # the browser's ends: its own copies are all that stay open
            os.close(answers_out)
        try:
            self.devtools.call("Browser.getVersion", timeout=30)
            target = self.devtools.call("Target.createTarget", {"url": "about:blank"})
            self.session = self.devtools.call(
                "Target.attachToTarget", {"targetId": target["targetId"], "flatten": True}
            )["sessionId"]
            self.page("Runtime.enable")
        except (CheckFailed, DevToolsError, OSError) as failure:
            raise StartFailed(f"{failure}: {self.log_tail()}") from None
        return self

    def page(self, method, params=None, timeout=None):
        kwargs = {} if timeout is None else {"timeout": timeout}
        return self.devtools.call(method, params, self.session, **kwargs)

    def navigate(self, url):
        answer = self.page("Page.navigate", {"url": url})
        if answer.get("errorText"):
            raise CheckFailed(f"the page did not load: {answer['errorText']}")

    def evaluate(self, expression):
        """The value of a script expression in the page; a thrown error raises CheckFailed."""
        answer = self.page("Runtime.evaluate", {"expression": expression,
                                                "returnByValue": True})
        if "exceptionDetails" in answer:
            details = answer["exceptionDetails"]
            raise CheckFailed(f"{expression} threw " + details.get("exception", {}).get(
                "description", details.get("text", "")))
        return answer["result"].get("value")

    def responsive(self):
        try:
            self.devtools.call("Browser.getVersion", timeout=5)
            return True
        except (CheckFailed, DevToolsError, OSError):
            return False

    def key_event(self, event):
        self.page("Input.dispatchKeyEvent", event)

    def log_tail(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()[-800:]
        except OSError:
            return ""

    def _ended(self, timeout):
        """Waits for the browser's end without reaping it: while it is not reaped its pid, which
        names its process group, cannot be taken by another process."""
        def exited():
            return os.waitid(os.P_PID, self.process.pid,
                             os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None
        try:
            wait_until(exited, "the browser to end", timeout)
            return True
        except CheckFailed:
            return False

    def close(self):
        """Asks the browser to end, else ends it by its pid; then its helpers (its process
        group) go too."""
        if self.process is not None:
            self._end_process()
        if self.devtools is not None:
            self.devtools.close()
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)

    def _end_process(self):
        if self.devtools is not None:
            try:
                self.devtools.call("Browser.close", timeout=5)
            except (CheckFailed, DevToolsError, OSError):
                pass
        for number in (signal.SIGTERM, signal.SIGKILL):
            if self._ended(END_TIMEOUT):
                break
            os.kill(self.process.pid, number)
        self._ended(END_TIMEOUT)
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(timeout=END_TIMEOUT)
        except subprocess.TimeoutExpired:
            pass  # a process that SIGKILL does not end: nothing more to do from here
