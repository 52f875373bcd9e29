#!/usr/bin/env python3
"""The Linux console suite: boots an emulated PC once (Debian's kernel, a busybox initramfs with
the static renfold of the given build), then runs every case in a fresh folder on tty1, typing
on its PS/2 keyboard through the QEMU monitor and reading /dev/vcsa1 through the guest's agent.
Each case has an overall deadline: past it the suite stops its emulated PC, the case fails, and
the next case runs on a PC booted afresh, so that the suite ends with a verdict whatever the
program does.

Usage: run_all.py BUILD_DIR [CASE...]   (e.g. build/ci; the output goes to BUILD_DIR/linux_console)
"""
import pathlib
import subprocess
import sys
import threading
import time
import traceback

import cases_break
import cases_console
import cases_editing
import cases_keymaps
import cases_typical
import emulated_pc
import guest_image
from console_case import K_UNICODE, CaseFailure, ConsoleCase

ALL_CASES = (cases_typical.CASES + cases_editing.CASES + cases_break.CASES + cases_console.CASES
             + cases_keymaps.CASES)
# Far beyond what any case takes (the longest, the editing keys, about 20 s with TCG on 2 cores),
# and beyond the bounds of its waits taken one by one: a case that takes longer is stuck.
CASE_DEADLINE_SECONDS = 240


def save_screenshot(machine, folder, name):
    ppm = folder / f"{name}.ppm"
    machine.screendump(ppm)
    png = folder / f"{name}.png"
    subprocess.run(["convert", str(ppm), str(png)], check=True)
    ppm.unlink()
    return png


def run_case(machine, function, output):
    """Runs one case; returns it, its time, and whether the emulated PC can go on."""
    case = ConsoleCase(machine, function.__name__)
    case.screenshot_at_end = False
    started = time.monotonic()
    deadline = threading.Timer(CASE_DEADLINE_SECONDS, machine.kill)
    deadline.start()
    usable = True
    try:
        function(case)
    except CaseFailure as failure:
        case.faults.append(str(failure))
    except emulated_pc.MachineError as failure:
        # The agent no longer answers in step: this PC can run no further case.
        case.faults.append(f"the emulated PC stopped answering: {failure}")
        usable = False
    except Exception:  # a fault of the suite itself is a failed case too
        case.faults.append(traceback.format_exc())
    finally:
        deadline.cancel()
    if machine.killed:
        case.faults.append(f"the case ran past its deadline of {CASE_DEADLINE_SECONDS} s: its "
                           "emulated PC was stopped")
        return case, time.monotonic() - started, False
    if not usable:
        return case, time.monotonic() - started, False
    try:
        if case.screenshot_at_end:
            print(f"  screenshot: {save_screenshot(machine, output, case.name)}")
        finish(case)
    except emulated_pc.MachineError:
        return case, time.monotonic() - started, False
    return case, time.monotonic() - started, True


def finish(case):
    """Ends a program a case left running, so that the next case finds tty1 free and in its
    Unicode keyboard mode (SIGKILL leaves the mode as the program set it)."""
    try:
        state = case.state()
        if state == "running" or state.startswith("stopped"):
            case.faults.append(f"the case left the program {state}")
            case.signal("KILL")
            case.wait_end()
    except CaseFailure:
        pass
    case.machine.ask("setmode", K_UNICODE)  # also after a case that failed on a mode left


def main():
    build = pathlib.Path(sys.argv[1]).resolve()
    wanted = sys.argv[2:]
    cases = [c for c in ALL_CASES if not wanted or c.__name__ in wanted]
    output = build / "linux_console"
    output.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    kernel = guest_image.kernel(output / "kernel")
    initrd = guest_image.initramfs(build / "bin", output)
    machine = emulated_pc.start(kernel, initrd, output)
    print(f"linux console: booted with {machine.accel} in {time.monotonic() - started:.0f} s")
    failed = []
    try:
        for function in cases:
            if machine is None:
                machine = emulated_pc.start(kernel, initrd, output)
                print(f"linux console: booted again with {machine.accel}", flush=True)
            case, seconds, usable = run_case(machine, function, output)
            verdict = "FAILED" if case.faults else "passed"
            print(f"linux console: {case.name}: {verdict} ({seconds:.1f} s)", flush=True)
            for fault in case.faults:
                print("  " + fault.replace("\n", "\n  "))
            if case.faults:
                failed.append(case.name)
            if not usable:
                machine.stop()
                machine = None
    finally:
        if machine is not None:
            machine.stop()
    total = time.monotonic() - started
    print(f"linux console: {len(cases) - len(failed)} of {len(cases)} cases passed "
          f"in {total:.0f} s")
    if failed:
        print("linux console: failed: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
