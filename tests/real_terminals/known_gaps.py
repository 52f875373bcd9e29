"""Keys of the line editor that a terminal does not send in any form the program could decode
(or sends in a form it does not decode yet): reported, not failed."""

# terminal name: [key names as the rounds of editing_keys.py call them]
KNOWN_GAPS = {
    # PuTTY sends nothing for Ctrl-End (nor for Ctrl-Home, Ctrl-PgUp, Ctrl-PgDn).
    "pterm": ["Ctrl-End"],
}
