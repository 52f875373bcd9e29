"""The checks of one program in xterm.js, read from its buffer: the typical run with every text in
its colour and the editing keys, a resize, a short panel (VS Code's terminal panel is about 13
rows high: the program's screen is 25) with Ctrl-C in it, and a slow remote link."""

import re

from dialogue_checks import answer, check_break, require
from dialogue_texts import (CHOSEN, CONFIRM_FINAL, CONFIRM_OLD, CYAN, ENTER_NEW_PATH,
                            ENTER_OLD_PATH, LIGHT_BLUE, LIGHT_GREEN, LIGHT_RED, MAGENTA,
                            NEW_EXAMPLE, NEW_PATH_PROMPT, OLD_EXAMPLE, OLD_PATH_PROMPT, RENAMED,
                            TITLE, WILL_BE_RENAMED, YELLOW)
from editing_keys import check_editing_keys, wait_fresh_prompt
from waiting import CheckFailed, wait_until

# The PC palette as 24-bit colours (VS Code sets COLORTERM=truecolor), on black.
PALETTE = {CYAN: "#00aaaa", MAGENTA: "#aa00aa", LIGHT_BLUE: "#5555ff", LIGHT_GREEN: "#55ff55",
           LIGHT_RED: "#ff5555", YELLOW: "#ffff55"}
TERMINALS_OWN = "default/default"

CARDS, SOLITAIRE = "C:\\GAMES\\CARDS", "C:\\GAMES\\SOLITAIRE"  # the paths as shown
CHOSEN_ROW = CHOSEN + CARDS + "'"
FINAL_ROW = CARDS + WILL_BE_RENAMED + SOLITAIRE
RESULT_ROW = CARDS + RENAMED + SOLITAIRE

# The rows each question shows above its prompt
OLD_QUESTION = ["", ENTER_OLD_PATH, OLD_EXAMPLE]
CHOSEN_QUESTION = ["", CHOSEN_ROW]
NEW_QUESTION = ["", ENTER_NEW_PATH, NEW_EXAMPLE]
FINAL_QUESTION = [FINAL_ROW]
# From the first prompt to the rename: (rows shown above the prompt, prompt, reply)
TO_THE_RENAME = [([], OLD_PATH_PROMPT, "c:\\games\\cards"),
                 (CHOSEN_QUESTION, CONFIRM_OLD, "y"),
                 (NEW_QUESTION, NEW_PATH_PROMPT, "c:\\games\\solitaire"),
                 (FINAL_QUESTION, CONFIRM_FINAL, "y")]
WITH_A_NO = [([], OLD_PATH_PROMPT, "c:\\games\\cards"), (CHOSEN_QUESTION, CONFIRM_OLD, "n"),
             (OLD_QUESTION, OLD_PATH_PROMPT, "c:\\games\\cards")] + TO_THE_RENAME[1:]


def colour_problem(screen, text, colour, own_after=False):
    """None when text (a prompt with its blank) is shown in the PC colour on black, and with
    own_after the terminal's own colours after it on its row (a row the program wrote only
    there, never cleared by a scroll), else what is wrong."""
    where = screen.find(text.rstrip())
    if where is None:
        return f"{text!r} is not shown"
    y, x = where
    shown = set(screen.cells(y, x, x + len(text)))
    if shown != {f"{PALETTE[colour]}/#000000"}:
        return f"{text!r} is {sorted(shown)}, not colour {colour} ({PALETTE[colour]}) on black"
    after = set(screen.cells(y, max(x + len(text), len(screen.rows()[y])), screen.columns))
    if own_after and after - {TERMINALS_OWN}:
        return f"the cells after {text!r} are {sorted(after)}, not the terminal's own"
    return None


def wait_colours(run, expected, what, timeout=10):
    """Waits until every (text, colour) of expected shows so (the buffer fills as xterm.js
    parses); the failure says what is wrong and shows the screen."""
    problems = []

    def right(screen):
        problems[:] = [p for p in (colour_problem(screen, *e) for e in expected) if p]
        return not problems
    try:
        run.wait_screen(right, what, timeout, colours=True)
    except CheckFailed as failure:
        raise CheckFailed(f"{'; '.join(problems)}: {failure}") from None


def last_rows(rows, count):
    """What a terminal of count rows shows of rows when the last is the cursor's: the rows up
    to it, as many as fit, with blank rows below while there are fewer."""
    return rows[-count:] if len(rows) >= count else rows + [""] * (count - len(rows))


