"""The emulated PC: QEMU with the kernel and the initramfs, its monitor (keys, screenshots) on
one unix socket and the guest's agent on a second serial port, another unix socket."""
import ctypes
import os
import pathlib
import select
import signal
import socket
import subprocess
import time

BOOT_SECONDS_KVM = 15
BOOT_SECONDS_TCG = 180
ANSWER_SECONDS = 60


PR_SET_PDEATHSIG = 1


class MachineError(Exception):
    pass


def _end_with_the_suite():
    """In QEMU's process before it starts: it ends when the suite does, however that ends."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Channel:
    """A line-based unix socket connection that reads until a marker, with a time-out."""

    def __init__(self, path, deadline):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(str(path))
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise MachineError(f"cannot connect to {path}")
                time.sleep(0.05)
        self.buffer = b""

    def send(self, data):
        self.sock.sendall(data)

    def read_until(self, marker, deadline, what):
        while marker not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise MachineError(f"no answer to {what} in time; got {self.buffer[-400:]!r}")
            ready, _, _ = select.select([self.sock], [], [], left)
            if ready:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise MachineError(f"connection closed while waiting for {what}")
                self.buffer += chunk
        head, _, self.buffer = self.buffer.partition(marker)
        return head

    def shut(self):
        """Ends the connection both ways; a read waiting on it returns at once."""
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def close(self):
        self.sock.close()


class EmulatedPC:
    def __init__(self, kernel, initrd, folder, accel, extra_args=()):
        self.folder = pathlib.Path(folder)
        self.accel = accel
        self.monitor_path = self.folder / "monitor.sock"
        self.agent_path = self.folder / "agent.sock"
        for path in (self.monitor_path, self.agent_path):
            if path.exists():
                path.unlink()
        self.log = self.folder / f"serial-{accel}.log"
        command = [
            "qemu-system-x86_64", "-accel", accel, "-m", "512", "-smp", "1",
            "-kernel", str(kernel), "-initrd", str(initrd),
            "-append", "console=ttyS0 loglevel=1 consoleblank=0 rdinit=/init",
            "-display", "none", "-vga", "std", "-nodefaults", "-no-user-config",
            "-serial", f"file:{self.log}",
            "-chardev", f"socket,id=agent,path={self.agent_path},server=on,wait=off",
            "-serial", "chardev:agent",
            "-monitor", f"unix:{self.monitor_path},server,nowait",
            "-no-reboot", *extra_args,
        ]
        with open(self.folder / f"qemu-{accel}.err", "wb") as errors:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                            preexec_fn=_end_with_the_suite,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        self.monitor = None
        self.agent = None
        self.killed = False

    def boot(self, seconds):
        """Waits until the agent says it is ready; False when it does not within seconds."""
        deadline = time.monotonic() + seconds
        try:
            self.monitor = Channel(self.monitor_path, deadline)
            self.monitor.read_until(b"(qemu) ", deadline, "the monitor prompt")
            self.agent = Channel(self.agent_path, deadline)
            self.agent.read_until(b"@@ready", deadline, "the agent's start")
            self.agent.read_until(b"\n", deadline, "the agent's start")
            return True
        except MachineError:
            return False

    def ask(self, *words, seconds=ANSWER_SECONDS):
        """Runs one agent command; returns (status, output lines)."""
        line = " ".join(str(word) for word in words)
        self.agent.send(line.encode() + b"\n")
        deadline = time.monotonic() + seconds
        output = self.agent.read_until(b"@@end ", deadline, line)
        status = self.agent.read_until(b"\n", deadline, line)
        return int(status), output.decode("latin-1").splitlines()

    def monitor_command(self, command):
        self.monitor.send(command.encode() + b"\n")
        deadline = time.monotonic() + ANSWER_SECONDS
        return self.monitor.read_until(b"(qemu) ", deadline, command).decode("latin-1")

    def screendump(self, path):
        self.monitor_command(f"screendump {path}")

    def kill(self):
        """Stops the emulated PC at once (from another thread: a case past its deadline). The
        case's waits on the agent then end with a MachineError."""
        self.killed = True
        if self.process.poll() is None:
            self.process.kill()
        for channel in (self.agent, self.monitor):
            if channel:
                channel.shut()

    def stop(self):
        for channel in (self.agent, self.monitor):
            if channel:
                channel.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def kvm_usable():
    return os.access("/dev/kvm", os.R_OK | os.W_OK)


def start(kernel, initrd, folder, extra_args=()):
    """Boots the emulated PC: with KVM when a KVM guest answers in time, else with TCG; extra_args
    are more QEMU arguments (devices)."""
    if kvm_usable():
        machine = EmulatedPC(kernel, initrd, folder, "kvm", extra_args)
        if machine.boot(BOOT_SECONDS_KVM):
            return machine
        machine.stop()
    machine = EmulatedPC(kernel, initrd, folder, "tcg", extra_args)
    if machine.boot(BOOT_SECONDS_TCG):
        return machine
    machine.stop()
    raise MachineError(f"the emulated PC did not boot; see {machine.log}")
