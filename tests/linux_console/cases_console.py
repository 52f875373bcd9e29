"""What the Linux console itself keeps: a remapped key, switching consoles, the keyboard mode
and the lights given back on every end, and the console's own key bytes when the program may
not change the keyboard mode."""
import time

import dialogue_rows as d
from case_steps import end_at_break, expect_end, start_at_old_path_prompt
from console_case import K_MEDIUMRAW, K_UNICODE, WAIT_MS, CaseFailure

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
        case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "a\u00e9b")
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
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "ab")
    case.keys("alt-f2")
    _wait_active(case, 2)
    case.keys("alt-f1")
    _wait_active(case, 1)
    case.type("cd")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "abcd")
    case.expect(case.keyboard_mode() == K_MEDIUMRAW,
                "the keyboard mode is not medium-raw after the way back")
    end_at_break(case)


def _lights_on_with_num_lock(case):
    """Presses Num Lock at the prompt: the program keeps the lock and shows it on the lights."""
    case.press(["num_lock"], "the program to read Num Lock")
    lights = int(case.lights().split()[0])
    case.expect(lights & LED_NUM_LOCK, f"the Num Lock light is off after Num Lock ({lights})")


def _wait_until(case, condition, what):
    deadline = time.monotonic() + WAIT_MS / 1000
    while not condition():
        if time.monotonic() > deadline:
            raise CaseFailure(f"timed out waiting for {what}")
        time.sleep(0.05)


def _lights_follow_the_flags(case):
    """After the end, Num Lock in the console's own mode toggles its flag, and the light shows
    it: the lights were handed back to the flags. Pressed twice, to leave the flags as found."""
    for _ in range(2):
        flags_before = int(case.lights().split()[1])
        case.keys("num_lock")
        _wait_until(case, lambda: int(case.lights().split()[1]) != flags_before,
                    "the console to take Num Lock after the end")
        lights, flags = (int(word) for word in case.lights().split())
        case.expect(lights == flags & 7,
                    f"the lights ({lights}) do not follow the lock flags ({flags}) after the end")


def _ending_signal(signal_name, number):
    def case_function(case):
        start_at_old_path_prompt(case)
        mode = case.keyboard_mode()
        case.expect(mode == K_MEDIUMRAW, f"the keyboard mode is {mode}, not medium-raw")
        _lights_on_with_num_lock(case)
        case.signal(signal_name)
        expect_end(case, f"signal {number}")
        _lights_follow_the_flags(case)
    case_function.__name__ = f"sig{signal_name.lower()}_gives_the_keyboard_back"
    return case_function


def hang_up_gives_the_keyboard_back(case):
    """The session's leader ends (a login shell killed): the kernel hangs up the console and the
    program's descriptor answers EIO; the mode, the lights and the lock flags come back all the
    same, through a fresh open of the console."""
    start_at_old_path_prompt(case)
    _lights_on_with_num_lock(case)
    case.ask("hangup", case.name)
    case.expect_mode_given_back()
    _lights_follow_the_flags(case)


def keyboard_held_by_another_run_is_left_alone(case):
    """Another run holds the console's keyboard in medium-raw mode when the program starts (set
    here by hand) and ends while the program runs: the program must not give back that
    program's mode as the console's own."""
    case.prepare("games/cards")
    case.ask("setmode", K_MEDIUMRAW)
    case.start(mode=K_MEDIUMRAW)
    case.wait_prompt(d.OLD_PROMPT_ROW, d.OLD_PATH_PROMPT)
    case.ask("setmode", K_UNICODE)  # the other run ends
    case.signal("TERM")
    state = case.wait_end()
    case.expect(state == "signal 15", f"the program ended with {state}")
    mode = case.keyboard_mode()
    case.expect(mode == K_UNICODE, f"keyboard mode {mode} after the end: the other run's")


def unread_keycodes_are_dropped_at_the_end(case):
    """Keycodes the program never read do not stay for the shell: typed while it is stopped
    (SIGSTOP, which it cannot see), they are dropped when an ending signal gives the mode back."""
    start_at_old_path_prompt(case)
    case.signal("STOP")
    case.wait_state("stopped", "the stop after SIGSTOP")
    case.keys("a")
    _wait_until(case, lambda: int(case.ask("queued")[0]) > 0, "the keycodes of a to wait unread")
    case.signal("TERM")
    case.signal("CONT")
    expect_end(case, "signal 15")
    queued = int(case.ask("queued")[0])
    case.expect(queued == 0, f"{queued} bytes wait unread on the console after the end")


def modifiers_released_on_another_console(case):
    """Shift is held while another program shows console 2 (VT_ACTIVATE, as chvt does) and let
    go there; back on console 1, a letter is typed without Shift."""
    start_at_old_path_prompt(case)
    before = case.bytes_read()
    case.machine.monitor_command("sendkey shift 2000")  # held for 2 seconds
    case.wait_asleep(before + 1, "the program to read the press of Shift")
    case.ask("activate", 2)
    _wait_until(case, lambda: case.ask("shiftstate")[0] == "0", "Shift let go on console 2")
    case.ask("activate", 1)
    if case.bytes_read() != before + 1:
        raise CaseFailure("the release of Shift reached the program: the switch came too late")
    case.type("a")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "a")
    end_at_break(case)


def alt_with_keypad_digits(case):
    """Alt held over keypad digits makes the character of that code, as on the PC: Alt+130 is
    the code page's e acute, Alt+65 is A."""
    start_at_old_path_prompt(case)
    case.press(["num_lock"], "the program to read Num Lock")
    case.press(["alt-kp_1-kp_3-kp_0", "alt-kp_6-kp_5"], "the program to read the Alt codes")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "\u00e9A")
    end_at_break(case)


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
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "ab")
    case.signal("TERM")
    expect_end(case, "signal 15")


def console_bytes_when_the_mode_is_refused(case):
    """The program may not change the keyboard mode (every KDSKBMODE fails with EPERM): it
    reads the console's own bytes, Pause as CSI P, F1 as CSI [ A; Ctrl+PrtSc sends 1Ch, which is
    Ctrl-\\ (the twin of Right) as on every terminal: the byte cannot tell the two apart."""
    start_at_old_path_prompt(case, refuse_mode=True)
    mode = case.keyboard_mode()
    case.expect(mode == K_UNICODE, f"the keyboard mode changed to {mode} although refused")
    case.type("ab")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "ab")
    case.press(["f1"], "the program to read F1", byte_count=4)
    case.type("c")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "abc")
    case.press(["pause"], "the program to read Pause", byte_count=3)
    case.press(["x"], "the key that ends the pause", byte_count=1)
    case.type("d")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "abcd")
    case.keys("esc")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT)
    case.type("ab")
    case.press(["ctrl-print"], "the program to read Ctrl+PrtSc's 1Ch", byte_count=1)
    case.type("c")
    case.wait_prompt(ROW, d.OLD_PATH_PROMPT, "ab c")
    end_at_break(case)


CASES = [remapped_key_types_its_new_character, console_switching_and_back,
         _ending_signal("TERM", 15), _ending_signal("HUP", 1), sigtstp_and_sigcont,
         hang_up_gives_the_keyboard_back, keyboard_held_by_another_run_is_left_alone,
         unread_keycodes_are_dropped_at_the_end, modifiers_released_on_another_console,
         alt_with_keypad_digits, console_bytes_when_the_mode_is_refused]
