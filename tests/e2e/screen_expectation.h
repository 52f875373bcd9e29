#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc_palette.h"
#include "pty_terminal.h"

namespace renfold::test {

// A run of cells in one colour: its exact text, or (text unset) whatever the row holds there.
struct Span {
  std::optional<std::string> text;
  int colour = kPlain;
};

// What one screen row must hold, cell by cell: the spans from column 1 on, blanks after them.
struct ExpectedRow {
  std::vector<Span> spans;
};

ExpectedRow Row(std::string text, int colour);
ExpectedRow Row(std::vector<Span> spans);
ExpectedRow AnyTextRow(int colour);  // a row whose text is not pinned, only its colour
ExpectedRow EmptyRow();

// Checks the rows from firstRow on against the expectation (characters, foreground colour and
// boldness and, for coloured spans, the black background) and, when restBlank, that every row
// after them is empty.
testing::AssertionResult RowsAre(const PtyTerminal& terminal, int firstRow,
                                 const std::vector<ExpectedRow>& rows, ColourMode mode,
                                 bool restBlank = false);

// Every cell of rows first..last, columns 1..columns: its character, colours and boldness, one
// text per row, to be compared with SameCells.
std::vector<std::string> CellsOf(const PtyTerminal& terminal, int first, int last, int columns);
// The cells read as they did (both taken from the same first row); the first row that differs is
// reported.
testing::AssertionResult SameCells(const std::vector<std::string>& before,
                                   const std::vector<std::string>& after, int first,
                                   const PtyTerminal& terminal);

}  // namespace renfold::test
