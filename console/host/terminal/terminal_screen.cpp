#include "console/host/terminal/terminal_screen.h"

#include <algorithm>
#include <utility>

#include "console/host/terminal/cursor_colour.h"

namespace renfold::host::terminal {
namespace {

constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kCursorHidden = "\x1b[?25l";
constexpr std::string_view kCursorShown = "\x1b[?25h";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kSaveCursor = "\0337";
constexpr std::string_view kRestoreCursor = "\0338";
constexpr std::string_view kWholeScreenRegion = "\x1b[r";
constexpr std::string_view kIndex = "\033D";         // down one row; scrolls at the region's bottom
constexpr std::string_view kReverseIndex = "\033M";  // up one row; scrolls at the region's top
constexpr std::string_view kClearToRowEnd = "\x1b[K";

void AppendCsi(std::string& out, int first, int second, char final) {
  out += "\x1b[";
  out += std::to_string(first);
  out += ';';
  out += std::to_string(second);
  out += final;
}

void AppendCursorPosition(std::string& out, CellPos at) {
  AppendCsi(out, at.row, at.column, 'H');
}

void AppendCsi(std::string& out, int count, char final) {
  out += "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += final;
}

// The shortest way from one column of a row to another: Backspace one left, else cursor
// forward or back (CUF, CUB) or to the column (CHA). None of them scrolls or wraps.
void AppendColumnMove(std::string& out, int from, int to) {
  if (to == from - 1) {
    out += '\b';
    return;
  }
  std::string relative;
  AppendCsi(relative, to > from ? to - from : from - to, to > from ? 'C' : 'D');
  std::string absolute;
  AppendCsi(absolute, to, 'G');
  out += relative.size() <= absolute.size() ? relative : absolute;
}

// DECSCUSR: 1 is a blinking block, 3 a blinking underline, 0 the terminal's default. The Linux
// console has no DECSCUSR (its CSI n q is the keyboard lights); it has cursor sizes of its own,
// CSI ? n c, with 2 an underline, 4 the lower half of the cell (as on the PC), 0 its default.
void AppendCursorShape(std::string& out, CursorShape shape, TerminalKind kind) {
  if (kind == TerminalKind::LinuxConsole) {
    out += shape == CursorShape::HalfBlock ? "\x1b[?4c" : "\x1b[?2c";
  } else {
    out += shape == CursorShape::HalfBlock ? "\x1b[1 q" : "\x1b[3 q";
  }
}

void AppendDefaultCursorShape(std::string& out, TerminalKind kind) {
  out += kind == TerminalKind::LinuxConsole ? "\x1b[?0c" : "\x1b[0 q";
}

}  // namespace

TerminalScreen::TerminalScreen(ScreenSize terminalSize, TerminalTraits traits, TerminalLink link)
    : startSize_(terminalSize),
      terminal_(terminalSize),
      traits_(traits),
      link_(std::move(link)),
      cells_(terminalSize),
      view_(cells_.Size().rows, terminalSize.rows) {}

namespace {

TerminalLink SinkOnly(ByteSink sink) {
  TerminalLink link;
  link.send = std::move(sink);
  return link;
}

}  // namespace

TerminalScreen::TerminalScreen(ScreenSize terminalSize, TerminalTraits traits, ByteSink sink)
    : TerminalScreen(terminalSize, traits, SinkOnly(std::move(sink))) {}

TerminalScreen::~TerminalScreen() = default;

CellPos TerminalScreen::StartCursor() {
  if (!startCursor_) {
    std::optional<CellPos> answer;
    if (Emitting() && link_.askStartCursor) answer = link_.askStartCursor();
    startCursor_ = answer.value_or(CellPos{startSize_.rows, 1});
  }
  return *startCursor_;
}

void TerminalScreen::SetCursorColourAtStart(std::optional<std::string> colour) {
  cursorColourAtStart_ = std::move(colour);
}

int TerminalScreen::ShownColumns() const {
  return std::min(cells_.Size().columns, terminal_.columns);
}

CellPos TerminalScreen::ScreenPosition(CellPos onTerminal) const {
  return {view_.ScreenRow(onTerminal.row), onTerminal.column};
}

// The placement on the terminal, within what it shows now.
std::optional<CellPos> TerminalScreen::Placement() const {
  if (!placement_) return std::nullopt;
  const int rows = std::max(view_.Rows(), 1);
  const int columns = std::max(ShownColumns(), 1);
  return CellPos{std::clamp(view_.TerminalRow(placement_->row), 1, rows),
                 std::clamp(placement_->column, 1, columns)};
}

// The view moves only as far as it must to show the placement's row: a reply edited over two
// rows keeps both in view.
void TerminalScreen::FollowPlacement() {
  if (!placement_ || !started_ || plain_) return;
  const int top = view_.TopFollowing(placement_->row);
  if (top != view_.Top()) MoveView(top);
}

// A move by fewer rows than the view holds is the terminal's own scrolling, in the terminal's
// colours, with the rows that come into view drawn; a longer one draws every row of the view.
void TerminalScreen::MoveView(int top) {
  const int rows = view_.Rows();
  const int shift = top - view_.Top();
  Prepare();
  CommitHide();
  if (shift >= rows || -shift >= rows) {
    view_.MoveTo(top);
    for (int row = top; row < top + rows; ++row) {
      MoveTo({view_.TerminalRow(row), 1});
      SelectOwnColours();
      out_ += kClearToRowEnd;
      DrawWritten(row);
    }
    return;
  }
  SetRegion({1, rows});
  SelectOwnColours();
  MoveTo({shift > 0 ? rows : 1, 1});
  for (int k = 0; k < std::abs(shift); ++k) out_ += shift > 0 ? kIndex : kReverseIndex;
  view_.MoveTo(top);
  const int first = shift > 0 ? top + rows - shift : top;
  for (int row = first; row < first + std::abs(shift); ++row) DrawWritten(row);
}

// Before the first bytes of an operation: autowrap off, and the cursor hidden unless the
// program has said otherwise.
void TerminalScreen::Prepare() {
  started_ = true;
  plain_ = false;
  if (shown_.autowrap != false) {
    out_ += kAutowrapOff;
    shown_.autowrap = false;
  }
  if (!shown_.cursorVisible) {
    out_ += kCursorHidden;
    shown_.cursorVisible = false;
  }
}

void TerminalScreen::MoveTo(CellPos at) {
  if (shown_.cursor == at) return;
  if (shown_.cursor && shown_.cursor->row == at.row) {
    AppendColumnMove(out_, shown_.cursor->column, at.column);
  } else {
    AppendCursorPosition(out_, at);
  }
  shown_.cursor = at;
  Visit(at);
}

// While a hide is held back the cursor stays visible; that is right only as long as it is seen
// nowhere but where it stood and where it is going to be shown. Each position it takes is noted;
// a position that is not known, or too many, give the hide its place at once.
void TerminalScreen::Visit(std::optional<CellPos> at) {
  if (!hideAt_) return;
  if (!at || visitedCount_ == visited_.size()) {
    CommitHide();
    return;
  }
  visited_[visitedCount_++] = *at;
}

void TerminalScreen::CommitHide() {
  if (!hideAt_) return;
  out_.insert(*hideAt_, kCursorHidden);
  hideAt_.reset();
  shown_.cursorVisible = false;
}

bool TerminalScreen::SeenOnlyAt(CellPos start, CellPos end) const {
  for (std::size_t i = 0; i < visitedCount_; ++i) {
    if (visited_[i] != start && visited_[i] != end) return false;
  }
  return true;
}

void TerminalScreen::SelectAttribute(std::uint8_t attribute) {
  if (shown_.attribute == attribute) return;
  AppendSgr(out_, attribute, traits_);
  shown_.attribute = attribute;
  shown_.ownColours = false;
}

// For cells the program never wrote and for clearing: what lies outside the program's cells is
// the terminal's own.
void TerminalScreen::SelectOwnColours() {
  if (shown_.ownColours) return;
  out_ += kDefaultColours;
  shown_.attribute.reset();
  shown_.ownColours = true;
}

void TerminalScreen::SetRegion(Region region) {
  if (shown_.region == region) return;
  AppendCsi(out_, region.top, region.bottom, 'r');
  shown_.region = region;
  shown_.cursor.reset();  // setting the margins homes the cursor
}

// Draws cells first..last of a row from the cell copy, as far as the terminal shows them; a cell
// the program never wrote as a blank in the terminal's own colours.
void TerminalScreen::DrawSpan(int row, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, ShownColumns());
  if (!view_.Shows(row) || first > last) return;
  Prepare();
  if (last > first) CommitHide();  // a visible cursor would run along the cells
  const int onTerminal = view_.TerminalRow(row);
  MoveTo({onTerminal, first});
  for (int column = first; column <= last; ++column) {
    if (cells_.Written(row, column)) {
      const Cell& cell = cells_.At(row, column);
      SelectAttribute(cell.attribute);
      AppendGlyph(out_, cell.character, traits_);
    } else {
      SelectOwnColours();
      out_ += ' ';
    }
  }
  // Without autowrap the cursor stops in the last column; where exactly is not relied on.
  if (last < terminal_.columns) {
    shown_.cursor = CellPos{onTerminal, last + 1};
  } else {
    shown_.cursor.reset();
  }
  Visit(shown_.cursor);
}