def finish_run(run, notes, result_colour=True):
    """After the last yes: status 0, the folder renamed, and the result line shown."""
    status = run.exit_status()
    require(status == 0, f"exit status {status}")
    require(run.entries() == ["SOLITAIR.E"], f"games/ holds {run.entries()}")
    if result_colour:
        wait_colours(run, [(RESULT_ROW, MAGENTA)], "the result line in magenta")
    else:
        run.wait_screen(lambda s: s.find(RESULT_ROW), f"{RESULT_ROW!r} shown")
    notes.append("renamed to games/SOLITAIR.E, status 0")


def check_typical_run(run, notes, survey=None):
    """The first screen's colours, survey(run, notes) if given, every editing key, then
    c:\\games\\cards -> c:\\games\\solitaire with yes twice, each text in its colour."""
    wait_fresh_prompt(run)
    wait_colours(run, [(TITLE, LIGHT_BLUE, True), (ENTER_OLD_PATH, LIGHT_GREEN, True),
                       (OLD_PATH_PROMPT, LIGHT_GREEN)],
                 "the banner light blue, the prompt light green")
    if survey:
        survey(run, notes)
    failures, gaps = check_editing_keys(run)
    notes.extend(gaps)
    answer(run, OLD_PATH_PROMPT, "c:\\games\\cards")
    wait_fresh_prompt(run, CONFIRM_OLD)
    wait_colours(run, [(CHOSEN_ROW, YELLOW)], "the chosen folder in yellow")
    answer(run, CONFIRM_OLD, "y")
    wait_fresh_prompt(run, NEW_PATH_PROMPT)
    wait_colours(run, [(ENTER_NEW_PATH, CYAN)], "the new folder's question in cyan")
    answer(run, NEW_PATH_PROMPT, "c:\\games\\solitaire")
    wait_fresh_prompt(run, CONFIRM_FINAL)
    wait_colours(run, [(FINAL_ROW, LIGHT_RED)], "the final question in light red")
    answer(run, CONFIRM_FINAL, "y")
    finish_run(run, notes)
    notes.append("colours 9, 10, 14, 3, 12, 5 on black")
    require(not failures, "editing keys failed: " + "; ".join(failures))
    notes.append("the other editing keys" if gaps else "every editing key")


LONG_REPLY = "abcdefghij" * 4  # the prompt and this reach column 72, past a 60-column terminal
SHELL_LINES = ["$ ls", "games", "$ renfold"]  # what the shell showed before the start
RESIZES = [(100, 30), (60, 20), (80, 25)]


def check_resize(run, notes):
    """A start under the shell's rows, then the panel made larger, narrower and lower, and back:
    each time the shell's rows stay, the reply and the cursor are where they were, and every row
    shows what the first drawing did (the cells cut off come back when the terminal is wide
    again); then the reply is edited on and the run ends."""
    wait_fresh_prompt(run)
    run.type(LONG_REPLY)
    run.wait_screen(lambda s: s.reply_after(OLD_PATH_PROMPT) == LONG_REPLY, "the long reply")
    for columns, rows in RESIZES:
        run.resize(columns, rows)
        shown = (OLD_PATH_PROMPT + LONG_REPLY)[:columns]
        try:
            run.wait_screen(lambda s: (s.columns, s.row_count) == (columns, rows) and
                            s.cursor_row() == shown.rstrip() and
                            s.cursor_column() == min(len(OLD_PATH_PROMPT + LONG_REPLY), columns - 1)
                            and s.rows()[:3] == SHELL_LINES,
                            f"at {columns}x{rows} the shell's rows, then the reply cut at "
                            f"column {columns}, the cursor behind it")
        except CheckFailed as failure:
            raise CheckFailed(f"at {columns}x{rows}: {failure}") from None
        wait_colours(run, [(TITLE, LIGHT_BLUE, True),
                           (ENTER_OLD_PATH[:columns], LIGHT_GREEN, True)],
                     f"the colours at {columns}x{rows}")
    notes.append(" then ".join(f"{c}x{r}" for c, r in RESIZES) + ": redrawn under the shell")
    run.keyboard.keys("BackSpace")
    run.wait_screen(lambda s: s.reply_after(OLD_PATH_PROMPT) == LONG_REPLY[:-1],
                    "the reply edited after the resizes")
    run.keyboard.keys("Escape")
    run.wait_screen(lambda s: s.reply_after(OLD_PATH_PROMPT) == "", "the reply erased")
    play_dialogue(run, TO_THE_RENAME, notes)


