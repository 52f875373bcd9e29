/*
 * Compares what the terminal shows with what a test expects, in two ways. RowsAre takes expected
 * rows one by one through RowMatches, which checks colours and boldness span by span with
 * SpanMatches and then the whole text. These helpers write the first mismatch to one stream, which
 * becomes the failure message ahead of a dump of the terminal. CellsOf instead turns rows into
 * texts, so that SameCells can compare two moments of the same screen without stating its
 * contents.
 */
#include "screen_expectation.h"

#include <sstream>

namespace renfold::test {
namespace {

// Checks the cells of one span, starting at column; reports the first cell that differs.
bool SpanMatches(const PtyTerminal& terminal, int row, int column, int length, int colour,
                 ColourMode mode, std::ostream& why) {
  const CellColour foreground = CellColourFor(mode, colour);
  // A plain span expects the plain background too; any other colour expects palette entry 0 behind
  // it.
  const CellColour background = CellColourFor(mode, colour == kPlain ? kPlain : 0);
  for (int k = 0; k < length; ++k) {
    const int at = column + k;
    if (terminal.Foreground(row, at) != foreground || terminal.Background(row, at) != background) {
      why << "row " << row << " column " << at << ": colours " << terminal.Foreground(row, at)
          << " on " << terminal.Background(row, at) << ", expected " << foreground << " on "
          << background;
      return false;
    }
    if (terminal.Bold(row, at) != BoldFor(mode, colour)) {
      why << "row " << row << " column " << at << (BoldFor(mode, colour) ? " not" : "") << " bold";
      return false;
    }
  }
  return true;
}

// The length of wanted gives the next span's column: after a 5-character span the next starts at
// column 6. One char counts as one cell.
bool RowMatches(const PtyTerminal& terminal, int row, const ExpectedRow& expected, ColourMode mode,
                std::ostream& why) {
  const std::string actual = terminal.RowText(row);
  std::string wanted;
  for (const Span& span : expected.spans) {
    // An unset text takes the rest of the row. The min keeps substr from throwing when the row is
    // shorter than the spans before: with 10 characters wanted and 7 shown it yields an empty
    // text.
    const std::string text =
        span.text ? *span.text : actual.substr(std::min(wanted.size(), actual.size()));
    if (!SpanMatches(terminal, row, static_cast<int>(wanted.size()) + 1,
                     static_cast<int>(text.size()), span.colour, mode, why)) {
      return false;
    }
    wanted += text;
  }
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  // Trailing blanks are dropped from wanted only after the spans' colours were checked, so a
  // prompt's final space still has its cell checked.
  if (actual != wanted) {
    why << "row " << row << " reads \"" << actual << "\", expected \"" << wanted << "\"";
    return false;
  }
  return true;
}

}  // namespace

// The quoted text is the whole row's, not cut at columns; only the colours and boldness stop
// there.
std::vector<std::string> CellsOf(const PtyTerminal& terminal, int first, int last, int columns) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) {
    std::ostringstream cells;
    cells << '"' << terminal.RowText(row) << '"';
    for (int column = 1; column <= columns; ++column) {
      cells << (column == 1 ? " " : ",") << terminal.Foreground(row, column) << '/'
            << terminal.Background(row, column) << (terminal.Bold(row, column) ? "/bold" : "");
    }
    rows.push_back(cells.str());
  }
  return rows;
}

testing::AssertionResult SameCells(const std::vector<std::string>& before,
                                   const std::vector<std::string>& after, int first,
                                   const PtyTerminal& terminal) {
  // Runs to the longer list, so a missing row reads "(none)" and counts as a change.
  for (std::size_t k = 0; k < before.size() || k < after.size(); ++k) {
    const std::string was = k < before.size() ? before[k] : "(none)";
    const std::string is = k < after.size() ? after[k] : "(none)";
    if (was != is) {
      return testing::AssertionFailure()
             << "row " << first + static_cast<int>(k) << " changed\nbefore: " << was
             << "\nnow:    " << is << "\n"
             << terminal.Dump();
    }
  }
  return testing::AssertionSuccess();
}

ExpectedRow Row(std::string text, int colour) {
  return {{Span{std::move(text), colour}}};
}

ExpectedRow Row(std::vector<Span> spans) {
  return {std::move(spans)};
}

ExpectedRow AnyTextRow(int colour) {
  return {{Span{std::nullopt, colour}}};
}

ExpectedRow EmptyRow() {
  return {};
}

testing::AssertionResult RowsAre(const PtyTerminal& terminal, int firstRow,
                                 const std::vector<ExpectedRow>& rows, ColourMode mode,
                                 bool restBlank) {
  std::ostringstream why;
  int row = firstRow;
  for (const ExpectedRow& expected : rows) {
    if (!RowMatches(terminal, row, expected, mode, why)) {
      return testing::AssertionFailure() << why.str() << "\n" << terminal.Dump();
    }
    ++row;
  }
  // Continues from the row after the last expected one and looks at text only, not colours.
  for (; restBlank && row <= terminal.Rows(); ++row) {
    if (!terminal.RowText(row).empty()) {
      return testing::AssertionFailure() << "row " << row << " should be empty\n"
                                         << terminal.Dump();
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace renfold::test
