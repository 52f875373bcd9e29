"""Keys of the line editor that a terminal sends in a form the program does not decode yet:
reported, not failed, until the decoder learns them."""

KNOWN_GAPS = {
    "st": ["Ins", "Del", "Ctrl-End"],
}
