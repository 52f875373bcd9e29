"""Keys as a browser delivers them to the page: each press is the browser's own input event
(Input.dispatchKeyEvent), so xterm.js sees keydown, keypress and keyup as from a person's
keyboard, modifier keys pressed first and released last. Keys are named as the X keysyms the
other terminals' tests use ("Home", "ctrl+Left"), characters are typed on a US layout."""

# X key name: (DOM key, DOM code, Windows key code, text the key types or None, location)
NAMED = {
    "Return": ("Enter", "Enter", 13, "\r", 0),
    "BackSpace": ("Backspace", "Backspace", 8, None, 0),
    "Tab": ("Tab", "Tab", 9, None, 0),
    "Escape": ("Escape", "Escape", 27, None, 0),
    "space": (" ", "Space", 32, " ", 0),
    "Prior": ("PageUp", "PageUp", 33, None, 0),
    "Next": ("PageDown", "PageDown", 34, None, 0),
    "End": ("End", "End", 35, None, 0),
    "Home": ("Home", "Home", 36, None, 0),
    "Left": ("ArrowLeft", "ArrowLeft", 37, None, 0),
    "Up": ("ArrowUp", "ArrowUp", 38, None, 0),
    "Right": ("ArrowRight", "ArrowRight", 39, None, 0),
    "Down": ("ArrowDown", "ArrowDown", 40, None, 0),
    "Insert": ("Insert", "Insert", 45, None, 0),
    "Delete": ("Delete", "Delete", 46, None, 0),
    "Pause": ("Pause", "Pause", 19, None, 0),
    "Print": ("PrintScreen", "PrintScreen", 44, None, 0),
    "Num_Lock": ("NumLock", "NumLock", 144, None, 0),
    "Scroll_Lock": ("ScrollLock", "ScrollLock", 145, None, 0),
    "KP_Multiply": ("*", "NumpadMultiply", 106, "*", 3),
    **{f"F{n}": (f"F{n}", f"F{n}", 111 + n, None, 0) for n in range(1, 13)},
}
# Ctrl+Pause is the Break key: the browser names it Cancel, with key code 3.
WITH_CTRL = {"Pause": ("Cancel", "Pause", 3, None, 0)}

# Characters of a US keyboard: (character without Shift, with Shift, DOM code, key code)
US_KEYS = [("`", "~", "Backquote", 192), ("-", "_", "Minus", 189), ("=", "+", "Equal", 187),
           ("[", "{", "BracketLeft", 219), ("]", "}", "BracketRight", 221),
           ("\\", "|", "Backslash", 220), (";", ":", "Semicolon", 186),
           ("'", '"', "Quote", 222), (",", "<", "Comma", 188), (".", ">", "Period", 190),
           ("/", "?", "Slash", 191)]
US_KEYS += [(digit, shifted, f"Digit{digit}", ord(digit))
            for digit, shifted in zip("1234567890", "!@#$%^&*()")]
US_KEYS += [(letter, letter.upper(), f"Key{letter.upper()}", ord(letter.upper()))
            for letter in "abcdefghijklmnopqrstuvwxyz"]
X_CHARACTER_NAMES = {"equal": "=", "minus": "-", "comma": ",", "period": ".", "slash": "/",
                     "backslash": "\\", "semicolon": ";", "grave": "`"}

# DevTools modifier bits, and the modifier keys themselves
MODIFIERS = {"alt": (1, "Alt", "AltLeft", 18), "ctrl": (2, "Control", "ControlLeft", 17),
             "shift": (8, "Shift", "ShiftLeft", 16)}


def _character_key(character):
    """(key, code, key code, text, location, needs Shift) for a character of the US layout."""
    if character == " ":
        return (*NAMED["space"], False)
    for plain, shifted, code, key_code in US_KEYS:
        if character in (plain, shifted):
            return character, code, key_code, character, 0, character == shifted
    raise ValueError(f"no key of the US layout types {character!r}")


class BrowserKeyboard:
    def __init__(self, browser):
        self.browser = browser

    def _press(self, key, code, key_code, text, location, modifier_names):
        held = 0
        for name in modifier_names:
            bit, mod_key, mod_code, mod_key_code = MODIFIERS[name]
            held |= bit
            self._event("rawKeyDown", mod_key, mod_code, mod_key_code, held, location=1)
        # A key that types gives its text with the press: the browser's keypress and input.
        # With Ctrl or Alt held it types nothing, as on a real keyboard.
        types = text is not None and not held & (MODIFIERS["ctrl"][0] | MODIFIERS["alt"][0])
        self._event("keyDown" if types else "rawKeyDown", key, code, key_code, held,
                    text if types else None, location)
        self._event("keyUp", key, code, key_code, held, location=location)
        for name in reversed(modifier_names):
            bit, mod_key, mod_code, mod_key_code = MODIFIERS[name]
            held &= ~bit
            self._event("keyUp", mod_key, mod_code, mod_key_code, held, location=1)

    def _event(self, kind, key, code, key_code, modifiers, text=None, location=0):
        event = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                 "nativeVirtualKeyCode": key_code, "modifiers": modifiers,
                 "location": location}
        if text is not None:
            event["text"] = event["unmodifiedText"] = text
        self.browser.key_event(event)

    def keys(self, *names):
        """X key names with + for chords: "Home", "ctrl+Left", "ctrl+t", "alt+F10"."""
        for name in names:
            *modifier_names, key_name = name.split("+")
            modifier_names = [m.lower() for m in modifier_names]
            if key_name in NAMED:
                key = (WITH_CTRL.get(key_name) if "ctrl" in modifier_names else None) or \
                    NAMED[key_name]
                self._press(*key, modifier_names)
                continue
            character = X_CHARACTER_NAMES.get(key_name, key_name)
            key, code, key_code, text, location, shift = _character_key(character)
            if shift and "shift" not in modifier_names:
                modifier_names.append("shift")
            self._press(key, code, key_code, text, location, modifier_names)

    def type(self, text):
        for character in text:
            key, code, key_code, typed, location, shift = _character_key(character)
            self._press(key, code, key_code, typed, location, ["shift"] if shift else [])
