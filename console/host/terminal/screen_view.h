#pragma once

namespace renfold::host::terminal {

// Which rows of the screen a terminal shows: as many consecutive rows as it has, from a top row
// on; all of them when it has as many as the screen or more. Rows count from 1.
class ScreenView {
 public:
  // A view from the top row.
  ScreenView(int screenRows, int terminalRows) { Fit(screenRows, terminalRows); }

  // The screen or the terminal has a new number of rows; the top stays where it can.
  void Fit(int screenRows, int terminalRows);

  int Rows() const { return rows_; }
  int Top() const { return top_; }
  int Bottom() const { return top_ + rows_ - 1; }
  bool Shows(int row) const { return row >= top_ && row <= Bottom(); }
  // The terminal's row of a screen row, and the other way round.
  int TerminalRow(int row) const { return row - top_ + 1; }
  int ScreenRow(int terminalRow) const { return terminalRow + top_ - 1; }

  // The top that shows the row, moved as little as possible from this one (a row being edited
  // over two rows keeps both in view).
  int TopFollowing(int row) const;
  // The top of the view whose last row is this one (or the first rows of the screen), as a
  // terminal that shrinks keeps its cursor's row on its last.
  int TopEndingAt(int row) const;
  // Moves the view; a top beyond the screen's rows is kept within them.
  void MoveTo(int top);

 private:
  int LastTop() const { return screenRows_ - rows_ + 1; }

  int screenRows_ = 0;
  int rows_ = 0;
  int top_ = 1;
};

}  // namespace renfold::host::terminal
