"""One case of the file-system suite: a folder of its own on a mounted file system of the
emulated PC, scripted runs of the program there, and checks that record every fault."""
import re
import shlex

import transcript

ANSWER_SECONDS = 60


class CaseFailure(Exception):
    pass


class FsCase:
    def __init__(self, machine, name, mount):
        self.machine = machine
        self.name = name
        self.folder = f"{mount}/{name}"
        self.faults = []

    def sh(self, command, seconds=ANSWER_SECONDS):
        """Runs a shell command in the guest; its output lines, or a failure with them."""
        status, lines = self.machine.ask("run", command.encode().hex(), seconds=seconds)
        if status != 0:
            raise CaseFailure(f"in the guest, {command!r} ended with {status}: {lines}")
        return lines

    def prepare(self, folders=(), files=()):
        """A fresh folder for the case with the given folders and files (path, content)."""
        steps = [f"rm -rf {shlex.quote(self.folder)}", f"mkdir -p {shlex.quote(self.folder)}"]
        steps += [f"mkdir -p {shlex.quote(self.folder + '/' + path)}" for path in folders]
        steps += [f"echo {shlex.quote(content)} >{shlex.quote(self.folder + '/' + path)}"
                  for path, content in files]
        self.sh(" && ".join(steps))

    def run(self, args, replies):
        """A redirected run in the case's folder: (exit status, standard output's bytes)."""
        words = " ".join(shlex.quote(arg) for arg in args)
        lines = self.sh(f"run_renfold {shlex.quote(self.folder)} {shlex.quote(replies.hex())} "
                        + words)
        status = lines[0].removeprefix("status ")
        output = bytes.fromhex(lines[1]) if len(lines) > 1 else b""
        return status, output

    def tree(self):
        """Every entry of the case's folder (its names in UTF-8), a file with its content."""
        lines = self.sh(f"tree {shlex.quote(self.folder)}")
        return [line.encode("latin-1").decode("utf-8", "backslashreplace") for line in lines]

    def fat_names(self):
        """The case folder's entries as the FAT volume keeps them: [(short, long or None)]."""
        entries = []
        for line in self.sh(f"fat_names_probe {shlex.quote(self.folder)}"):
            short, long = line.split()
            entries.append((bytes.fromhex(short).decode(),
                            None if long == "-" else bytes.fromhex(long).decode()))
        return sorted(entries)

    # Checks: each records a fault and the case goes on, so that one run shows them all.
    def expect(self, condition, message):
        if not condition:
            self.faults.append(message)

    def expect_run(self, args, replies, pattern, tree):
        """A run's exit status 0, its output byte for byte and the tree it leaves."""
        status, output = self.run(args, replies)
        self.expect(status == "0", f"{args}: exit status {status}, not 0")
        self.expect(re.fullmatch(pattern, output, re.DOTALL) is not None,
                    f"{args}: the output was\n{output!r}\nnot\n{pattern!r}")
        found = self.tree()
        self.expect(found == tree, f"{args}: the tree is {found}, not {tree}")
        leftovers = [entry for entry in found if "/.renfold-" in entry or "/.nfs" in entry]
        self.expect(not leftovers, f"{args}: left behind: {leftovers}")


def typical_folder(case):
    """c:\\cards (with a file in it) renamed c:\\solitaire: SOLITAIR.E with the file."""
    case.prepare(folders=["cards"], files=[("cards/inside.txt", "kept")])
    case.expect_run(["c:\\cards"], transcript.replies("y", "c:\\solitaire", "y"),
                    transcript.renamed("c:\\cards", "c:\\solitaire"),
                    [".", "./SOLITAIR.E", "./SOLITAIR.E/inside.txt=kept"])


def typical_file(case):
    """The file c:\\notes.txt renamed c:\\letter.txt, its content kept."""
    case.prepare(files=[("notes.txt", "some notes")])
    case.expect_run(["c:\\notes.txt"], transcript.replies("y", "c:\\letter.txt", "y"),
                    transcript.renamed("c:\\notes.txt", "c:\\letter.txt"),
                    [".", "./LETTER.TXT=some notes"])
