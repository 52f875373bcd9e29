"""What the Linux console itself keeps: a remapped key, switching consoles, the keyboard mode
and the lights given back on every end, and the console's own key bytes when the program may
not change the keyboard mode."""
import time

import dialogue_rows as d
from case_steps import end_at_break, expect_end, start_at_old_path_prompt
from console_case import K_MEDIUMRAW, K_UNICODE, WAIT_MS, CaseFailure, wait_printed

ROW = d.OLD_PROMPT_ROW
KEYCODE_Q = 16
KEYCODE_W = 17
PLAIN_TABLE = 0
# K_HOLE, which loadkeys writes for VoidSymbol: the key types nothing.
VOID_SYMBOL = 0x0200
# A Latin-1 keysym (KT_LATIN): é, code page 437 byte 82h.
LATIN_E_ACUTE = 0x00E9
LED_NUM_LOCK = 0x02


def remapped_key_types_its_new_character(case):
    """Q remapped to e acute, W to VoidSymbol (which types nothing)."""
    original = [case.ask("getkey", PLAIN_TABLE, code)[0] for code in (KEYCODE_Q, KEYCODE_W)]
    case.ask("setkey", PLAIN_TABLE, KEYCODE_Q, LATIN_E_ACUTE)
    case.ask("setkey", PLAIN_TABLE, KEYCODE_W, VOID_SYMBOL)
    try:
        start_at_old_path_prompt(case)
        case.press(["a", "q", "w", "b"], "the program to read a, q, w, b")
        case.wait_prompt(ROW, d.OLD_PROMPT, "a\u00e9b")
        end_at_break(case)
    finally:
        for code, value in zip((KEYCODE_Q, KEYCODE_W), original):
            case.ask("setkey", PLAIN_TABLE, code, value)


def _wait_active(case, console):
    deadline = time.monotonic() + WAIT_MS / 1000
    while case.ask("active")[0] != str(console):
        if time.monotonic() > deadline:
            raise CaseFailure(f"console {console} did not come to the screen")
        time.sleep(0.1)


def console_switching_and_back(case):
    start_at_old_path_prompt(case)
    case.type("ab")
    case.wait_prompt(ROW, d.OLD_PROMPT, "ab")
    case.keys("alt-f2")
    _wait_active(case, 2)
    case.keys("alt-f1")
    _wait_active(case, 1)
    case.type("cd")
    case.wait_prompt(ROW, d.OLD_PROMPT, "abcd")
    case.expect(case.keyboard_mode() == K_MEDIUMRAW,
                "the keyboard mode is not medium-raw after the way back")
    end_at_break(case)


def _lights_on_with_num_lock(case):
    """Presses Num Lock at the prompt: the program keeps the lock and shows it on the lights."""
    case.press(["num_lock"], "the program to read Num Lock")
    lights = int(case.lights().split()[0])
    case.expect(lights & LED_NUM_LOCK, f"the Num Lock light is off after Num Lock ({lights})")


def _ending_signal(signal_name, number):
    def case_function(case):
        start_at_old_path_prompt(case)
        mode = case.keyboard_mode()
        case.expect(mode == K_MEDIUMRAW, f"the keyboard mode is {mode}, not medium-raw")
        _lights_on_with_num_lock(case)
        case.signal(signal_name)
        expect_end(case, f"signal {number}")
    case_function.__name__ = f"sig{signal_name.lower()}_gives_the_keyboard_back"
    return case_function


def sigtstp_and_sigcont(case):
    start_at_old_path_prompt(case)
    _lights_on_with_num_lock(case)
    case.signal("TSTP")
    case.wait_state("stopped", "the stop after SIGTSTP")
    case.expect(case.keyboard_mode() == case.mode_before,
                "the keyboard mode was not given back at the stop")
    case.expect(case.lights() == case.lights_before, "the lights were not given back at the stop")
    case.signal("CONT")
    case.wait_mode(K_MEDIUMRAW, "the program's return after SIGCONT")
    case.type("ab")
    case.wait_prompt(ROW, d.OLD_PROMPT, "ab")
    case.signal("TERM")
    expect_end(case, "signal 15")


def console_bytes_when_the_mode_is_refused(case):
    """The program may not change the keyboard mode (every KDSKBMODE fails with EPERM): it
    reads the console's own bytes, Pause as CSI P, F1 as CSI [ A, Ctrl+PrtSc as 1Ch."""
    start_at_old_path_prompt(case, refuse_mode=True)
    mode = case.keyboard_mode()
    case.expect(mode == K_UNICODE, f"the keyboard mode changed to {mode} although refused")
    case.type("ab")
    case.wait_prompt(ROW, d.OLD_PROMPT, "ab")
    case.press(["f1"], "the program to read F1", byte_count=4)
    case.type("c")
    case.wait_prompt(ROW, d.OLD_PROMPT, "abc")
    case.press(["pause"], "the program to read Pause", byte_count=3)
    case.press(["x"], "the key that ends the pause", byte_count=1)
    case.type("d")
    case.wait_prompt(ROW, d.OLD_PROMPT, "abcd")
    case.keys("esc")
    case.wait_prompt(ROW, d.OLD_PROMPT)
    case.press(["ctrl-print"], "the program to switch the printer copy on", byte_count=1)
    case.type("c:\\games\\cards\n")
    case.wait_prompt(ROW + 3, d.CONFIRM_PROMPT)
    case.press(["ctrl-print"], "the program to switch the printer copy off", byte_count=1)
    wait_printed(case, ["c:\\games\\cards\r\n"], "the reply at the printer")
    end_at_break(case)


CASES = [remapped_key_types_its_new_character, console_switching_and_back,
         _ending_signal("TERM", 15), _ending_signal("HUP", 1), sigtstp_and_sigcont,
         console_bytes_when_the_mode_is_refused]
