#!/usr/bin/env python3
"""The file-system suite: boots an emulated PC once (Debian's kernel with its modules, a busybox
initramfs with the static renfold of the given build), mounts a FAT volume, a casefold ext4
folder, a 9p share of a temporary folder of the host and NFS v3 and v4.2 (the kernel's own
server exporting a loop image, mounted back over 127.0.0.1), and runs the program there in
scripted runs, checking each transcript byte for byte and the tree it leaves.

Usage: run_all.py BUILD_DIR [CASE...]   (e.g. build/ci; the output goes to BUILD_DIR/filesystems_vm)
"""
import pathlib
import sys
import tempfile
import threading
import time
import traceback

import cases_fat
import vm_image
import vm_kernel
from fs_case import CaseFailure, FsCase, typical_file, typical_folder

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "linux_console"))
import emulated_pc  # noqa: E402

CASE_SECONDS = 90  # a case (or the mounting) that takes longer ends the emulated PC
SHARE_TAG = "share"

# Where each file system is mounted in the guest, and the steps that mount it there.
MOUNTS = [
    ("vfat", "/mnt/vfat",
     "truncate -s 8M /images/fat.img && mkdosfs /images/fat.img >/dev/null && "
     "mount -t vfat -o loop /images/fat.img /mnt/vfat"),
    ("casefold", "/mnt/casefold/fold",
     "unpack_image casefold.img && mount -t ext4 -o loop /images/casefold.img /mnt/casefold"),
    ("9p", "/mnt/9p", f"mount -t 9p -o trans=virtio,version=9p2000.L {SHARE_TAG} /mnt/9p"),
    ("nfs3", "/mnt/nfs3",
     "timeout 30 mount.nfs 127.0.0.1:/srv/nfs /mnt/nfs3 -o vers=3,nolock,retry=0"),
    ("nfs4.2", "/mnt/nfs4.2",
     "timeout 30 mount.nfs 127.0.0.1:/srv/nfs /mnt/nfs4.2 -o vers=4.2,retry=0"),
]
EXTRA_CASES = {"vfat": cases_fat.CASES}


def all_cases():
    """(name, mount point, function): the typical runs on every file system (NFS last, when its
    server's grace period is over) and the FAT volume's own cases."""
    cases = []
    for system, mount, _ in MOUNTS:
        for function in (typical_folder, typical_file, *EXTRA_CASES.get(system, [])):
            cases.append((f"{system}_{function.__name__}", mount, function))
    return cases


class Deadline:
    """Ends the emulated PC (its QEMU, by the process the suite started) when a step takes
    longer than its time: every later wait for the guest then fails at once."""

    def __init__(self, machine, seconds):
        self.expired = False
        self.timer = threading.Timer(seconds, self._expire, args=(machine,))
        self.timer.start()

    def _expire(self, machine):
        self.expired = True
        machine.process.kill()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.timer.cancel()


def set_up(machine):
    """Loads the modules, starts the NFS server and mounts every file system."""
    steps = ["load_modules", "ip link set lo up", "start_nfs_server"]
    steps += [f"mkdir -p {mount} && {{ {command}; }}" for _, mount, command in MOUNTS]
    # The folder compares names without case: what is made as Probe is found as PROBE.
    steps.append("mkdir /mnt/casefold/fold/Probe && test -d /mnt/casefold/fold/PROBE && "
                 "rmdir /mnt/casefold/fold/probe")
    setup = FsCase(machine, "setup", "/")
    with Deadline(machine, CASE_SECONDS):
        for step in steps:
            setup.sh(step)


def run_case(machine, name, mount, function):
    case = FsCase(machine, name, mount)
    started = time.monotonic()
    with Deadline(machine, CASE_SECONDS) as deadline:
        try:
            function(case)
        except CaseFailure as failure:
            case.faults.append(str(failure))
        except (emulated_pc.MachineError, OSError) as error:
            if deadline.expired:
                case.faults.append(f"the case took longer than {CASE_SECONDS} s: the emulated "
                                   "PC was ended")
            else:
                case.faults.append(f"the emulated PC no longer answers: {error}")
        except Exception:  # a fault of the suite itself is a failed case too
            case.faults.append(traceback.format_exc())
    return case, time.monotonic() - started


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    wanted = sys.argv[2:]
    cases = [c for c in all_cases() if not wanted or c[0] in wanted]
    output = build / "filesystems_vm"
    output.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    kernel, modules, order = vm_kernel.kernel(output / "kernel")
    initrd = vm_image.initramfs(build / "bin", output, modules, order, output / "nfs")
    failed = []
    with tempfile.TemporaryDirectory(prefix="renfold-9p-") as share:
        share_path = pathlib.Path(share)
        machine = emulated_pc.start(kernel, initrd, output, [
            "-virtfs", f"local,path={share},mount_tag={SHARE_TAG},security_model=none,id=share"])
        print(f"vm file systems: booted with {machine.accel} in {time.monotonic() - started:.0f} s",
              flush=True)
        try:
            set_up(machine)
            print(f"vm file systems: mounted in {time.monotonic() - started:.0f} s", flush=True)
            for index, (name, mount, function) in enumerate(cases):
                if machine.process.poll() is not None:
                    rest = [later for later, _, _ in cases[index:]]
                    print("vm file systems: not run, the emulated PC has ended: " + " ".join(rest))
                    failed += rest
                    break
                case, seconds = run_case(machine, name, mount, function)
                if mount == "/mnt/9p" and not case.faults:
                    expect_host_view(case, share_path)
                verdict = "FAILED" if case.faults else "passed"
                print(f"vm file systems: {name}: {verdict} ({seconds:.1f} s)", flush=True)
                for fault in case.faults:
                    print("  " + fault.replace("\n", "\n  "))
                if case.faults:
                    failed.append(name)
        except (CaseFailure, emulated_pc.MachineError, OSError) as error:
            print(f"vm file systems: the mounting failed: {error}")
            failed.append("setup")
        finally:
            machine.stop()
    total = time.monotonic() - started
    print(f"vm file systems: {len(cases) - len(failed)} of {len(cases)} cases passed in {total:.0f} s")
    if failed:
        print("vm file systems: failed: " + " ".join(failed))
    return 1 if failed else 0


def expect_host_view(case, share):
    """What the guest made in the 9p share is what the host has in its folder."""
    folder = share / case.name
    entries = ["."] + sorted("./" + str(path.relative_to(folder)) for path in folder.rglob("*"))
    guest = [entry.partition("=")[0] for entry in case.tree()]
    case.expect(entries == guest, f"the host's folder holds {entries}, the guest sees {guest}")


if __name__ == "__main__":
    sys.exit(main())
