"""The terminal emulators the programs are tried in, and how each is started on a script."""

import shutil


class Terminal:
    """name: shown in the report; binary: what must be installed; required: may never be skipped;
    wayland: runs inside the compositor, not as an X client of its own; reads_text: the screen can
    be read back as text (kitty's remote control); size: (rows, columns) the window grows to,
    None when the compositor decides; taken: keys of the editor's table that the terminal keeps for
    itself (so they are not sent: they would change the window); no_break_key: why the terminal
    cannot send Ctrl+Pause even with the kitty keyboard protocol."""

    def __init__(self, name, binary, argv, required=False, wayland=False, reads_text=False,
                 env=None, size=(25, 80), taken=(), no_break_key=None):
        self.name = name
        self.binary = binary
        self._argv = argv
        self.required = required
        self.wayland = wayland
        self.reads_text = reads_text
        self.env = env or {}
        self.size = size
        self.taken = taken
        self.no_break_key = no_break_key

    def installed(self):
        return shutil.which(self.binary) is not None

    def argv(self, title, script, socket):
        return self._argv(title, script, socket)


def _xterm(title, script, _socket):
    return ["xterm", "-geometry", "80x25", "-title", title, "-e", script]


def _kitty(title, script, socket):
    return ["kitty", "--config", "NONE", "-o", "linux_display_server=x11",
            "-o", "allow_remote_control=yes", "--listen-on", f"unix:{socket}",
            "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
            "-o", "remember_window_size=no", "-o", "enable_audio_bell=no",
            "-o", "shell_integration=disabled", "--title", title, script]


def _foot(title, script, _socket):
    return ["foot", "--override=bell.urgent=no", "-W", "80x25", "-T", title, script]


def _st(title, script, _socket):
    return ["st", "-g", "80x25", "-t", title, "-e", script]


def _urxvt(title, script, _socket):
    return ["urxvt", "-geometry", "80x25", "-title", title, "-e", script]


def _pterm(title, script, _socket):
    # Its own cursor is a saturated green block, which the screenshot's colour bands would take
    # for text: grey here, as the other terminals have it.
    return ["pterm", "-geometry", "80x25", "-cbg", "#b0b0b0", "-title", title, "-e", script]


def _mlterm(title, script, _socket):
    return ["mlterm", "-g", "80x25", "-T", title, "-e", script]


TERMINALS = [
    Terminal("xterm", "xterm", _xterm, required=True),
    Terminal("kitty", "kitty", _kitty, required=True, reads_text=True,
             env={"LIBGL_ALWAYS_SOFTWARE": "1"}),
    Terminal("foot", "foot", _foot, wayland=True, size=None,
             no_break_key="foot reports no press of Ctrl+Pause, only a release of Pause"),
    Terminal("st", "st", _st),
    Terminal("rxvt-unicode", "urxvt", _urxvt),
    # mlterm splits its window on Shift-F1 to Shift-F6 and opens screens on Ctrl-F1 to Ctrl-F4.
    Terminal("mlterm", "mlterm", _mlterm, taken=("Shift-F1",)),
    # PuTTY's own terminal: Ctrl with the arrows is SS3 C and SS3 D in the cursor keys' normal
    # mode.
    Terminal("pterm", "pterm", _pterm),
]
