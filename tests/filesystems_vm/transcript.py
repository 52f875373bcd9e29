"""What a redirected run writes, as a regular expression of its bytes: the dialogue's texts
(tests/support/dialogue_texts.json) with CR LF line ends and the replies echoed (as
tests/e2e/transcript_patterns.cpp has them); only the
banner's second line and the address of a fatal report are left open. Redirected replies and
output are the PC's bytes (code page 437); the command line is the locale's (UTF-8)."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "real_terminals"))
import dialogue_texts as text  # noqa: E402


def _line(*parts):
    """Texts of the dialogue as one line, in the PC's bytes, with its CR LF."""
    return "".join(parts).encode("cp437") + b"\r\n"


BANNER = re.escape(_line(text.TITLE)) + rb"[^\r\n]*" + re.escape(b"\r\n")
ASK_OLD = (b"\r\n" + _line(text.ENTER_OLD_PATH) + _line(text.OLD_EXAMPLE)
           + text.OLD_PATH_PROMPT.encode("cp437"))
ASK_NEW = (b"\r\n" + _line(text.ENTER_NEW_PATH) + _line(text.NEW_EXAMPLE)
           + text.NEW_PATH_PROMPT.encode("cp437"))
NOT_FOUND = _line(text.RECOVERY)
INPUT_PAST_END = (re.escape(b"\r\nInput past end of file in line No line number in module RFLD"
                            b"     at address ") + rb"[0-9A-F]{4}:[0-9A-F]{4}"
                  + re.escape(b"\r\n"))


def replies(*lines):
    """The standard input of a scripted run: each reply with a CR LF."""
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


def _shown(path):
    """A path as the dialogue shows it: its letters a-z upper-cased."""
    return path.encode("cp437").translate(bytes.maketrans(b"abcdefghijklmnopqrstuvwxyz",
                                                   b"ABCDEFGHIJKLMNOPQRSTUVWXYZ"))


def _confirmations(old, new):
    return (b"\r\n" + text.CHOSEN.encode("cp437") + _shown(old) + b"'\r\n"
            + text.CONFIRM_OLD.encode("cp437") + b"y\r\n"
            + ASK_NEW + new.encode("cp437") + b"\r\n"
            + _shown(old) + text.WILL_BE_RENAMED.encode("cp437") + _shown(new) + b"\r\n"
            + text.CONFIRM_FINAL.encode("cp437") + b"y\r\n")


def renamed(old, new):
    """The run with the old path on the command line that renames it to new."""
    return BANNER + re.escape(_confirmations(old, new)
                              + _shown(old) + text.RENAMED.encode("cp437") + _shown(new) + b"\r\n")


def refused(old, new):
    """The same run when the rename fails: the recovery message, and the end of the input at
    the old path's question."""
    return (BANNER + re.escape(_confirmations(old, new) + NOT_FOUND + ASK_OLD)
            + INPUT_PAST_END)
