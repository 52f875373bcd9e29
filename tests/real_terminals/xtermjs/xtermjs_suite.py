"""Both programs in xterm.js (the terminal of VS Code and of browser terminals) in headless
Chromium: the typical run with the editing keys, Ctrl-C, a resize, a short panel with Ctrl-C in
it, and a slow remote link. Where Chromium or xterm.js is not installed the report says so and
the other terminals run."""

import os

from beep_keys import survey_beep_keys
from chromium_browser import SETTING, Chromium, find_chromium
from dialogue_checks import check_break
from editing_keys import wait_fresh_prompt
from waiting import CheckFailed, StartFailed
from xterm_checks import (SHELL_LINES, UNSENT_KEYS, check_remote_link, check_resize,
                          check_short_panel, check_short_panel_break, check_typical_run,
                          survey_unsent_keys)
from xterm_run import XtermRun

XTERMJS = "xterm.js"
HERE = os.path.dirname(os.path.abspath(__file__))
INSTALL = os.path.relpath(os.path.join(HERE, "install"))


def xterm_folder(build):
    return os.path.join(build, "xtermjs", "node_modules", "@xterm", "xterm")


def survey_keys(run, notes):
    sent = survey_unsent_keys(run)
    notes.append("sent: " + ", ".join(sent) if sent else
                 "nothing sent for " + ", ".join(name for name, _ in UNSENT_KEYS))
    silent = survey_beep_keys(run)
    notes.append("no beep from " + (", ".join(silent) if silent else "none"))
    wait_fresh_prompt(run)


def typical(survey):
    def body(run, notes):
        check_typical_run(run, notes, survey_keys if survey else None)
    return body


def breaking(run, notes):
    check_break(run, ["ctrl+c"], notes)


# Seconds each way: the terminal's answer to the position comes later than the start waits for
# it (200 ms).
REMOTE_DELAY = 0.15


# (what is checked, body, the run's (columns, rows), the shell's rows above the start, the
# link's delay each way)
CASES = [("typical run, keys", None, (80, 25), (), 0),
         ("Ctrl-C", breaking, (80, 25), (), 0),
         ("resize", check_resize, (80, 25), SHELL_LINES, 0),
         ("short panel 80x13", check_short_panel, (80, 13), (), 0),
         ("short panel Ctrl-C", check_short_panel_break, (80, 13), (), 0),
         ("remote link", check_remote_link, (80, 25), (), REMOTE_DELAY)]


def one_run(report, browser, xterm, program, case, body):
    _, _, (columns, rows), shell_lines, delay = case
    run = XtermRun(browser, xterm, program, columns, rows, shell_lines, delay)
    notes = []
    name = os.path.basename(program)
    try:
        run.start()
        body(run, notes)
        report.add(XTERMJS, name, case[0], "ok", "; ".join(notes))
        return True
    except (CheckFailed, OSError, RuntimeError) as failure:
        report.add(XTERMJS, name, case[0], "FAIL", "; ".join(notes + [str(failure)]))
        return False
    finally:
        run.close()


def run_xtermjs(report, build, programs):
    """Runs every case for each program in one browser, ended by its pid at the end."""
    chromium = find_chromium()
    if chromium is None:
        chosen = os.environ.get(SETTING)
        if chosen:  # a browser asked for by name that is not there is a mistake, not a gap
            report.add(XTERMJS, "-", "-", "FAIL", f"{SETTING}={chosen} names no program")
        else:
            report.add(XTERMJS, "-", "-", "SKIPPED",
                       f"chromium is not installed (or name the browser in {SETTING})")
        return
    xterm = xterm_folder(build)
    if not os.path.exists(os.path.join(xterm, "lib", "xterm.js")):
        report.add(XTERMJS, "-", "-", "SKIPPED",
                   f"xterm.js is not installed in {build}/xtermjs (run {INSTALL} {build})")
        return
    browser = Chromium(chromium)
    try:
        try:
            browser.start()
        except StartFailed as failure:
            report.add(XTERMJS, "-", "-", "FAIL", f"chromium does not start: {failure}")
            return
        for index, program in enumerate(programs):
            for case in CASES:
                body = case[1] or typical(survey=index == 0)
                if not one_run(report, browser, xterm, program, case, body) and \
                        not browser.responsive():
                    report.add(XTERMJS, "-", "-", "FAIL",
                               f"the browser stopped answering: {browser.log_tail()}")
                    return
    finally:
        browser.close()