// The cells of a row from the first the program wrote to the last, on a terminal row that shows
// nothing else of the program's.
void TerminalScreen::DrawWritten(int row) {
  if (const std::optional<ColumnSpan> span = cells_.WrittenSpan(row)) {
    DrawSpan(row, span->first, span->last);
  }
}

// A row the program has used, as the first drawing left it: its cells from the first it used,
// the rest of the terminal's row cleared; what lies before that stays as the terminal keeps it.
void TerminalScreen::DrawRow(int row) {
  const std::optional<int> from = cells_.UsedFrom(row);
  if (!from) return;
  int end = *from - 1;
  if (const std::optional<ColumnSpan> span = cells_.WrittenSpan(row)) {
    DrawSpan(row, *from, span->last);
    end = span->last;
  }
  ClearToRowEnd(row, std::min(end, ShownColumns()) + 1);
}

// Clears a row from a column to the terminal's right edge, in the terminal's own colours.
void TerminalScreen::ClearToRowEnd(int row, int column) {
  if (!view_.Shows(row) || column < 1 || column > terminal_.columns) return;
  Prepare();
  CommitHide();
  MoveTo({view_.TerminalRow(row), column});
  SelectOwnColours();
  out_ += kClearToRowEnd;
}

void TerminalScreen::SetTextMode(ScreenSize size) {
  cells_.Reset(size);
  cells_.WriteAll();
  view_ = ScreenView(cells_.Size().rows, terminal_.rows);
  if (!Emitting()) return;
  Prepare();
  CommitHide();
  // Default colours for the clear, so that what lies outside the screen is the terminal's own.
  SelectOwnColours();
  out_ += "\x1b[H\x1b[2J";
  shown_.cursor = CellPos{1, 1};
  for (int row = 1; row <= view_.Rows(); ++row) DrawSpan(row, 1, ShownColumns());
}

