"""The dialogue's rows as the Linux console shows them: the texts and colours the end-to-end
tests expect (tests/e2e/dialogue_rows.h, tests/e2e/typical_run_test.cpp), as attribute bytes."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "real_terminals"))
from dialogue_texts import (BREAK, CONFIRM_PROMPT, FINAL_PROMPT, HIT_ANY_KEY,  # noqa: E402,F401
                            NEW_PROMPT, OLD_PROMPT)

from console_screen import any_text_row, empty_row, text_row  # noqa: E402

# PC colours on a black background: the attribute byte is the colour number.
CYAN = 3
MAGENTA = 5
LIGHT_BLUE = 9
LIGHT_GREEN = 10
LIGHT_RED = 12
YELLOW = 14

OLD_PROMPT_ROW = 6


def banner():
    return [text_row("RENFOLD Directory Renaming Utility - Version 1.1", LIGHT_BLUE),
            any_text_row(LIGHT_BLUE)]


def old_path_question(reply=""):
    return [empty_row(),
            text_row("Enter the complete path of the directory you wish to rename.", LIGHT_GREEN),
            text_row("For example: `C:\\GAMES\\CARDS' (without quotation marks)", LIGHT_GREEN),
            text_row(OLD_PROMPT + reply, LIGHT_GREEN)]


def old_path_confirmation(reply=""):
    return [empty_row(),
            text_row("The directory you have chosen to rename is `C:\\GAMES\\CARDS'", YELLOW),
            text_row(CONFIRM_PROMPT + reply, YELLOW)]


def new_path_question(reply=""):
    return [empty_row(),
            text_row("Enter the complete path of the new directory.", CYAN),
            text_row("For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).", CYAN),
            text_row(NEW_PROMPT + reply, CYAN)]


def final_confirmation(reply=""):
    return [text_row("C:\\GAMES\\CARDS will be renamed to C:\\GAMES\\SOLITAIRE", LIGHT_RED),
            text_row(FINAL_PROMPT + reply, LIGHT_RED)]


def result():
    return [text_row("C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE", MAGENTA)]
