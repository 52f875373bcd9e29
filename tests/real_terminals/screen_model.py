"""The screen as the program drew it: its logged terminal output replayed into a VT model."""

import pyte


class ScreenModel:
    def __init__(self, columns, rows, output):
        self.screen = pyte.Screen(columns, rows)
        pyte.ByteStream(self.screen).feed(output)

    def rows(self):
        return [line.rstrip() for line in self.screen.display]

    def cursor_row(self):
        return self.rows()[self.screen.cursor.y]

    def cursor_column(self):
        return self.screen.cursor.x

    def cursor_y(self):
        return self.screen.cursor.y

    def reply_after(self, prompt):
        """The text behind prompt on the cursor's row, or None when the row holds no prompt."""
        row = self.cursor_row()
        if not row.startswith(prompt.rstrip()):
            return None
        return row[len(prompt):]

    def fg(self, row, column):
        return self.screen.buffer[row][column].fg

    def dump(self):
        return "\n".join(f"  |{row}" for row in self.rows())
