"""Another process doing one thing to the rename's names over and over while the program runs:
making, removing or replacing the new name, or swapping the old one. A racer itself never
destroys content: it makes names only where they are free (mkdir, link, O_EXCL), renames only to
names of its own that are free or over empty folders, and removes only empty folders and links
it made; so whatever content is lost or replaced afterwards, the program lost or replaced it.

Each racer has a tree to start from, the paths the program is asked to rename, one step of its
work, and a check of the tree after the run: the problems found, each counted as content lost,
an entry replaced, or anything else."""

import os
import signal

from program_run import make_tree, private_names, tree_of

FOLDER_TREE = ["folder games", "folder games/cards", "file games/cards/deck.txt: ace of spades"]
FILE_TREE = ["folder games", "file games/notes.txt: keep me"]
THEIRS = "theirs"


def _quiet(call, *args):
    """One step of a racer: what fails (the name taken, or gone) is simply not done."""
    try:
        call(*args)
        return True
    except OSError:
        return False


def _contents(tree):
    """Each file's content with the names it has."""
    found = {}
    for line in tree:
        if line.startswith("file "):
            name, content = line[5:].split(": ", 1)
            found.setdefault(content, []).append(name)
    return found


def _check_kept(tree, contents, problems):
    held = _contents(tree)
    for content in contents:
        if content not in held:
            problems.append(("lost", f"no file holds {content!r}"))


class Racer:
    name = ""
    tree = []
    old_path = ""
    new_path = ""

    def __init__(self, games, pace):
        self.games = games  # the folder games of the run
        self.pace = pace    # round trips to the file system before each step
        self.made = False   # something of the racer's own took the new name

    def pause(self):
        """Lets the program on for a while (each run another while, so that the racer's steps
        meet the program's at every point of its run): a count of looks at the folder, each a
        round trip to the file system's daemon."""
        for _ in range(self.pace):
            os.stat(self.games)

    def step(self):
        raise NotImplementedError

    def check(self, outcome, tree):
        raise NotImplementedError


class EmptyFolderComesAndGoes(Racer):
    """An empty folder under the new name, made and removed again: the instant that the
    placeholder leaves open. Such an empty folder may be replaced; content never is."""
    name = "folder: empty new name made, removed"
    tree = FOLDER_TREE
    old_path, new_path = "c:\\games\\cards", "c:\\games\\deck"

    def step(self):
        if _quiet(os.mkdir, os.path.join(self.games, "DECK")):
            _quiet(os.rmdir, os.path.join(self.games, "DECK"))

    def check(self, outcome, tree):
        problems = []
        _check_kept(tree, ["ace of spades"], problems)
        where = "DECK" if outcome == "renamed" else "cards"
        if f"file games/{where}/deck.txt: ace of spades" not in tree:
            problems.append(("other", f"{outcome}, but the folder is not {where}"))
        return problems


class NewNameMadeWithContent(Racer):
    """The new name made once, as soon as it is free, with content of the racer's own."""

    def step(self):
        if not self.made:
            self.made = self.make()

    def check(self, outcome, tree):
        problems = []
        _check_kept(tree, self.kept + ([THEIRS] if self.made else []), problems)
        if self.made and outcome == "renamed":
            problems.append(("replaced", "renamed over the new name that the racer made"))
        if not self.made and outcome == "refused":
            problems.append(("other", "refused, yet the new name was free"))
        if outcome == "renamed" and not self.holds_ours(tree):
            problems.append(("other", "renamed, yet the new name does not hold the old entry"))
        return problems


class FolderNewNameMade(NewNameMadeWithContent):
    name = "folder: new name made with content"
    tree = FOLDER_TREE
    old_path, new_path = "c:\\games\\cards", "c:\\games\\deck"
    kept = ["ace of spades"]

    def make(self):
        deck = os.path.join(self.games, "DECK")
        if not _quiet(os.mkdir, deck):
            return False
        with open(os.path.join(deck, "theirs.txt"), "w") as file:
            file.write(THEIRS)
        return True

    def holds_ours(self, tree):
        return "file games/DECK/deck.txt: ace of spades" in tree