void TerminalScreen::WriteCells(CellPos at, std::string_view characters, std::uint8_t attribute) {
  cells_.Write(at, characters, attribute);
  if (!Emitting() || characters.empty()) return;
  const auto count = static_cast<int>(std::min<std::size_t>(characters.size(), 0xFFFF));
  DrawSpan(at.row, at.column, at.column + count - 1);
}

// The part of the rows within the view scrolls on the terminal; the row that comes into view at
// its bottom is drawn.
void TerminalScreen::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  cells_.ScrollUp(top, bottom, attribute);
  if (!Emitting()) return;
  top = std::max({top, view_.Top(), 1});
  const int shownBottom = std::min(bottom, view_.Bottom());
  if (top > shownBottom) return;
  if (top < shownBottom) {
    Prepare();
    CommitHide();
    SetRegion({view_.TerminalRow(top), view_.TerminalRow(shownBottom)});
    // The terminal fills the new row with the colours in force: the terminal's own, unless the
    // program's cells cover it from the left edge.
    const std::optional<ColumnSpan> span = cells_.WrittenSpan(shownBottom);
    if (!span || span->first > 1) SelectOwnColours();
    MoveTo({view_.TerminalRow(shownBottom), 1});
    out_ += kIndex;
  }
  // The new bottom row: blanks when it is the window's, else the row that moved up into view.
  DrawRow(shownBottom);
}

