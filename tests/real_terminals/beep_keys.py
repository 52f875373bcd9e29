"""The keys that the line editor answers with a beep and nothing else: each is sent alone at a
prompt, and a bell written back shows that the program recognised it. A report of what each
terminal lets through, not a pass or fail."""

from waiting import CheckFailed, wait_until

# (key as the key table names it, X key name)
BEEP_KEYS = [
    ("Up", "Up"), ("Down", "Down"), ("PgUp", "Prior"), ("PgDn", "Next"),
    ("Ctrl-Home", "ctrl+Home"), ("Ctrl-PgUp", "ctrl+Prior"), ("Ctrl-PgDn", "ctrl+Next"),
    ("Shift-Tab", "shift+Tab"), ("Ctrl-2", "ctrl+2"), ("Alt-A", "alt+a"), ("Alt-1", "alt+1"),
    ("Alt-=", "alt+equal"), ("Shift-F1", "shift+F1"), ("Ctrl-F5", "ctrl+F5"),
    ("Alt-F10", "alt+F10"), ("Shift-F11", "shift+F11"), ("Ctrl-F12", "ctrl+F12"),
    ("Alt-F12", "alt+F12"),
]
BELL = 0x07
BEEP_TIMEOUT = 3


def bells(run):
    return run.log.written().count(BELL)


def survey_beep_keys(run):
    """The names of the keys that brought no bell (the terminal's own keys are not sent)."""
    silent = []
    for name, xname in BEEP_KEYS:
        if name in run.terminal.taken:
            continue
        before = bells(run)
        run.keyboard.keys(xname)
        try:
            wait_until(lambda: bells(run) > before, f"a bell for {name}", BEEP_TIMEOUT)
        except CheckFailed:
            silent.append(name)
    return silent
