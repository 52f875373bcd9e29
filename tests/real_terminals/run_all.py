#!/usr/bin/python3
"""Runs renfold and renfold-shared in real terminal emulators on a virtual X display, typing
with xdotool, and in xterm.js in headless Chromium, and reports per terminal what passed, what
was skipped and why.
Usage: run_all.py BUILD_DIR [TERMINAL...]
BUILD_DIR holds bin/renfold and bin/renfold-shared (and xtermjs/, where xtermjs/install puts
xterm.js); TERMINAL names limit the run to those (xterm.js among them)."""

import os
import signal
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "xtermjs"))

from beep_keys import survey_beep_keys  # noqa: E402
from dialogue_checks import check_break, check_typical_run, protocol_pushed  # noqa: E402
from editing_keys import wait_fresh_prompt  # noqa: E402
from key_recorder import KeyRecorder  # noqa: E402
from known_gaps import KNOWN_GAPS  # noqa: E402
from program_run import ProgramRun  # noqa: E402
from terminals import TERMINALS  # noqa: E402
from waiting import CheckFailed, StartFailed  # noqa: E402
from xkeys import Keyboard  # noqa: E402
from xserver import Weston, Xvfb  # noqa: E402
from xtermjs_suite import XTERMJS, run_xtermjs  # noqa: E402

PROGRAMS = ["renfold", "renfold-shared"]


class Report:
    def __init__(self):
        self.lines = []
        self.failed = False

    def add(self, terminal, program, check, outcome, detail=""):
        if outcome == "FAIL":
            self.failed = True
        line = f"{terminal:13} {program:15} {check:22} {outcome:8} {detail}"
        self.lines.append(line)
        print(line, flush=True)


def one_run(report, terminal, program, check, body, context):
    """Starts the program in the terminal, runs body(run, notes), records the outcome."""
    run = ProgramRun(terminal, program, context["display"], context["keyboard"],
                     context.get("weston"))
    notes = []
    try:
        try:
            run.start()
        except StartFailed as failure:
            if terminal.required:
                raise
            report.add(terminal.name, os.path.basename(program), check, "SKIPPED",
                       f"{terminal.name} does not start: {failure}")
            return None
        body(run, notes)
        report.add(terminal.name, os.path.basename(program), check, "ok", "; ".join(notes))
        return True
    except (CheckFailed, OSError, RuntimeError) as failure:
        report.add(terminal.name, os.path.basename(program), check, "FAIL",
                   "; ".join(notes + [str(failure)]))
        return False
    finally:
        run.close()


def typical(terminal, survey, pushed):
    def body(run, notes):
        if survey:
            wait_fresh_prompt(run)
            silent = survey_beep_keys(run)
            notes.append("no beep from " + (", ".join(silent) if silent else "none"))
            if terminal.taken:
                notes.append("kept by the terminal: " + ", ".join(terminal.taken))
            run.keyboard.keys("Return")
        try:
            check_typical_run(run, KNOWN_GAPS.get(terminal.name, ()), notes)
        finally:
            pushed.append(protocol_pushed(run))
    return body


def breaking(keys):
    def body(run, notes):
        check_break(run, keys, notes)
    return body


def run_terminal(report, terminal, context):
    for index, program in enumerate(PROGRAMS):
        path = os.path.join(context["build"], "bin", program)
        pushed = []
        name = os.path.basename(program)
        started = one_run(report, terminal, path, "typical run, keys",
                             typical(terminal, index == 0, pushed), context)
        if started is None:
            return  # the terminal did not come up: its other runs are left out too
        one_run(report, terminal, path, "Ctrl-C", breaking(["ctrl+c"]), context)
        if pushed and pushed[0] and terminal.no_break_key:
            report.add(terminal.name, name, "Ctrl+Pause", "SKIPPED", terminal.no_break_key)
        elif pushed and pushed[0]:
            one_run(report, terminal, path, "Ctrl+Pause", breaking(["ctrl+Pause"]), context)
        else:
            report.add(terminal.name, name, "Ctrl+Pause, Num Lock...", "SKIPPED",
                       "program lacks the kitty keyboard protocol" if terminal.name in
                       ("kitty", "foot") else "terminal has no key event reports")


def unavailable(report, terminal, reason):
    report.add(terminal.name, "-", "-", "FAIL" if terminal.required else "SKIPPED", reason)


def stop_on_signal(number, _frame):
    """Ends the run through the finally blocks, which close every window and server started."""
    sys.exit(f"real terminals: stopped by signal {number}")


def main():
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, stop_on_signal)
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    only = sys.argv[2:]
    build = os.path.abspath(sys.argv[1])
    started = time.monotonic()
    report = Report()
    xvfb = Xvfb().start()
    weston = None
    try:
        context = {"build": build, "display": xvfb.name, "keyboard": Keyboard(xvfb.name)}
        for terminal in [t for t in TERMINALS if not only or t.name in only]:
            if not terminal.installed():
                unavailable(report, terminal, f"{terminal.binary} is not installed")
                continue
            if terminal.wayland:
                if weston is None:
                    try:
                        weston = Weston(xvfb.name).start()
                        KeyRecorder(terminal, xvfb.name, context["keyboard"], weston,
                                    False).start().close()
                    except (CheckFailed, OSError, RuntimeError) as failure:
                        unavailable(report, terminal, f"weston does not take keys: {failure}")
                        continue
                context["weston"] = weston
            run_terminal(report, terminal, context)
        if not only or XTERMJS in only:
            run_xtermjs(report, build, [os.path.join(build, "bin", p) for p in PROGRAMS])
    finally:
        if weston:
            weston.stop()
        xvfb.stop()
    print(f"real terminals: {time.monotonic() - started:.0f} s, "
          f"{'FAILED' if report.failed else 'passed'}", flush=True)
    sys.exit(1 if report.failed else 0)


if __name__ == "__main__":
    main()
