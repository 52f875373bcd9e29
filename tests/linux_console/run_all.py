#!/usr/bin/env python3
"""The Linux console suite: boots an emulated PC once (Debian's kernel, a busybox initramfs with
the static renfold of the given build), then runs every case in a fresh folder on tty1, typing
on its PS/2 keyboard through the QEMU monitor and reading /dev/vcsa1 through the guest's agent.

Usage: run_all.py BUILD_DIR [CASE...]   (e.g. build/ci; the output goes to BUILD_DIR/linux_console)
"""
import pathlib
import subprocess
import sys
import time
import traceback

import cases_break
import cases_console
import cases_editing
import cases_typical
import emulated_pc
import guest_image
from console_case import K_UNICODE, CaseFailure, ConsoleCase

ALL_CASES = cases_typical.CASES + cases_editing.CASES + cases_break.CASES + cases_console.CASES


def save_screenshot(machine, folder, name):
    ppm = folder / f"{name}.ppm"
    machine.screendump(ppm)
    png = folder / f"{name}.png"
    subprocess.run(["convert", str(ppm), str(png)], check=True)
    ppm.unlink()
    return png


def run_case(machine, function, output):
    case = ConsoleCase(machine, function.__name__)
    case.screenshot_at_end = False
    started = time.monotonic()
    try:
        function(case)
    except CaseFailure as failure:
        case.faults.append(str(failure))
    except emulated_pc.MachineError:
        raise  # the agent no longer answers in step: no further case can run
    except Exception:  # a fault of the suite itself is a failed case too
        case.faults.append(traceback.format_exc())
    if case.screenshot_at_end:
        print(f"  screenshot: {save_screenshot(machine, output, case.name)}")
    finish(case)
    return case, time.monotonic() - started


def finish(case):
    """Ends a program a case left running, so that the next case finds tty1 free and in the
    keyboard mode it had (SIGKILL leaves the mode as the program set it)."""
    try:
        state = case.state()
        if state == "running" or state.startswith("stopped"):
            case.faults.append(f"the case left the program {state}")
            case.signal("KILL")
            case.wait_end()
            case.ask("setmode", K_UNICODE)
    except CaseFailure:
        pass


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
            case, seconds = run_case(machine, function, output)
            verdict = "FAILED" if case.faults else "passed"
            print(f"linux console: {case.name}: {verdict} ({seconds:.1f} s)", flush=True)
            for fault in case.faults:
                print("  " + fault.replace("\n", "\n  "))
            if case.faults:
                failed.append(case.name)
    finally:
        machine.stop()
    total = time.monotonic() - started
    print(f"linux console: {len(cases) - len(failed)} of {len(cases)} cases passed "
          f"in {total:.0f} s")
    if failed:
        print("linux console: failed: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
