"""What a redirected run writes, as a regular expression of its bytes: the dialogue's texts with
CR LF line ends and the replies echoed (as tests/e2e/transcript_patterns.cpp has them); only the
banner's second line and the address of a fatal report are left open. Redirected replies and
output are the PC's bytes (code page 437); the command line is the locale's (UTF-8)."""
import re

BANNER = (re.escape(b"RENFOLD Directory Renaming Utility - Version 1.1\r\n")
          + rb"[^\r\n]*" + re.escape(b"\r\n"))
ASK_OLD = (b"\r\nEnter the complete path of the directory you wish to rename.\r\n"
           b"For example: `C:\\GAMES\\CARDS' (without quotation marks)\r\n"
           b"Directory (or Ctrl-C to quit):? ")
ASK_NEW = (b"\r\nEnter the complete path of the new directory.\r\n"
           b"For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).\r\n"
           b"Directory (or Ctrl-C to quit)? ")
NOT_FOUND = b"Path not found.  Please reenter old directory.\r\n"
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
    return (b"\r\nThe directory you have chosen to rename is `" + _shown(old) + b"'\r\n"
            b"Is this correct (Y/N or Ctrl-C to quit)? y\r\n"
            + ASK_NEW + new.encode("cp437") + b"\r\n"
            + _shown(old) + b" will be renamed to " + _shown(new) + b"\r\n"
            b"Is this correct (Y/N)? y\r\n")


def renamed(old, new):
    """The run with the old path on the command line that renames it to new."""
    return BANNER + re.escape(_confirmations(old, new)
                              + _shown(old) + b" renamed " + _shown(new) + b"\r\n")


def refused(old, new):
    """The same run when the rename fails: the recovery message, and the end of the input at
    the old path's question."""
    return (BANNER + re.escape(_confirmations(old, new) + NOT_FOUND + ASK_OLD)
            + INPUT_PAST_END)
