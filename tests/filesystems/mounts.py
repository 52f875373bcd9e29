"""The FUSE file systems of the suite, each mounted by a daemon that this suite starts in the
foreground as its own child (so that it is ended by its pid, and waited for), on folders of the
suite's own temporary folder: bindfs over a folder, ntfs-3g on an image file, sshfs to an sshd
that the suite starts on a free port of 127.0.0.1 with keys and a configuration of its own."""

import os
import select
import selectors
import shutil
import socket
import subprocess
import time

MOUNT_WAIT = 20.0  # seconds for a daemon to mount, and to let go after the unmount


class MountFailed(Exception):
    pass


def _wait_until(condition, what, process=None):
    """Waits for a mount to appear or go: the kernel marks /proc/self/mountinfo (POLLPRI) at
    every change of the mounts, so each change wakes the wait; bounded, and a daemon that ends
    ends it."""
    deadline = time.monotonic() + MOUNT_WAIT
    with open("/proc/self/mountinfo", "rb") as mounts:
        poller = select.poll()
        poller.register(mounts, select.POLLPRI | select.POLLERR)
        while not condition():
            if process is not None and process.poll() is not None:
                raise MountFailed(f"{what}: the daemon ended with {process.returncode}")
            left = deadline - time.monotonic()
            if left <= 0:
                raise MountFailed(f"{what}: not within {MOUNT_WAIT:.0f} s")
            # A daemon that ends changes no mount: the wait wakes each 100 ms to look at it.
            poller.poll(min(left, 0.1) * 1000)
            mounts.seek(0)
            mounts.read()


def _end(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=MOUNT_WAIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class FuseMount:
    """One FUSE daemon in the foreground on a mount point; unmounted and ended on exit."""

    def __init__(self, name, mount_point, command, log):
        self.name = name
        self.point = mount_point
        self._command = command
        self._log = log
        self._process = None

    def __enter__(self):
        os.makedirs(self.point, exist_ok=True)
        with open(self._log, "ab") as log:
            self._process = subprocess.Popen(self._command, stdin=subprocess.DEVNULL,
                                             stdout=log, stderr=log)
        try:
            _wait_until(lambda: os.path.ismount(self.point), f"{self.name} mount",
                        self._process)
        except MountFailed:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if os.path.ismount(self.point):
            subprocess.run(["fusermount3", "-u", self.point], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
        if os.path.ismount(self.point):  # a daemon of libfuse 2 (bindfs) answers to its own tool
            subprocess.run(["fusermount", "-u", self.point], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
        try:
            self._process.wait(timeout=MOUNT_WAIT)
        except subprocess.TimeoutExpired:
            _end(self._process)
        return False


def bindfs(work):
    source = os.path.join(work, "bindfs-source")
    os.makedirs(source)
    return FuseMount("bindfs", os.path.join(work, "bindfs"), ["bindfs", "-f", source,
                     os.path.join(work, "bindfs")], os.path.join(work, "bindfs.log"))


def ntfs3g(work):
    image = os.path.join(work, "ntfs.img")
    with open(image, "wb") as file:
        file.truncate(16 * 1024 * 1024)
    subprocess.run(["mkntfs", "-F", "-f", "-q", image], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return FuseMount("ntfs-3g", os.path.join(work, "ntfs-3g"),
                     ["ntfs-3g", "-o", "no_detach", image, os.path.join(work, "ntfs-3g")],
                     os.path.join(work, "ntfs-3g.log"))


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Sshd:
    """sshd on 127.0.0.1 with a host key, a user key and a configuration of the suite's own:
    the machine's sshd, its keys and ~/.ssh are never read or written."""

    def __init__(self, work):
        self.folder = os.path.join(work, "ssh")
        self.user_key = os.path.join(self.folder, "user_key")
        self.port = None
        self._process = None

    def _configure(self):
        os.makedirs(self.folder)
        for key in ("host_key", "user_key"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                            os.path.join(self.folder, key)], check=True)
        shutil.copy(self.user_key + ".pub", os.path.join(self.folder, "authorized_keys"))
        # sshd insists on its privilege separation folder; the package makes it at boot.
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)

    def _config_file(self):
        path = os.path.join(self.folder, f"sshd_config.{self.port}")
        with open(path, "w") as config:
            config.write("\n".join([
                f"Port {self.port}", "ListenAddress 127.0.0.1",
                f"HostKey {os.path.join(self.folder, 'host_key')}",
                f"AuthorizedKeysFile {os.path.join(self.folder, 'authorized_keys')}",
                f"PidFile {os.path.join(self.folder, 'sshd.pid')}",
                "UsePAM no", "StrictModes no", "PasswordAuthentication no",
                "KbdInteractiveAuthentication no", "PermitRootLogin prohibit-password",
                "Subsystem sftp internal-sftp", ""]))
        return path

    def __enter__(self):
        self._configure()
        for _ in range(5):  # another program may take the free port first
            self.port = _free_port()
            self._process = subprocess.Popen(
                ["/usr/sbin/sshd", "-D", "-e", "-f", self._config_file()],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if self._listening():
                return self
            _end(self._process)
        raise MountFailed("sshd did not listen on a free port")

    def _listening(self):
        """Reads sshd's log until it says that it listens, or ends."""
        selector = selectors.DefaultSelector()
        selector.register(self._process.stderr, selectors.EVENT_READ)
        deadline = time.monotonic() + MOUNT_WAIT
        seen = b""
        try:
            while time.monotonic() < deadline:
                if not selector.select(deadline - time.monotonic()):
                    return False
                chunk = os.read(self._process.stderr.fileno(), 4096)
                if not chunk:
                    return False
                seen += chunk
                if b"Server listening on 127.0.0.1" in seen:
                    return True
            return False
        finally:
            selector.close()

    def __exit__(self, *exc):
        _end(self._process)
        self._process.stderr.close()
        return False


def sshfs(work, sshd):
    remote = os.path.join(work, "sshfs-remote")
    os.makedirs(remote)
    options = ",".join([f"IdentityFile={sshd.user_key}", "IdentitiesOnly=yes",
                        "StrictHostKeyChecking=no", "UserKnownHostsFile=/dev/null",
                        "BatchMode=yes", "LogLevel=ERROR"])
    point = os.path.join(work, "sshfs")
    return FuseMount("sshfs", point,
                     ["sshfs", "-f", "-F", "/dev/null", "-p", str(sshd.port), "-o", options,
                      f"root@127.0.0.1:{remote}", point],
                     os.path.join(work, "sshfs.log"))


def fuse_missing():
    """Why FUSE cannot be used here, or None."""
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing"
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        return f"/dev/fuse cannot be opened: {error.strerror}"
    for tool in ("bindfs", "ntfs-3g", "mkntfs", "sshfs", "ssh-keygen", "fusermount3"):
        if shutil.which(tool) is None and not os.path.exists(f"/usr/sbin/{tool}"):
            return f"{tool} is missing (tools/test-all installs it)"
    if not os.path.exists("/usr/sbin/sshd"):
        return "sshd is missing (tools/test-all installs openssh-server)"
    return None
