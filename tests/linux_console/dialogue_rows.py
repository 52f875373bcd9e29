"""The dialogue's rows as the Linux console shows them: the texts and colours the end-to-end
tests expect (tests/support/dialogue_texts.json, through the real terminals' dialogue_texts), as
attribute bytes."""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "real_terminals"))
from dialogue_texts import (BREAK, CHOSEN, CONFIRM_FINAL, CONFIRM_OLD, CYAN,  # noqa: E402,F401
                            ENTER_NEW_PATH, ENTER_OLD_PATH, HIT_ANY_KEY, LIGHT_BLUE, LIGHT_GREEN,
                            LIGHT_RED, MAGENTA, NEW_EXAMPLE, NEW_PATH_PROMPT, OLD_EXAMPLE,
                            OLD_PATH_PROMPT, RENAMED, TITLE, WILL_BE_RENAMED, YELLOW)

from console_screen import any_text_row, empty_row, text_row  # noqa: E402

# The paths of the typical run, as the dialogue shows them.
OLD_PATH = "C:\\GAMES\\CARDS"
NEW_PATH = "C:\\GAMES\\SOLITAIRE"

OLD_PROMPT_ROW = 6


def banner():
    return [text_row(TITLE, LIGHT_BLUE), any_text_row(LIGHT_BLUE)]


def old_path_question(reply=""):
    return [empty_row(),
            text_row(ENTER_OLD_PATH, LIGHT_GREEN),
            text_row(OLD_EXAMPLE, LIGHT_GREEN),
            text_row(OLD_PATH_PROMPT + reply, LIGHT_GREEN)]


def old_path_confirmation(reply=""):
    return [empty_row(),
            text_row(CHOSEN + OLD_PATH + "'", YELLOW),
            text_row(CONFIRM_OLD + reply, YELLOW)]


def new_path_question(reply=""):
    return [empty_row(),
            text_row(ENTER_NEW_PATH, CYAN),
            text_row(NEW_EXAMPLE, CYAN),
            text_row(NEW_PATH_PROMPT + reply, CYAN)]


def final_confirmation(reply=""):
    return [text_row(OLD_PATH + WILL_BE_RENAMED + NEW_PATH, LIGHT_RED),
            text_row(CONFIRM_FINAL + reply, LIGHT_RED)]


def result():
    return [text_row(OLD_PATH + RENAMED + NEW_PATH, MAGENTA)]
