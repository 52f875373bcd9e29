#!/usr/bin/python3
"""Serves the xterm.js page on the loopback and runs one program in a pseudo-terminal behind it,
as the backend of a browser terminal does: the page's keys are written to the terminal, the
program's output is sent to the page, and the page's size is the terminal's window size.
Usage: pty_server.py WORK_DIR XTERM_DIR PROGRAM [DELAY]
DELAY (seconds) holds back everything that passes, each way, as a link to a remote machine does.
Prints 'port N token T' once it listens. Everything is under the path /T/, T a random token
given to the suite alone, so that no other page or program on the machine that finds the port
reaches the program. One page, one run: the server ends after the program
has ended and its output reached the page, or when the page goes away (the program is then hung
up). In WORK_DIR: tree/ is the program's working folder, bin/ goes first on its PATH; the
server writes output (what the program wrote), input (what the page sent) and status (the exit
status, 128 + the signal number for a signal)."""

import fcntl
import http.server
import json
import os
import pty
import queue
import secrets
import signal
import struct
import sys
import termios
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from websocket_link import BINARY, TEXT, LinkClosed, WebSocketLink, accept_key  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
HANG_UP_GRACE = 5  # seconds a hung-up program has to end before it is killed
MAX_SIZE = 500  # rows or columns: the page asks for far fewer


def set_window_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


class DelayLine:
    """Carries out actions in order, each DELAY seconds after it was handed in (at once without
    a delay), on a thread of its own."""

    def __init__(self, delay):
        self.delay = delay
        self._actions = queue.Queue()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def put(self, action):
        self._actions.put((time.monotonic() + self.delay, action))

    def _run(self):
        while True:
            due, action = self._actions.get()
            if action is None:
                return
            time.sleep(max(0.0, due - time.monotonic()))  # the link's own delay, not a wait
            action()

    def close(self):
        """Carries out what is left, then ends the thread."""
        self.put(None)
        self._thread.join()


class ProgramInTerminal:
    """The program in its pseudo-terminal: started once, its process group hung up or killed
    when the page leaves first."""

    def __init__(self, work, program, delay):
        self.work = work
        self.program = program
        self.delay = delay
        self.pid = None
        self.master = None
        self.status = None
        self._ended = threading.Event()
        self._lock = threading.Lock()

    def start(self, columns, rows):
        pid, master = pty.fork()
        if pid == 0:  # the child: a session of its own with the terminal as its controlling one
            try:
                set_window_size(0, columns, rows)
                os.chdir(os.path.join(self.work, "tree"))
                os.environ["PATH"] = os.path.join(self.work, "bin") + ":" + os.environ["PATH"]
                os.execv(self.program, [self.program])
            finally:
                os._exit(127)
        self.pid, self.master = pid, master

    def pump_output(self, link):
        """Sends the program's output to the page until the terminal closes, then its status."""
        to_page = DelayLine(self.delay)
        with open(os.path.join(self.work, "output"), "ab") as log:
            while True:
                try:
                    data = os.read(self.master, 65536)
                except OSError:  # EIO: every descriptor of the terminal's other side is closed
                    data = b""
                if not data:
                    break
                log.write(data)
                log.flush()
                to_page.put(lambda data=data: self._send(link.send_binary, data))
        self._reap()
        to_page.put(lambda: self._send(link.send_text, json.dumps({"exit": self.status})))
        to_page.put(link.close)
        to_page.close()

    @staticmethod
    def _send(send, message):
        try:
            send(message)
        except (LinkClosed, OSError):
            pass  # the page left: the output is still read, or the program blocks on its writes

    def write_input(self, data):
        with open(os.path.join(self.work, "input"), "ab") as log:
            log.write(data)
        write_all(self.master, data)

    def resize(self, columns, rows):
        set_window_size(self.master, columns, rows)  # the kernel sends SIGWINCH to the program

    def _reap(self):
        """Waits for the program's end and writes its status. It is seen ended first and
        reaped only under the lock, so that hang_up never signals a pid set free."""
        os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOWAIT)
        with self._lock:
            _, wait_status = os.waitpid(self.pid, 0)
            self.status = (os.WEXITSTATUS(wait_status) if os.WIFEXITED(wait_status)
                           else 128 + os.WTERMSIG(wait_status))
            temporary = os.path.join(self.work, "status.tmp")
            with open(temporary, "w") as status:
                status.write(f"{self.status}\n")
            os.rename(temporary, os.path.join(self.work, "status"))
            self._ended.set()

    def hang_up(self):
        """Ends a program that is still running: SIGHUP to its process group (its own session,
        made by the server), SIGKILL after the grace time."""
        for number in (signal.SIGHUP, signal.SIGKILL):
            with self._lock:
                if self.pid is None or self._ended.is_set():
                    return
                try:
                    os.killpg(self.pid, number)
                except ProcessLookupError:
                    pass  # only its zombie is left: the pump reaps it
            if self._ended.wait(HANG_UP_GRACE):
                return


class PageServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, work, xterm, program, delay):
        super().__init__(("127.0.0.1", 0), PageHandler)
        self.token = secrets.token_hex(16)
        self.files = {
            "": (os.path.join(HERE, "terminal.html"), "text/html; charset=utf-8"),
            "terminal.js": (os.path.join(HERE, "terminal.js"), "text/javascript"),
            "xterm.js": (os.path.join(xterm, "lib", "xterm.js"), "text/javascript"),
            "xterm.css": (os.path.join(xterm, "css", "xterm.css"), "text/css"),
        }
        self.program = ProgramInTerminal(work, program, delay)
        self.session_taken = threading.Lock()
        self.work = work


class PageHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        with open(os.path.join(self.server.work, "server.log"), "a") as log:
            log.write(format % args + "\n")

    def do_GET(self):  # noqa: N802 (the base class's name)
        url = urllib.parse.urlsplit(self.path)
        prefix = f"/{self.server.token}/"
        if not url.path.startswith(prefix):
            self.send_error(404)
            return
        name = url.path[len(prefix):]
        if name == "pty":
            self._session(urllib.parse.parse_qs(url.query))
        elif name in self.server.files:
            self._file(*self.server.files[name])
        else:
            self.send_error(404)

    def _file(self, path, kind):
        with open(path, "rb") as source:
            body = source.read()
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def _session(self, query):
        key = self.headers.get("Sec-WebSocket-Key")
        try:
            columns, rows = int(query["cols"][0]), int(query["rows"][0])
        except (KeyError, ValueError):
            columns = rows = 0
        if (self.headers.get("Upgrade", "").lower() != "websocket" or not key or
                not 0 < columns <= MAX_SIZE or not 0 < rows <= MAX_SIZE):
            self.send_error(400)
            return
        if not self.server.session_taken.acquire(blocking=False):
            self.send_error(409, "one page, one run")
            return
        self.send_response(101)
        self.send_header("Upgrade", "websocket")
        self.send_header("Connection", "Upgrade")
        self.send_header("Sec-WebSocket-Accept", accept_key(key))
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        link = WebSocketLink(self.rfile, self.wfile)
        program = self.server.program
        program.start(columns, rows)
        pump = threading.Thread(target=program.pump_output, args=(link,), daemon=True)
        pump.start()
        to_program = DelayLine(program.delay)
        try:
            self._take_messages(link, program, to_program)
        except (LinkClosed, OSError):
            pass
        finally:
            to_program.close()
            program.hang_up()
            pump.join()
            threading.Thread(target=self.server.shutdown, daemon=True).start()

    @staticmethod
    def _take_messages(link, program, to_program):
        while True:
            kind, payload = link.receive()
            if kind == BINARY:
                to_program.put(lambda data=payload: PageHandler._keep_going(
                    program.write_input, data))
            elif kind == TEXT:
                size = json.loads(payload).get("size")
                if (isinstance(size, list) and len(size) == 2 and
                        all(isinstance(n, int) and 0 < n <= MAX_SIZE for n in size)):
                    to_program.put(lambda size=size: PageHandler._keep_going(
                        program.resize, *size))

    @staticmethod
    def _keep_going(action, *args):
        try:
            action(*args)
        except OSError:
            pass  # the program has ended: its terminal takes nothing more


def stop_on_signal(_number, _frame):
    sys.exit(0)  # through the finally below: the program is hung up too


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    work, xterm, program = sys.argv[1:4]
    delay = float(sys.argv[4]) if len(sys.argv) == 5 else 0.0
    signal.signal(signal.SIGTERM, stop_on_signal)
    server = PageServer(work, xterm, program, delay)
    try:
        print(f"port {server.server_address[1]} token {server.token}", flush=True)
        server.serve_forever(poll_interval=0.1)
    finally:
        server.program.hang_up()
        server.server_close()


if __name__ == "__main__":
    main()
