"""The Linux console's screen as /dev/vcsa1 holds it, and the rows a case expects on it."""
from dataclasses import dataclass, field

# The console's own colour for text written without one: light grey on black.
PLAIN = 0x07


class Screen:
    """4 header bytes (rows, columns, cursor column, cursor row, from 0), then a character
    (code page 437) and an attribute byte (background * 16 + foreground) per cell."""

    def __init__(self, raw):
        self.rows, self.columns = raw[0], raw[1]
        self.cursor = (raw[2] + 1, raw[3] + 1)  # column, row, from 1
        self.cells = [(raw[at], raw[at + 1]) for at in range(4, len(raw) - 1, 2)]

    def row_cells(self, row):
        start = (row - 1) * self.columns
        return self.cells[start:start + self.columns]

    def row_text(self, row):
        return bytes(c for c, _ in self.row_cells(row)).decode("cp437").rstrip(" ")

    def dump(self):
        lines = [f"screen {self.columns}x{self.rows}, cursor at column {self.cursor[0]}, "
                 f"row {self.cursor[1]}"]
        for row in range(1, self.rows + 1):
            attrs = " ".join(f"{a:02x}" for _, a in self.row_cells(row)[:len(self.row_text(row))])
            lines.append(f"{row:2}|{self.row_text(row)}")
            if attrs:
                lines.append(f"  :{attrs}")
        return "\n".join(lines)


@dataclass
class Row:
    """A row: spans of (text or None for any text, colour) from column 1, blanks after them."""
    spans: list = field(default_factory=list)


def text_row(text, colour):
    return Row([(text, colour)])


def any_text_row(colour):
    return Row([(None, colour)])


def empty_row():
    return Row([])


def _span_faults(cells, text, colour, start):
    faults = []
    if text is None:
        text_cells = cells[start:]
        text = bytes(c for c, _ in text_cells).decode("cp437").rstrip(" ")
        if not text:
            faults.append("a text was expected")
    shown = bytes(c for c, _ in cells[start:start + len(text)]).decode("cp437")
    if shown != text:
        faults.append(f"text {shown!r} instead of {text!r}")
    for offset, (_, attr) in enumerate(cells[start:start + len(text)]):
        if attr != colour:
            faults.append(f"column {start + offset + 1} has attribute {attr:02x}, not {colour:02x}")
            break
    return faults, start + len(text)


def row_faults(screen, row, expected):
    cells = screen.row_cells(row)
    faults = []
    column = 0
    for text, colour in expected.spans:
        span_faults, column = _span_faults(cells, text, colour, column)
        faults += span_faults
    rest = bytes(c for c, _ in cells[column:]).decode("cp437")
    if rest.strip(" "):
        faults.append(f"{rest.strip()!r} after the expected text")
    return [f"row {row}: {fault}" for fault in faults]


def rows_faults(screen, first_row, rows, rest_blank=True):
    """Everything in which the screen differs from the rows from first_row on (and, with
    rest_blank, from empty rows after them)."""
    faults = []
    for offset, expected in enumerate(rows):
        faults += row_faults(screen, first_row + offset, expected)
    if rest_blank:
        for row in range(first_row + len(rows), screen.rows + 1):
            if screen.row_text(row):
                faults.append(f"row {row} should be empty")
    return faults