class FileNewNameMade(NewNameMadeWithContent):
    name = "file: new name made with content"
    tree = FILE_TREE
    old_path, new_path = "c:\\games\\notes.txt", "c:\\games\\memo.txt"
    kept = ["keep me"]

    def make(self):
        try:
            made = os.open(os.path.join(self.games, "MEMO.TXT"),
                           os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        except OSError:
            return False
        os.write(made, THEIRS.encode())
        os.close(made)
        return True

    def holds_ours(self, tree):
        return "file games/MEMO.TXT: keep me" in tree


class FolderNewNameReplaced(Racer):
    """A folder with content of the racer's own stands under the new name, and the racer takes
    it away and puts it back over and over (a folder is renamed only over an empty one)."""
    name = "folder: new name replaced"
    tree = FOLDER_TREE + ["folder games/DECK", f"file games/DECK/theirs.txt: {THEIRS}"]
    old_path, new_path = "c:\\games\\cards", "c:\\games\\deck"

    def step(self):
        deck = os.path.join(self.games, "DECK")
        hold = os.path.join(self.games, "racer-hold")
        if not os.path.lexists(hold):
            _quiet(os.rename, deck, hold)
        _quiet(os.rename, hold, deck)

    def check(self, outcome, tree):
        problems = []
        _check_kept(tree, ["ace of spades", THEIRS], problems)
        if len(_contents(tree).get(THEIRS, [])) != 1:
            problems.append(("other", "the racer's file is not under one name"))
        old_kept = "file games/cards/deck.txt: ace of spades" in tree
        if old_kept == (outcome == "renamed"):
            problems.append(("other", f"{outcome}, yet the old folder is "
                                      f"{'still' if old_kept else 'not'} there"))
        return problems


class SourceSwapped(Racer):
    """The old name and another entry swapped over and over, without RENAME_EXCHANGE (these file
    systems refuse it): through names of the racer's own, and for files by links, so that
    nothing is ever replaced by the racer."""

    def check(self, outcome, tree):
        problems = []
        _check_kept(tree, self.kept, problems)
        new_name = self.new_entry(tree)
        if outcome == "refused" and new_name:
            problems.append(("other", f"refused, yet the new name stays: {new_name}"))
        if outcome == "renamed" and not new_name:
            problems.append(("other", "renamed, yet the new name is missing"))
        return problems


class FolderSourceSwapped(SourceSwapped):
    name = "folder: old name swapped"
    tree = FOLDER_TREE + ["folder games/other", "file games/other/other.txt: other"]
    old_path, new_path = "c:\\games\\cards", "c:\\games\\deck"
    kept = ["ace of spades", "other"]

    def step(self):
        names = [os.path.join(self.games, name) for name in ("cards", "other", "racer-hold")]
        cards, other, hold = names
        if not os.path.lexists(hold) and _quiet(os.rename, cards, hold):
            if _quiet(os.rename, other, cards):
                _quiet(os.rename, hold, other)

    def new_entry(self, tree):
        return [line for line in tree if line.startswith("folder games/DECK")]


class FileSourceSwapped(SourceSwapped):
    name = "file: old name swapped"
    tree = FILE_TREE + ["file games/other.txt: other"]
    old_path, new_path = "c:\\games\\notes.txt", "c:\\games\\memo.txt"
    kept = ["keep me", "other"]

    def step(self):
        """One swap, by links: it fills again only the names that it emptied itself."""
        notes, other, a, b = (os.path.join(self.games, name)
                              for name in ("notes.txt", "other.txt", "racer-a", "racer-b"))
        if not _quiet(os.rename, notes, a):
            return
        if not _quiet(os.rename, other, b):
            self._link_back(a, notes)
            return
        self._link_back(b, notes)
        self._link_back(a, other)

    @staticmethod
    def _link_back(held, name):
        if _quiet(os.link, held, name):
            os.unlink(held)

    def new_entry(self, tree):
        return [line for line in tree if line.startswith("file games/MEMO.TXT")]


RACERS = [EmptyFolderComesAndGoes, FolderNewNameMade, FileNewNameMade, FolderNewNameReplaced,
          FolderSourceSwapped, FileSourceSwapped]


def race_once(racer_class, folder, run, pace):
    """One run of the program (run(old_path, new_path) gives its outcome) while the racer works
    in folder, pausing for `pace` round trips before each step: the outcome and the problems
    found."""
    make_tree(folder, racer_class.tree)
    racer = racer_class(os.path.join(folder, "games"), pace)
    begun_read, begun_write = os.pipe()
    made_read, made_write = os.pipe()
    pid = os.fork()
    if pid == 0:
        _race(racer, begun_write, made_write)
    os.close(begun_write)
    os.close(made_write)
    try:
        if os.read(begun_read, 1) != b"r":
            raise RuntimeError(f"the racer {racer.name} did not begin")
        outcome = run(racer.old_path, racer.new_path)
    finally:
        os.kill(pid, signal.SIGTERM)  # the racer's own child: it stops after its current step
        os.waitpid(pid, 0)
        os.close(begun_read)
    racer.made = os.read(made_read, 1) == b"m"
    os.close(made_read)
    tree = tree_of(folder)
    problems = racer.check(outcome, tree)
    left = private_names(folder)
    if left:
        problems.append(("left", f"left behind: {left}"))
    return outcome, problems


def _race(racer, begun, made):
    """The racer's process: says that it runs, steps until SIGTERM, then tells whether it made
    the new name."""
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    code = 0
    try:
        os.write(begun, b"r")
        while not stopping:
            racer.pause()
            racer.step()
        os.write(made, b"m" if racer.made else b"-")
    except BaseException:  # a racer that breaks says so by its parent's missing answers
        code = 1
    os._exit(code)


