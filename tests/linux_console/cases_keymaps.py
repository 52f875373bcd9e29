"""Keymaps of the console-data package, loaded in the emulated PC with loadkeys: the same keys
typed once with the console's own translation (the reference) and once at the program's prompt
must give the same reply. The console's output is taken through the line editor's eyes: Delete
removes the character before it, Esc clears the line, and a character code page 437 lacks (or
has only as the symbol of a control code) beeps and types nothing."""
import dialogue_rows as d
from case_steps import end_at_break
from console_case import K_UNICODE, CaseFailure

K_XLATE = 1
ROW = d.OLD_PROMPT_ROW
NUM_LOCK_FLAG = 2

# (name, keymap under /usr/share/keymaps, keyboard mode, sendkey names typed).
KEYMAPS = [
    ("german", "i386/qwertz/de-latin1.kmap", K_UNICODE, [
        # A dead acute met by Esc: the accent first, then Esc clears the line.
        "equal", "esc", "e",
        # Z and Y swapped, the umlauts and sharp s, AltGr's @, mu, currency sign and backslash.
        "y", "z", "minus", "bracket_left", "shift-bracket_left", "apostrophe", "semicolon",
        "alt_r-q", "alt_r-m", "alt_r-e", "alt_r-minus",
        # Dead keys through the console's compose table: acute, acute with space, circumflex.
        "equal", "e", "equal", "spc", "grave_accent", "a",
        # A dead acute met by Delete (Backspace): the accent first, then Delete takes it away.
        "x", "equal", "backspace",
        # The keypad's decimal key (Num Lock on) is KP_Comma.
        "kp_decimal"]),
    # The same keymap, loaded in Unicode, with the console in its 8-bit mode (kbd_mode -a).
    ("german_8bit", "i386/qwertz/de-latin1.kmap", K_XLATE, [
        "y", "minus", "bracket_left", "alt_r-q", "kp_decimal", "equal", "e"]),
    ("french", "i386/azerty/fr-latin1.kmap", K_UNICODE, [
        "q", "a", "w", "2", "7", "9", "0", "shift-2",
        # Dead circumflex and dead diaeresis, AltGr's @, the dead tilde with a letter it does not
        # compose with.
        "bracket_left", "e", "shift-bracket_left", "e", "alt_r-0", "semicolon", "m",
        "alt_r-2", "a"]),
    ("greek", "i386/qwerty/gr.kmap", K_UNICODE, [
        # Alt+Shift locks the Greek tables (CtrlL_Lock: tables 64 and up); beta beeps.
        "a", "alt-shift", "a", "p", "s", "t", "d", "e", "f", "b", "shift-g", "shift-s",
        "shift-f", "shift-u", "shift-v", "alt-shift", "a",
        # The Windows key is CtrlL itself, held.
        "meta_l-a", "meta_l-shift-s"]),
]


def as_typed(text):
    """The reply the line editor makes of characters typed in order."""
    reply = ""
    for char in text:
        if char in "\x7f\x08":
            reply = reply[:-1]
        elif char == "\x1b":
            reply = ""
        elif ord(char) >= 0x20:
            try:
                if char.encode("cp437")[0] >= 0x20:
                    reply += char
            except UnicodeEncodeError:
                pass  # the program beeps
    return reply


def reference(case, mode, strokes):
    """What the console's own translation gives for the strokes, in its mode."""
    case.ask("record", 30000)
    case.keys(*strokes, "ret")
    lines = case.ask("recorded", seconds=60)
    raw = bytes.fromhex(lines[0] if lines else "")
    text = raw.decode("utf-8" if mode == K_UNICODE else "latin-1")
    if not text.endswith("\r"):
        raise CaseFailure(f"the console's translation gave {raw!r}, without the Enter")
    return text[:-1]


def _keymap_case(name, keymap, mode, strokes):
    def case_function(case):
        case.ask("loadkeys", keymap)
        try:
            case.ask("setmode", mode)
            case.ask("setflags", NUM_LOCK_FLAG)
            expected = as_typed(reference(case, mode, strokes))
            case.prepare("games/cards")
            case.start(mode=mode)
            case.wait_prompt(ROW, d.OLD_PATH_PROMPT)
            case.press(strokes, f"the program to read the keys of the {name} keymap")
            screen = case.screen()
            shown = screen.row_text(ROW)
            case.expect(shown == (d.OLD_PATH_PROMPT + expected).rstrip(" "),
                        f"the reply reads {shown[len(d.OLD_PATH_PROMPT):]!r}; the console's own "
                        f"translation gives {expected!r}", screen)
            end_at_break(case)
        finally:
            case.ask("bootkeys")
            case.ask("setmode", K_UNICODE)
            case.ask("setflags", 0)
    case_function.__name__ = f"{name}_keymap_as_the_console_translates_it"
    return case_function


CASES = [_keymap_case(*keymap) for keymap in KEYMAPS]

