"""One case on the emulated PC: a fresh folder, the program started on tty1, keys sent through
the monitor, and bounded waits on what the agent reports."""
import time

from console_screen import Screen
from pc_keys import keys_of

WAIT_MS = 30000
KEY_HOLD_MS = 30
# Keyboard modes (KDGKBMODE).
K_UNICODE = 3
K_MEDIUMRAW = 2


class CaseFailure(Exception):
    pass


def _hex(text):
    return text.encode("cp437").hex()


class ConsoleCase:
    def __init__(self, machine, name):
        self.machine = machine
        self.name = name
        self.faults = []

    # What the agent does.
    def ask(self, *words, seconds=60):
        status, lines = self.machine.ask(*words, seconds=seconds)
        if status != 0:
            raise CaseFailure(f"agent command {' '.join(map(str, words))} failed: {lines}")
        return lines

    def prepare(self, *folders):
        self.ask("prepare", self.name, ",".join(folders) if folders else ".")

    def start(self, *args, refuse_mode=False, mode=K_UNICODE):
        self.mode_before = self.keyboard_mode()
        self.lights_before = self.lights()
        self.expect(self.mode_before == mode,
                    f"the console's keyboard mode is {self.mode_before} before the start")
        hex_args = [arg.encode("cp437").hex() for arg in args]
        policy = "refuse" if refuse_mode else "allow"
        self.pid = int(self.ask("start", self.name, policy, *hex_args)[0])

    def keyboard_mode(self):
        return int(self.ask("mode")[0])

    def lights(self):
        return self.ask("leds")[0]

    def tree(self):
        return self.ask("tree", self.name)

    def state(self):
        return self.ask("state", self.name)[0]

    def signal(self, name):
        self.ask("signal", self.name, name)

    def wait_state(self, words, what, seconds=WAIT_MS / 1000):
        status, lines = self.machine.ask("waitstate", self.name, words, int(seconds * 10),
                                         seconds=seconds + 30)
        if status != 0:
            raise CaseFailure(f"{what}: the program's state stayed {lines}\n"
                              + self.screen().dump())
        return lines[0]

    def wait_end(self, what="the program's end"):
        return self.wait_state("exit|signal", what)

    def wait_mode(self, mode, what):
        status, lines = self.machine.ask("waitmode", mode, WAIT_MS // 100,
                                         seconds=WAIT_MS / 1000 + 30)
        if status != 0:
            raise CaseFailure(f"{what}: the keyboard mode stayed {lines}")

    def bytes_read(self):
        return int(self.ask("read", self.name)[0])

    def wait_asleep(self, at_least, what):
        """Waits until the program has read at_least bytes in all and sleeps in its wait."""
        status, lines = self.machine.ask("asleep", self.name, at_least, WAIT_MS // 100,
                                         seconds=WAIT_MS / 1000 + 30)
        if status != 0:
            raise CaseFailure(f"timed out waiting for {what}: {lines}\n" + self.screen().dump())

    def press(self, keys, what, byte_count=None):
        """Sends keys and waits until the program has read their byte_count bytes and waits
        for more: the keys have had their effect, whatever they do. In the medium-raw keyboard
        mode every press and every release is one byte."""
        if byte_count is None:
            byte_count = sum(2 * len(key.split("-")) for key in keys)
        before = self.bytes_read()
        self.keys(*keys)
        self.wait_asleep(before + byte_count, what)

    # Keys.
    def keys(self, *names):
        for name in names:
            self.machine.monitor_command(f"sendkey {name} {KEY_HOLD_MS}")

    def type(self, text):
        self.keys(*keys_of(text))

    # The screen.
    def screen_when(self, conditions, what, ms=WAIT_MS):
        lines = self.ask("screen", ms, *conditions, seconds=ms / 1000 + 30)
        screen = Screen(bytes.fromhex(lines[1]))
        if lines[0] != "ok":
            raise CaseFailure(f"timed out waiting for {what}\n{screen.dump()}")
        return screen

    def screen(self):
        return self.screen_when([], "the screen")

    def wait_row(self, row, text, cursor=None, what=None):
        conditions = [f"row={row}:{_hex(text.rstrip(' '))}"]
        if cursor:
            conditions.append(f"cursor={cursor[0]},{cursor[1]}")
        return self.screen_when(conditions, what or f"row {row} to read {text!r}")

    def wait_prompt(self, row, prompt, reply=""):
        """Waits for a prompt with its reply and the cursor behind it."""
        return self.wait_row(row, prompt + reply, (len(prompt + reply) + 1, row),
                             f"the prompt {prompt + reply!r} on row {row}")

    def wait_text(self, text):
        return self.screen_when([f"text={_hex(text)}"], f"{text!r} on the screen")

    # Checks: each records a fault and the case goes on, so that one run shows them all.
    def expect(self, condition, message, screen=None):
        if not condition:
            self.faults.append(message + ("\n" + screen.dump() if screen else ""))

    def expect_no_faults(self, faults, screen):
        if faults:
            self.faults.append("\n".join(faults) + "\n" + screen.dump())

    def expect_mode_given_back(self):
        mode = self.keyboard_mode()
        self.expect(mode == self.mode_before,
                    f"keyboard mode {mode} after the end, {self.mode_before} before")
        lights = self.lights()
        self.expect(lights == self.lights_before,
                    f"lights and lock flags {lights} after the end, {self.lights_before} before")


def printed_text(case):
    lines = case.ask("printed")
    return bytes.fromhex(lines[0] if lines else "").decode("cp437")


def wait_printed(case, texts, what):
    """Waits until everything in texts has reached the print spooler."""
    deadline = time.monotonic() + WAIT_MS / 1000
    while True:
        printed = printed_text(case)
        if all(text in printed for text in texts):
            return printed
        if time.monotonic() > deadline:
            raise CaseFailure(f"timed out waiting for {what}; the spooler got {printed!r}")
        time.sleep(0.1)
