"""The runs a user makes on a file system: a folder and a file renamed, a symbolic link renamed as
itself, a taken new name and a rename in case only refused; each in both programs, in a fresh
folder, the tree checked afterwards."""

import os
import shutil

from program_run import make_tree, private_names, rename_run, tree_of

BEFORE = ["folder games", "folder games/cards", "folder games/cards/saved",
          "file games/cards/deck.txt: ace of spades", "file games/notes.txt: keep me",
          "folder games/taken", "link games/link -> notes.txt"]


def _renamed(before, old, new):
    """The tree with the entry old (and all in it) under the name new."""
    moved = []
    for line in before:
        kind, rest = line.split(" ", 1)
        if rest == old or rest.startswith(old + "/") or rest.startswith(old + ": ") or \
                rest.startswith(old + " -> "):
            rest = new + rest[len(old):]
        moved.append(f"{kind} {rest}")
    return sorted(moved)


# name, old path, new path, expected outcome, the tree afterwards (None: as before)
CASES = [
    ("folder", "c:\\games\\cards", "c:\\games\\solitaire", "renamed",
     _renamed(BEFORE, "games/cards", "games/SOLITAIR.E")),
    ("file", "c:\\games\\notes.txt", "c:\\games\\memo.txt", "renamed",
     _renamed(BEFORE, "games/notes.txt", "games/MEMO.TXT")),
    ("symbolic link", "c:\\games\\link", "c:\\games\\newlink", "renamed",
     _renamed(BEFORE, "games/link", "games/NEWLINK")),
    ("taken by a folder", "c:\\games\\cards", "c:\\games\\taken", "refused", None),
    ("taken by a file", "c:\\games\\cards", "c:\\games\\notes.txt", "refused", None),
    ("case only", "c:\\games\\cards", "c:\\games\\CARDS", "refused", None),
]


def run_typical_cases(report, mount, programs):
    for program in programs:
        for name, old, new, outcome, after in CASES:
            folder = os.path.join(mount.point, "typical")
            make_tree(folder, BEFORE)
            before = tree_of(folder)
            got = rename_run(program, folder, old, new)
            problems = []
            if got != outcome:
                problems.append(f"{got}, not {outcome}")
            tree = tree_of(folder)
            if tree != (after if after is not None else before):
                problems.append(f"tree {tree}")
            if private_names(folder):
                problems.append(f"left {private_names(folder)}")
            report.check(mount.name, os.path.basename(program), name, problems)
            shutil.rmtree(folder)
