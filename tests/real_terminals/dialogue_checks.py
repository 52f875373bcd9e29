"""The checks of one program in one terminal: the typical run renames on disk, the break keys end
with the break texts and exit status 0, and the console keys of the kitty keyboard protocol."""

import re

from dialogue_texts import (BREAK, CONFIRM_FINAL, CONFIRM_OLD, HIT_ANY_KEY, NEW_PATH_PROMPT,
                            OLD_PATH_PROMPT, TITLE, WILL_BE_RENAMED)
from editing_keys import check_editing_keys, play_round, wait_fresh_prompt
from screen_colours import text_hues
from waiting import CheckFailed, wait_until

PUSH = re.compile(rb"\x1b\[>\d+u")


def require(condition, what):
    if not condition:
        raise CheckFailed(what)


def protocol_pushed(run):
    """Whether the program switched the terminal to the kitty keyboard protocol."""
    return PUSH.search(run.log.written()) is not None


def answer(run, prompt, reply):
    wait_fresh_prompt(run, prompt)
    run.type(reply)
    run.wait_screen(lambda s: s.reply_after(prompt) == reply, f"the reply {reply!r}")
    run.keyboard.keys("Return")


def wait_hues(run, last, what):
    """Waits until the window shows the hues last at its bottom: the terminal draws some time
    after the program has written."""
    seen = []

    def shown():
        seen[:] = text_hues(run.display, run.window)
        return seen[-len(last):] == last
    try:
        wait_until(shown, what, 10)
    except CheckFailed:
        raise CheckFailed(f"window colours top to bottom {seen}, expected {what}") from None


def check_first_screen(run, notes):
    """The banner in light blue over the first prompt in light green, in the window itself."""
    wait_fresh_prompt(run)
    if run.terminal.reads_text:
        text = run.text()
        require(any(row.startswith(TITLE) for row in text),
                f"kitty shows no banner: {text}")
        require(OLD_PATH_PROMPT.rstrip() in text, f"kitty shows no prompt: {text}")
    wait_hues(run, ["blue", "green"], "the banner blue and the prompt green last")
    notes.append("colours blue, green")


def check_typical_run(run, known_gaps, notes):
    """Editing keys, then c:\\games\\cards -> c:\\games\\solitaire with yes twice."""
    check_first_screen(run, notes)
    failures, gaps = check_editing_keys(run, known_gaps)
    notes.extend(f"known gap {gap}" for gap in gaps)
    if protocol_pushed(run):
        check_pause(run, notes)
        check_printer_copy(run, notes)
    answer(run, OLD_PATH_PROMPT, "c:\\games\\cards")
    answer(run, CONFIRM_OLD, "y")
    answer(run, NEW_PATH_PROMPT, "c:\\games\\solitaire")
    wait_fresh_prompt(run, CONFIRM_FINAL)
    wait_hues(run, ["green", "yellow", "cyan", "red"], "green, yellow, cyan, red last")
    notes.append("colours green, yellow, cyan, red")
    if run.terminal.reads_text:
        text = run.text()
        require("C:\\GAMES\\CARDS" + WILL_BE_RENAMED + "C:\\GAMES\\SOLITAIRE" in text,
                f"kitty shows no final question: {text}")
    run.type("y")
    run.keyboard.keys("Return")
    status = run.exit_status()
    require(status == 0, f"exit status {status}")
    require(run.entries() == ["SOLITAIR.E"], f"games/ holds {run.entries()}")
    require(not failures, "editing keys failed: " + "; ".join(failures))
    notes.append("renamed to games/SOLITAIR.E, status 0")