void TerminalScreen::PlaceCursor(CellPos at) {
  placement_ = at;
  cells_.Use(at);
  if (Emitting()) FollowPlacement();
}

void TerminalScreen::ShowCursor(CursorShape shape) {
  if (!Emitting()) return;
  Prepare();
  if (hideAt_) {
    // Shown again before the hide was sent: the hide is not needed when the cursor was seen
    // only where it stood and where it goes now.
    const std::optional<CellPos> end = placement_ ? Placement() : shown_.cursor;
    if (end && SeenOnlyAt(hideFrom_, *end)) {
      hideAt_.reset();
    } else {
      CommitHide();
    }
  }
  ApplyPlacement();  // in its place before it is seen
  if (shown_.cursorShape != shape) {
    AppendCursorShape(out_, shape, traits_.kind);
    shown_.cursorShape = shape;
  }
  if (shown_.cursorVisible != true) {
    out_ += kCursorShown;
    shown_.cursorVisible = true;
  }
}

// A visible cursor at a known place is hidden only once something would show it elsewhere (see
// Visit); a cursor that is shown again before that needs neither the hide nor the show.
void TerminalScreen::HideCursor() {
  if (!Emitting()) return;
  Prepare();
  if (shown_.cursorVisible == false || hideAt_) return;
  if (shown_.cursorVisible == true && shown_.cursor) {
    hideAt_ = out_.size();
    hideFrom_ = *shown_.cursor;
    visitedCount_ = 0;
    return;
  }
  out_ += kCursorHidden;
  shown_.cursorVisible = false;
}

void TerminalScreen::Beep() {
  if (!Emitting()) return;
  Prepare();
  out_ += '\a';
}

void TerminalScreen::ApplyPlacement() {
  const std::optional<CellPos> at = Placement();
  if (!at || shown_.cursor == at) return;
  Prepare();
  MoveTo(*at);
}

// The visible cursor takes the foreground colour of the cell under it, as on the PC; on a cell
// the program never wrote (or beyond the screen's right edge) the terminal's own colours show,
// and so does its own cursor colour.
void TerminalScreen::FollowCursorColour() {
  if (!TakesCursorColour() || shown_.cursorVisible != true || !shown_.cursor) return;
  const CellPos at = ScreenPosition(*shown_.cursor);
  if (!cells_.Written(at.row, at.column)) {
    SetCursorColour(std::nullopt);
    return;
  }
  SetCursorColour(static_cast<std::uint8_t>(cells_.At(at.row, at.column).attribute & 0x0F));
}

// A PC palette colour, or (nothing) the cursor colour the terminal had at start.
void TerminalScreen::SetCursorColour(std::optional<std::uint8_t> colour) {
  if (shown_.cursorColour == colour) return;
  if (colour) {
    AppendCursorColour(out_, *colour);
    cursorColourSet_ = true;
  } else {
    out_ += CursorColourUndo(cursorColourAtStart_);
  }
  shown_.cursorColour = colour;
}

// What the terminal shows is not known any more (its size changed, or others wrote on it): the
// rows the program has written on are drawn again within the view, each cleared to its end; the
// terminal is never cleared, so the shell's rows stay as the terminal keeps them. The view ends
// at the placement's row, as a terminal that shrinks keeps its cursor on its last row. Plain
// output at the end is not in the cell copy: the screen is left as it is then.
void TerminalScreen::Redraw() {
  if (link_.askSize) {
    if (const std::optional<ScreenSize> size = link_.askSize()) terminal_ = *size;
  }
  view_.Fit(cells_.Size().rows, terminal_.rows);
  if (!started_ || plain_) return;
  CommitHide();
  Prepare();
  const bool visible = shown_.cursorVisible == true;
  if (visible && !placement_ && shown_.cursor) placement_ = ScreenPosition(*shown_.cursor);
  if (visible) {
    out_ += kCursorHidden;
    shown_.cursorVisible = false;
  }
  shown_.attribute.reset();
  shown_.ownColours = false;
  shown_.region.reset();
  shown_.cursor.reset();
  if (placement_) view_.MoveTo(view_.TopEndingAt(placement_->row));
  for (int row = view_.Top(); row <= view_.Bottom(); ++row) DrawRow(row);
  if (visible) {
    ApplyPlacement();
    out_ += kCursorShown;
    shown_.cursorVisible = true;
  }
}

