"""Keys of the line editor that a terminal sends in a form the program does not decode yet:
reported, not failed, until the decoder learns them."""

# terminal name: [key names as the rounds of editing_keys.py call them]
KNOWN_GAPS = {}
