"""The line editor's keys, one round each at the first prompt: the reply typed, the keys, and the
reply that shows the keys acted. Each round's reply has no drive letter, so Enter brings the
prompt back for the next round."""

from dialogue_texts import OLD_PATH_PROMPT
from waiting import CheckFailed

# (what is checked, steps); a step is ("type", text) or ("key", X key name), and a string after
# a step is the reply that must show before the next step is sent; ("labels", shown) waits for
# the function-key line to be shown or gone.
ROUNDS = [
    ("Backspace", [("type", "abc"), "abc", ("key", "BackSpace"), "ab", ("type", "d"), "abd"]),
    ("Left", [("type", "abc"), "abc", ("key", "Left"), ("key", "Left"), ("type", "X"), "aXc"]),
    ("Home", [("type", "abc"), "abc", ("key", "Home"), ("type", "X"), "Xbc"]),
    ("Right", [("type", "abc"), "abc", ("key", "Home"), ("key", "Right"), ("type", "X"), "aXc"]),
    ("End", [("type", "abc"), "abc", ("key", "Home"), ("key", "End"), ("type", "d"), "abcd"]),
    ("Del", [("type", "abc"), "abc", ("key", "Home"), ("key", "Delete"), "bc"]),
    ("Ins", [("type", "abc"), "abc", ("key", "Home"), ("key", "Insert"), ("type", "X"), "Xabc"]),
    # Esc alone must be seen before the next key, or the two would make Alt with that key.
    ("Esc", [("type", "abc"), "abc", ("key", "Escape"), "", ("type", "d"), "d"]),
    ("Ctrl-Left", [("type", "ab cd"), "ab cd", ("key", "ctrl+Left"), ("type", "X"), "ab Xd"]),
    ("Ctrl-Right", [("type", "ab cd"), "ab cd", ("key", "Home"), ("key", "ctrl+Right"),
                    ("type", "X"), "ab Xd"]),
    ("Ctrl-End", [("type", "abcd"), "abcd", ("key", "Left"), ("key", "Left"),
                  ("key", "ctrl+End"), "ab"]),
    ("Tab", [("type", "ab"), "ab", ("key", "Tab"), ("type", "c"), "ab      c"]),
    ("Ctrl-T", [("type", "ab"), "ab", ("key", "ctrl+t"), ("labels", True), ("key", "ctrl+t"),
                ("labels", False), ("type", "c"), "abc"]),
]
LABELS = [str(n) for n in range(1, 11)]

STEP_TIMEOUT = 10  # generous: the machine may be busy; a key that works shows at once


def wait_fresh_prompt(run, prompt=OLD_PATH_PROMPT, timeout=10):
    """Waits until the cursor stands behind an empty prompt."""
    run.wait_screen(lambda s: s.cursor_row() == prompt.rstrip() and
                    s.cursor_column() == len(prompt), f"an empty prompt {prompt!r}", timeout)


def play_round(run, steps, prompt=OLD_PATH_PROMPT):
    """Sends the steps; returns None when every reply showed, else what showed instead."""
    for step in steps:
        if isinstance(step, str):
            try:
                run.wait_screen(lambda s, want=step: s.reply_after(prompt) == want,
                                f"the reply {step!r}", STEP_TIMEOUT)
            except CheckFailed:
                screen = run.screen()
                shown = screen.reply_after(prompt)
                where = "" if shown is not None else (
                    f" (cursor at row {screen.cursor_y() + 1}, column "
                    f"{screen.cursor_column() + 1}):\n{screen.dump()}")
                return f"expected {step!r}, shown {shown!r}{where}"
        elif step[0] == "labels":
            # The bottom row of the program's screen, which is not the terminal's last row when
            # the program keeps a smaller size than the window's.
            try:
                run.wait_screen(lambda s, on=step[1]: any(row.split() == LABELS
                                                          for row in s.rows()) == on,
                                f"the function-key line {'shown' if step[1] else 'gone'}",
                                STEP_TIMEOUT)
            except CheckFailed:
                return f"function-key line {'not shown' if step[1] else 'still shown'}"
        elif step[0] == "type":
            run.type(step[1])
        else:
            run.keyboard.keys(step[1])
    return None


def check_editing_keys(run, known_gaps=()):
    """Plays every round but those of keys the terminal keeps for itself; returns (failures,
    gaps_seen) as lists of 'key: what showed'."""
    failures = []
    gaps = []
    for key, steps in ROUNDS:
        if key in run.terminal.taken:
            gaps.append(f"{key}: kept by the terminal, not sent")
            continue
        wait_fresh_prompt(run)
        problem = play_round(run, steps)
        if problem:
            (gaps if key in known_gaps else failures).append(f"{key}: {problem}")
        elif key in known_gaps:
            gaps.append(f"{key}: decodes now, take it out of known_gaps.py")
        run.keyboard.keys("Return")
    wait_fresh_prompt(run)
    return failures, gaps
