#!/usr/bin/python3
"""Prints what each terminal emulator (and tmux) answers to the queries of the program's start,
and how soon: the survey behind the start's design (the first drawing waits for the position
answer alone). A survey, not a check.
Usage: start_answers.py [TERMINAL...]"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from terminals import TERMINALS  # noqa: E402
from waiting import CheckFailed, wait_until  # noqa: E402
from xserver import Weston, Xvfb  # noqa: E402

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "answer_probe.py")


def probe(argv, env, out):
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL)
    try:
        wait_until(lambda: os.path.exists(out) and os.path.getsize(out) > 0, "the answers", 30)
        with open(out, encoding="utf-8") as answers:
            return answers.read()
    except CheckFailed as failure:
        return f"{failure}\n"
    finally:
        process.terminate()
        process.wait(10)


def in_tmux(work):
    out = os.path.join(work, "tmux")
    socket = os.path.join(work, "tmux-socket")
    argv = ["tmux", "-S", socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
            PROBE, out]
    try:
        return probe(argv, dict(os.environ), out)
    finally:
        subprocess.run(["tmux", "-S", socket, "kill-server"], stderr=subprocess.DEVNULL)


def main():
    only = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="renfold-answers-")
    xvfb = Xvfb().start()
    weston = None
    try:
        for terminal in [t for t in TERMINALS if not only or t.name in only]:
            if not terminal.installed():
                print(f"== {terminal.name}: not installed")
                continue
            if terminal.wayland and weston is None:
                weston = Weston(xvfb.name).start()
            env = dict(os.environ, DISPLAY=xvfb.name, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                       **terminal.env)
            env.pop("WAYLAND_DISPLAY", None)
            if terminal.wayland:
                env.update(weston.client_env())
            out = os.path.join(work, terminal.name)
            argv = terminal.argv(f"renfold-answers-{os.getpid()}", PROBE,
                                 os.path.join(work, "sock")) + [out]
            print(f"== {terminal.name}\n{probe(argv, env, out)}", end="", flush=True)
        if (not only or "tmux" in only) and shutil.which("tmux"):
            print(f"== tmux\n{in_tmux(work)}", end="", flush=True)
    finally:
        if weston:
            weston.stop()
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
