"""Every key of the line editor's table, typed on the PC keyboard at the old-path prompt."""
import dialogue_rows as d
from case_steps import end_at_break, start_at_old_path_prompt
from console_case import CaseFailure
from console_screen import row_faults, text_row

ROW = d.OLD_PROMPT_ROW

# (what, keys after typing the start text, start text, the reply, the cursor's index in it)
EDITING_KEYS = [
    ("Backspace", ["backspace"], "abc", "ab", 2),
    ("Backspace at the start", ["home", "backspace"], "abc", "bc", 0),
    ("Ctrl-H", ["ctrl-h"], "abc", "ab", 2),
    ("Del", ["left", "left", "delete"], "abc", "ac", 1),
    ("Left", ["left"], "abc", "abc", 2),
    ("Ctrl-]", ["ctrl-bracket_right"], "abc", "abc", 2),
    ("Right at the end adds a blank", ["right"], "abc", "abc ", 4),
    ("Right", ["home", "right"], "abc", "abc", 1),
    ("Home", ["home"], "abc", "abc", 0),
    ("Ctrl-K", ["ctrl-k"], "abc", "abc", 0),
    ("End", ["home", "end"], "abc", "abc", 3),
    ("Ctrl-N", ["home", "ctrl-n"], "abc", "abc", 3),
    ("Ctrl-Left", ["ctrl-left"], "ab cd ef", "ab cd ef", 6),
    ("Ctrl-Left twice", ["ctrl-left", "ctrl-left"], "ab cd ef", "ab cd ef", 3),
    ("Ctrl-B", ["ctrl-b"], "ab cd ef", "ab cd ef", 6),
    ("Ctrl-Right", ["home", "ctrl-right"], "ab cd ef", "ab cd ef", 3),
    ("Ctrl-F", ["home", "ctrl-f"], "ab cd ef", "ab cd ef", 3),
    ("Ctrl-End", ["home", "right", "right", "ctrl-end"], "abcdef", "ab", 2),
    ("Ctrl-E", ["home", "right", "ctrl-e"], "abcdef", "a", 1),
    ("Esc", ["esc"], "abc", "", 0),
    ("Ctrl-U", ["ctrl-u"], "abc", "", 0),
    ("Overwrite", ["home", "x"], "abc", "xbc", 1),
    ("Ins", ["home", "insert", "x"], "abc", "xabc", 1),
    ("Ctrl-R", ["home", "ctrl-r", "x"], "abc", "xabc", 1),
    ("A moving key ends insert mode", ["home", "insert", "right", "x"], "abc", "axc", 2),
    ("Tab", ["tab", "x"], "ab", "ab      x", 9),
    ("Ctrl-I", ["ctrl-i"], "abc", "abc     ", 8),
    ("Up beeps and changes nothing", ["up"], "abc", "abc", 3),
]


def _clear(case):
    case.keys("esc")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT)


def editing_keys(case):
    start_at_old_path_prompt(case)
    for what, keys, start_text, reply, index in EDITING_KEYS:
        try:
            case.type(start_text)
            case.wait_prompt(ROW, d.OLD_PATH_PROMPT, start_text)
            case.keys(*keys)
            screen = case.wait_row(ROW, d.OLD_PATH_PROMPT + reply,
                                   (len(d.OLD_PATH_PROMPT) + index + 1, ROW),
                                   f"{what}: the reply {reply!r} with the cursor at index {index}")
            faults = row_faults(screen, ROW, text_row(d.OLD_PATH_PROMPT + reply, d.LIGHT_GREEN))
            case.expect_no_faults([f"{what}: {fault}" for fault in faults], screen)
        except CaseFailure as failure:
            case.faults.append(str(failure))
        _clear(case)
    # Enter ends the reply.
    case.type("c:\\games\\cards\n")
    case.wait_prompt(ROW + 3, d.CONFIRM_OLD)
    end_at_break(case)


CASES = [editing_keys]
