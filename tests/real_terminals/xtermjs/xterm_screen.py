"""The screen as xterm.js holds it in its buffer: its rows' text, the cursor, and each cell's
colours ('#rrggbb' for a 24-bit colour, 'p' and the index for a palette colour, 'default' for the
terminal's own). It answers as the screen model of the other terminals' checks does."""


class XtermScreen:
    def __init__(self, state):
        self.state = state
        self._rows = state["rows"]
        self._cursor = tuple(state["cursor"])
        self.columns, self.row_count = state["size"]

    def rows(self):
        return [row.rstrip() for row in self._rows]

    def cursor_row(self):
        return self.rows()[self._cursor[1]]

    def cursor_column(self):
        return self._cursor[0]

    def cursor_y(self):
        return self._cursor[1]

    def reply_after(self, prompt):
        """The text behind prompt on the cursor's row, or None when the row holds no prompt."""
        row = self.cursor_row()
        if not row.startswith(prompt.rstrip()):
            return None
        return row[len(prompt):]

    def find(self, text):
        """(row, column) of the first place that shows text, or None."""
        for y, row in enumerate(self._rows):
            x = row.find(text)
            if x >= 0:
                return y, x
        return None

    def cells(self, y, start, end):
        """The colours of the cells start..end-1 of row y (the screen read with colours)."""
        return self.state["colours"][y][start:end]

    def dump(self):
        return "\n".join(f"  |{row}" for row in self.rows())
