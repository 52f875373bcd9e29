"""The keyboard watch on the PC keyboard: the pause and what ends it, the break key, the
printer copy, and the end key wait."""
import dialogue_rows as d
from case_steps import end_at_break, expect_end, start_at_old_path_prompt
from console_case import CaseFailure, wait_printed
from console_screen import PLAIN, rows_faults, text_row, Row

ROW = d.OLD_PROMPT_ROW
PAUSE_KEYS = [("Pause", "pause"), ("Ctrl+Num Lock", "ctrl-num_lock")]


def pause_swallows_the_next_key(case):
    start_at_old_path_prompt(case)
    for what, key in PAUSE_KEYS:
        try:
            case.type("ab")
            case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "ab")
            case.press([key], f"the program to take {what}")
            case.press(["x"], f"the key that ends the pause after {what}")
            case.type("y")
            case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "aby")
        except CaseFailure as failure:
            case.faults.append(f"{what}: {failure}")
        case.keys("esc")
        case.wait_prompt(ROW, d.OLD_PATH_PROMPT)
    end_at_break(case)


def ctrl_break_resumes_a_pause(case):
    start_at_old_path_prompt(case)
    case.type("ab")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "ab")
    case.press(["ctrl-num_lock"], "the program to take the pause")
    case.press(["ctrl-pause"], "the program to take Ctrl+Break while paused")
    case.expect(case.state() == "running", "Ctrl+Break while paused ended the program")
    case.type("x")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "abx")
    end_at_break(case)


def ctrl_break_breaks(case):
    start_at_old_path_prompt(case)
    case.type("c:\\games")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "c:\\games")
    case.keys("ctrl-pause")
    screen = case.wait_row(ROW + 1, d.HIT_ANY_KEY)
    case.wait_asleep(case.bytes_read(), "the end key wait")
    case.keys("a")
    expect_end(case, "exit 0")
    screen = case.screen()
    rows = d.banner() + d.old_path_question()[:-1] + [
        Row([(d.OLD_PATH_PROMPT + "c:\\games", d.LIGHT_GREEN), (d.BREAK, PLAIN)]),
        text_row(d.HIT_ANY_KEY, PLAIN)]
    case.expect_no_faults(rows_faults(screen, 1, rows), screen)
    case.expect(screen.cursor == (1, ROW + 2), f"the cursor ends at {screen.cursor}", screen)


def modifier_keys_do_not_end_the_key_wait(case):
    start_at_old_path_prompt(case)
    case.keys("ctrl-c")
    case.wait_row(ROW + 1, d.HIT_ANY_KEY)
    case.wait_asleep(case.bytes_read(), "the end key wait")
    for what, key in (("Shift", "shift"), ("right Shift", "shift_r"), ("Ctrl", "ctrl"),
                      ("Alt", "alt")):
        case.press([key], f"the program to read {what}")
        case.expect(case.state() == "running", f"{what} alone ended the end key wait")
    case.keys("a")
    expect_end(case, "exit 0")


def ctrl_print_screen_copies_to_the_printer(case):
    start_at_old_path_prompt(case)
    case.press(["ctrl-print"], "the program to switch the printer copy on")
    case.type("c:\\games\\cards\n")
    case.wait_prompt(ROW + 3, d.CONFIRM_OLD)
    case.press(["ctrl-print"], "the program to switch the printer copy off")
    wait_printed(case, ["c:\\games\\cards\r\n",
                        "The directory you have chosen to rename is `C:\\GAMES\\CARDS'\r\n",
                        d.CONFIRM_OLD], "the reply and the text after it")
    case.type("n\n")
    case.wait_prompt(ROW + 7, d.OLD_PATH_PROMPT)
    printed = wait_printed(case, [d.CONFIRM_OLD], "the copy to stay as it was")
    case.expect("Enter the complete path" not in printed,
                f"the printer copy went on after it was switched off: {printed!r}")
    end_at_break(case)


CASES = [pause_swallows_the_next_key, ctrl_break_resumes_a_pause, ctrl_break_breaks,
         modifier_keys_do_not_end_the_key_wait, ctrl_print_screen_copies_to_the_printer]