def check_break(run, keys, notes, typed="c:\\games", shown_before_break=None):
    """Types at the first prompt, sends the break keys, and waits for the break texts, the key
    wait, the end with status 0 and the tree unchanged."""
    wait_fresh_prompt(run)
    run.type(typed)
    run.wait_screen(lambda s: s.reply_after(OLD_PATH_PROMPT) == typed, f"the reply {typed!r}")
    run.keyboard.keys(*keys)
    row = OLD_PATH_PROMPT + (shown_before_break if shown_before_break is not None else typed) + BREAK
    run.wait_screen(lambda s: row in s.rows() and HIT_ANY_KEY in s.rows(),
                    f"{row!r} and {HIT_ANY_KEY!r}")
    if run.terminal.reads_text:
        text = wait_until(lambda: (lambda t: t if row in t and HIT_ANY_KEY in t else None)(
            run.text()), f"kitty to show {row!r} and {HIT_ANY_KEY!r}", 5)
        require(text.index(HIT_ANY_KEY) == text.index(row) + 1, f"kitty shows {text}")
    # A key pressed before the program has flushed the type-ahead is dropped: press again until
    # the program ends.
    for _ in range(5):
        run.keyboard.keys("x")
        try:
            wait_until(run.finished, "the key wait to end", 2)
            break
        except CheckFailed:
            continue
    status = run.exit_status()
    require(status == 0, f"exit status {status}")
    require(run.entries() == ["cards"], f"games/ holds {run.entries()}")
    notes.append(f"{'+'.join(keys)}: break texts, status 0")


RELEASE = re.compile(rb"\x1b\[[0-9;:]*:3[u~A-Z]")


def releases_read(run):
    return len(RELEASE.findall(run.log.read()))


def send_and_see_released(run, kind, what):
    """Sends a key (or one letter) and waits until the program has read its releases, so that
    the next key comes in a later read, as it would from a person's hand."""
    before = releases_read(run)
    if kind == "type":
        run.type(what)
    else:
        run.keyboard.keys(what)
    count = 1 if kind == "type" else what.count("+") + 1
    wait_until(lambda: releases_read(run) >= before + count, f"the releases of {what!r} read",
               10)


def play_protocol_round(run, steps):
    """play_round in which every key waits for its releases to be read."""
    for step in steps:
        if isinstance(step, str):
            problem = play_round(run, [step])
            if problem:
                return problem
        else:
            send_and_see_released(run, *step)
    return None


C_PRESS = re.compile(rb"\x1b\[99(?:;(\d+))?(?::1)?[;u]")
NUM_LOCK_BIT = 128


def num_lock_on_at_last_c(run):
    """Whether the last press of c the program read carried the Num Lock bit (1 + 128 and
    up in the modifier field)."""
    presses = C_PRESS.findall(run.log.read())
    return bool(presses) and presses[-1] != b"" and (int(presses[-1]) - 1) & NUM_LOCK_BIT != 0


def check_pause(run, notes):
    """Ctrl+Num Lock holds the program; Num Lock (putting the lock back) is swallowed while held,
    the next letter resumes and is swallowed, the one after it is typed. Ctrl+Pause while held
    resumes and does not end the program."""
    wait_fresh_prompt(run)
    problem = play_protocol_round(run, [("type", "ab"), "ab", ("key", "ctrl+Num_Lock"),
                                        ("key", "Num_Lock"), ("type", "x"), ("type", "c"), "abc"])
    run.keyboard.keys("Return")
    require(problem is None, f"pause: {problem}")
    require(not num_lock_on_at_last_c(run), "Num Lock was not put back: the last c came with it")
    notes.append("Ctrl+Num Lock pauses, the next key resumes and is swallowed")
    if run.terminal.no_break_key:
        return
    wait_fresh_prompt(run)
    problem = play_protocol_round(run, [("type", "ab"), "ab", ("key", "ctrl+Num_Lock"),
                                        ("key", "Num_Lock"), ("key", "ctrl+Pause"),
                                        ("type", "c"), "abc"])
    run.keyboard.keys("Return")
    require(problem is None, f"Ctrl+Pause while paused: {problem}")
    notes.append("Ctrl+Pause while paused resumes")


def check_printer_copy(run, notes):
    """Ctrl+PrtSc switches the printer copy on (the reply and what follows reach lp) and off."""
    wait_fresh_prompt(run)
    problem = play_protocol_round(run, [("type", "pq"), "pq", ("key", "ctrl+Print")])
    require(problem is None, f"printer copy: {problem}")
    run.keyboard.keys("Return")
    wait_fresh_prompt(run)
    wait_until(lambda: b"pq" in run.printed() and b"Invalid drive" in run.printed(),
               "the printer copy to reach lp", 5)
    send_and_see_released(run, "key", "ctrl+Print")
    notes.append("Ctrl+PrtSc copies to lp")
