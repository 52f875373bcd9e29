"""Typing on the emulated PC's PS/2 keyboard: characters of a US layout as QEMU monitor key
names (sendkey), which the keyboard sends as real scan codes."""

_NAMED = {
    " ": "spc", "\\": "backslash", ".": "dot", ",": "comma", "/": "slash", "-": "minus",
    "=": "equal", ";": "semicolon", "'": "apostrophe", "`": "grave_accent",
    "[": "bracket_left", "]": "bracket_right", "\n": "ret", "\t": "tab",
}
_SHIFTED = {
    ":": "semicolon", '"': "apostrophe", "_": "minus", "+": "equal", "<": "comma", ">": "dot",
    "?": "slash", "|": "backslash", "~": "grave_accent", "{": "bracket_left",
    "}": "bracket_right", "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7",
    "*": "8", "(": "9", ")": "0",
}


def key_of(char):
    """The sendkey name that types char."""
    if char.islower() or char.isdigit():
        return char
    if char.isupper():
        return "shift-" + char.lower()
    if char in _NAMED:
        return _NAMED[char]
    if char in _SHIFTED:
        return "shift-" + _SHIFTED[char]
    raise ValueError(f"no key types {char!r}")


def keys_of(text):
    return [key_of(char) for char in text]
