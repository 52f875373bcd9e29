"""One scripted run of a program in a folder of a mounted file system, and the folder's tree."""

import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "real_terminals"))
import dialogue_texts as text  # noqa: E402

RECOVERY = text.RECOVERY.encode("cp437")
RUN_TIMEOUT = 30  # seconds: a run takes milliseconds; past this it hangs


class RunFailed(Exception):
    pass


def rename_run(program, folder, old_path, new_path):
    """Runs the program with the folder as drive C:, its replies from a script (standard input
    and output redirected, in a session of its own without a terminal), asking to rename
    old_path to new_path. "renamed", "refused" (the recovery message), or RunFailed."""
    script = f"{old_path}\r\ny\r\n{new_path}\r\ny\r\n".encode()
    try:
        done = subprocess.run([program], cwd=folder, input=script, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True,
                              timeout=RUN_TIMEOUT, check=False)
    except subprocess.TimeoutExpired as expired:
        raise RunFailed(f"{os.path.basename(program)} did not end within {RUN_TIMEOUT} s") \
            from expired
    if done.returncode != 0:
        raise RunFailed(f"exit status {done.returncode}: {done.stderr!r}")
    shown = f"{old_path.upper()}{text.RENAMED}{new_path.upper()}".encode()
    if shown in done.stdout:
        return "renamed"
    if RECOVERY in done.stdout:
        return "refused"
    raise RunFailed(f"neither renamed nor refused: {done.stdout[-300:]!r}")


def tree_of(root):
    """Every entry below root, sorted: "folder a/b", "file a/b: content", "link a/b -> target"."""
    lines = []
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                lines.append(f"link {relative} -> {os.readlink(path)}")
            elif os.path.isdir(path):
                lines.append(f"folder {relative}")
            else:
                with open(path, "rb") as file:
                    lines.append(f"file {relative}: {file.read().decode(errors='replace')}")
    return sorted(lines)


def private_names(root):
    """What the move by link would have left: entries named .renfold-*, anywhere below root."""
    return [line for line in tree_of(root) if "/.renfold-" in "/" + line.split(" ", 1)[1]]


def make_tree(root, entries):
    """Makes "folder x", "file x: content" and "link x -> target" entries below root."""
    for entry in entries:
        kind, rest = entry.split(" ", 1)
        if kind == "folder":
            os.makedirs(os.path.join(root, rest), exist_ok=True)
        elif kind == "file":
            name, content = rest.split(": ", 1)
            with open(os.path.join(root, name), "w") as file:
                file.write(content)
        else:
            name, target = rest.split(" -> ", 1)
            os.symlink(target, os.path.join(root, name))