void TerminalScreen::Publish() {
  if (!link_.publishModes) return;
  const std::array<ModeBytes, kModeCount> modes = Modes();
  link_.publishModes(modes);
}

// The signal handlers' bytes are brought up to date before the write: a signal that arrives
// while the write is under way must already find what gives back the modes the write switches on.
void TerminalScreen::Send() {
  Publish();
  if (out_.empty()) return;
  link_.send(out_);
  out_.clear();
}

void TerminalScreen::Flush() {
  if (!Emitting()) return;
  if (redraw_.Take()) Redraw();
  ApplyPlacement();
  CommitHide();  // still hidden when the program goes on: the hide is sent
  FollowCursorColour();
  Send();
}

// Default colours, no scroll region (the cursor kept where it is), autowrap on.
void TerminalScreen::AppendGiveBack(std::string& out) const {
  out += kDefaultColours;
  out += kSaveCursor;
  out += kWholeScreenRegion;  // also homes the cursor
  out += kRestoreCursor;
  if (shown_.cursor) AppendCursorPosition(out, *shown_.cursor);
  out += kAutowrapOn;
}

void TerminalScreen::BeginPlainOutput() {
  if (!Emitting()) return;
  ApplyPlacement();
  CommitHide();
  if (started_ && !plain_) {
    AppendGiveBack(out_);
    const Tracked kept = shown_;
    shown_ = Tracked{};
    shown_.ownColours = true;
    shown_.cursorVisible = kept.cursorVisible;
    shown_.cursorShape = kept.cursorShape;
    shown_.cursorColour = kept.cursorColour;
  }
  // The plain output moves the cursor; an earlier placement no longer stands.
  placement_.reset();
  plain_ = started_;
  Send();
}

std::array<ModeBytes, TerminalScreen::kModeCount> TerminalScreen::Modes() const {
  std::array<ModeBytes, kModeCount> modes{};
  if (!started_) return modes;
  auto& [autowrap, region, colours, cursor, cursorColour] = modes;
  autowrap.undo = kAutowrapOn;
  if (shown_.autowrap == false) autowrap.take = kAutowrapOff;
  // Resetting the margins homes the cursor: its place is kept around the reset.
  region.undo = kSaveCursor;
  region.undo += kWholeScreenRegion;
  region.undo += kRestoreCursor;
  if (shown_.cursor) AppendCursorPosition(region.undo, *shown_.cursor);
  if (shown_.region) AppendCsi(region.take, shown_.region->top, shown_.region->bottom, 'r');
  if (shown_.cursor) AppendCursorPosition(region.take, *shown_.cursor);
  colours.undo = kDefaultColours;
  if (shown_.attribute) AppendSgr(colours.take, *shown_.attribute, traits_);
  AppendDefaultCursorShape(cursor.undo, traits_.kind);
  cursor.undo += kCursorShown;
  if (shown_.cursorShape) AppendCursorShape(cursor.take, *shown_.cursorShape, traits_.kind);
  if (shown_.cursorVisible) cursor.take += *shown_.cursorVisible ? kCursorShown : kCursorHidden;
  if (cursorColourSet_) cursorColour.undo = CursorColourUndo(cursorColourAtStart_);
  if (shown_.cursorColour) AppendCursorColour(cursorColour.take, *shown_.cursorColour);
  return modes;
}

std::string TerminalScreen::RestoreSequence() const {
  std::string out;
  const auto modes = Modes();
  for (auto mode = modes.rbegin(); mode != modes.rend(); ++mode) out += mode->undo;
  return out;
}

std::string TerminalScreen::ResumeSequence() const {
  std::string out;
  for (const ModeBytes& mode : Modes()) out += mode.take;
  return out;
}

void TerminalScreen::Restore() {
  if (Emitting()) {
    ApplyPlacement();
    CommitHide();
    out_ += RestoreSequence();
    shown_ = Tracked{};
    placement_.reset();
    cursorColourSet_ = false;
    Send();
  }
  if (link_.afterRestore) link_.afterRestore();
}

}  // namespace renfold::host::terminal