def play_dialogue(run, steps, notes, first_rows=None):
    """Answers each step's prompt, then sees the run end with the folder renamed. With
    first_rows (the rows above the first prompt), every prompt must show as the terminal shows
    the dialogue's rows: up to the prompt on the cursor's row, as many as it has."""
    rows = list(first_rows or [])
    for above, prompt, reply in steps:
        rows += above
        wait_fresh_prompt(run, prompt)
        if first_rows is not None:
            expected = last_rows(rows + [prompt.rstrip()], run.size[1])
            run.wait_screen(lambda s, want=expected: s.rows() == want,
                            f"the rows up to {prompt!r}:\n" + "\n".join(f"  |{row}"
                                                                     for row in expected))
        answer(run, prompt, reply)
        rows.append(prompt + reply)
    finish_run(run, notes, result_colour=False)
    if first_rows is not None:
        expected = last_rows(rows + [RESULT_ROW, ""], run.size[1])
        run.wait_screen(lambda s: s.rows() == expected, "the result line under the dialogue")


def check_short_panel(run, notes):
    """At 13 rows (the program's screen has 25) with one no on the way: every prompt shows on
    the cursor's row under the rows the dialogue wrote above it, the last rows of the screen
    as the terminal shows them, and so does the result line at the end."""
    require(run.screen().row_count == 13, "xterm.js is not 13 rows high")
    wait_fresh_prompt(run)
    banner = run.screen().rows()[:2]
    require(banner[0] == TITLE, f"the first row is {banner[0]!r}, not the banner")
    play_dialogue(run, WITH_A_NO, notes, banner + OLD_QUESTION)
    notes.append("13 rows, a no on the way: every prompt under the rows before it, the result "
                 "line at the end")


def check_short_panel_break(run, notes):
    """At 13 rows, after two noes have taken the prompt to the 20th row of the program's screen:
    Ctrl-C at the prompt shows the break texts behind the reply and on the row below it, in
    view."""
    for _ in range(2):
        answer(run, OLD_PATH_PROMPT, "c:\\games\\cards")
        answer(run, CONFIRM_OLD, "n")
    check_break(run, ["ctrl+c"], notes)
    notes.append("13 rows, two noes: the break texts in view")


POSITION_QUERY = b"\x1b[6n"
POSITION_ANSWER = re.compile(rb"\x1b\[\d+;\d+R")


def check_remote_link(run, notes):
    """Over a slow link (VS Code's terminal of a remote machine) the reply is typed ahead as
    soon as the program has asked its start questions, before anything shows: the keys reach
    the program before the terminal's answers, which come after the start has stopped waiting
    for them. The reply is taken as typed, no answer is typed into it, and the run goes on."""
    wait_until(lambda: POSITION_QUERY in run.log.written(), "the program's start questions", 10)
    before_shown = not any(run.screen().rows())
    run.type("c:\\games\\cards")
    run.keyboard.keys("Return")
    play_dialogue(run, TO_THE_RENAME[1:], notes)
    require(OLD_PATH_PROMPT + "c:\\games\\cards" in run.text(),
            f"the typed-ahead reply is not shown as typed: {run.text()}")
    require(POSITION_ANSWER.search(run.log.read()),
            "xterm.js sent no answer to the position query: nothing came late")
    notes.append(f"{run.delay * 1000:.0f} ms each way: typed ahead"
                 f"{' before anything showed' if before_shown else ''}, the reply as typed, "
                 "the late answers not typed")


# Keys of the PC that xterm.js has no form for: (name, X key name)
UNSENT_KEYS = [("Pause", "Pause"), ("Ctrl+Pause", "ctrl+Pause"), ("PrtSc", "Print"),
               ("Ctrl+PrtSc", "ctrl+Print"), ("Ctrl+Num Lock", "ctrl+Num_Lock"),
               ("Ctrl+keypad *", "ctrl+KP_Multiply")]


def survey_unsent_keys(run):
    """What xterm.js sends the program for each key, read back up to the marker x typed after
    it; the line is cleared once the x shows. A report, not a pass or fail."""
    sent = []
    for name, key in UNSENT_KEYS:
        wait_fresh_prompt(run)
        before = len(run.log.read())
        run.keyboard.keys(key)
        run.type("x")
        data = wait_until(lambda: (lambda d: d if d.endswith(b"x") else None)(
            run.log.read()[before:]), f"the x after {name}", 10)[:-1]
        if data:
            sent.append(f"{name} {data!r}")
        # Esc only once the x shows: an Esc the program has not yet taken as alone would make
        # Alt with the next key.
        run.wait_screen(lambda s: (s.reply_after(OLD_PATH_PROMPT) or "").endswith("x"),
                        f"the x after {name}")
        run.keyboard.keys("Escape")
    wait_fresh_prompt(run)
    return sent
