"""The dialogue's prompts and texts as the screen shows them."""

OLD_PROMPT = "Directory (or Ctrl-C to quit):? "
CONFIRM_PROMPT = "Is this correct (Y/N or Ctrl-C to quit)? "
NEW_PROMPT = "Directory (or Ctrl-C to quit)? "
FINAL_PROMPT = "Is this correct (Y/N)? "
BREAK = "*Break*"
HIT_ANY_KEY = "Hit any key to return to system"
INVALID_DRIVE = "Invalid drive specification."
