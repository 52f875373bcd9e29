#!/usr/bin/python3
"""Runs renfold and renfold-shared on FUSE file systems that refuse the no-replace rename
(bindfs, ntfs-3g on an image file, sshfs to an sshd of the suite's own on 127.0.0.1): the
typical runs, and racers (another process making, removing or replacing the new name, or
swapping the old one) for RENFOLD_FS_RACES runs each (200 unless set), with their figures.
Where /dev/fuse is missing it says so and passes.
Usage: run_all.py BUILD_DIR [FILE_SYSTEM...]"""

import os
import shutil
import signal
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mounts import MountFailed, Sshd, bindfs, fuse_missing, ntfs3g, sshfs  # noqa: E402
from program_run import RunFailed, rename_run  # noqa: E402
from racers import RACERS, race_once  # noqa: E402
from typical_cases import run_typical_cases  # noqa: E402

PROGRAMS = ["renfold", "renfold-shared"]
FILE_SYSTEMS = ["bindfs", "ntfs-3g", "sshfs"]
KINDS = ("lost", "replaced", "left", "other")
# Round trips a racer makes before each step, run by run: from none (flat out) to about as
# many as a whole run of the program takes.
PACES = [0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024]


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, file_system, program, name, problems):
        if problems:
            self.failed += 1
        else:
            self.passed += 1
        outcome = "FAIL " + "; ".join(problems) if problems else "ok"
        print(f"{file_system:8} {program:15} {name:42} {outcome}", flush=True)


def run_racers(report, mount, program, races):
    for racer in RACERS:
        counts = {"renamed": 0, "refused": 0, **{kind: 0 for kind in KINDS}}
        first = []
        start = time.monotonic()
        for race in range(races):
            folder = os.path.join(mount.point, "race")
            try:
                outcome, problems = race_once(
                    racer, folder, lambda old, new: rename_run(program, folder, old, new),
                    PACES[race % len(PACES)])
            except (RunFailed, RuntimeError) as failure:
                outcome, problems = "failed", [("other", str(failure))]
            counts[outcome] = counts.get(outcome, 0) + 1
            for kind, detail in problems:
                counts[kind] += 1
                if len(first) < 3:
                    first.append(f"run {race}: {kind}: {detail}")
            shutil.rmtree(folder)
        seconds = time.monotonic() - start
        figures = (f"{races} runs in {seconds:.1f} s: {counts['renamed']} renamed, "
                   f"{counts['refused']} refused; "
                   + ", ".join(f"{counts[kind]} {kind}" for kind in KINDS))
        print(f"{mount.name:8} {os.path.basename(program):15} racer {racer.name}: {figures}",
              flush=True)
        report.check(mount.name, os.path.basename(program), f"racer {racer.name}", first)


def mounted(name, work, sshd):
    if name == "bindfs":
        return bindfs(work)
    if name == "ntfs-3g":
        return ntfs3g(work)
    return sshfs(work, sshd)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    chosen = sys.argv[2:] or FILE_SYSTEMS
    races = int(os.environ.get("RENFOLD_FS_RACES", "200"))
    missing = fuse_missing()
    if missing:
        print(f"file systems: {missing}: the FUSE suite is skipped", flush=True)
        return 0
    programs = [os.path.join(build, "bin", program) for program in PROGRAMS]
    for program in programs:
        if not os.access(program, os.X_OK):
            sys.exit(f"file systems: {program} is missing: build the ci preset first")
    # An ending signal ends the suite through the cleanups of every mount and daemon.
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, lambda n, _: sys.exit(f"file systems: stopped by signal {n}"))
    report = Report()
    start = time.monotonic()
    work = tempfile.mkdtemp(prefix="renfold-fs-")
    try:
        with Sshd(work) as sshd:
            for name in chosen:
                try:
                    with mounted(name, work, sshd) as mount:
                        run_typical_cases(report, mount, programs)
                        run_racers(report, mount, programs[0], races)
                except (MountFailed, RunFailed) as failure:
                    report.check(name, "-", "suite", [str(failure)])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"file systems: {time.monotonic() - start:.0f} s", flush=True)
    print(f"{report.passed} passed, {report.failed} failed", flush=True)
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
