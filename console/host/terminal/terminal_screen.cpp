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
constexpr std::string_view kIndex = "\033D";  // down one row; scrolls at the region's bottom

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
      cells_(terminalSize) {}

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

int TerminalScreen::ShownRows() const {
  return std::min(cells_.Size().rows, terminal_.rows);
}

int TerminalScreen::ShownColumns() const {
  return std::min(cells_.Size().columns, terminal_.columns);
}

// The placement, within what the terminal shows now.
std::optional<CellPos> TerminalScreen::Placement() const {
  if (!placement_) return std::nullopt;
  const int rows = std::max(ShownRows(), 1);
  const int columns = std::max(ShownColumns(), 1);
  return CellPos{std::clamp(placement_->row, 1, rows), std::clamp(placement_->column, 1, columns)};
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
  AppendSgr(out_, attribute, traits_.trueColour, traits_.kind);
  shown_.attribute = attribute;
}

void TerminalScreen::SetRegion(Region region) {
  if (shown_.region == region) return;
  AppendCsi(out_, region.top, region.bottom, 'r');
  shown_.region = region;
  shown_.cursor.reset();  // setting the margins homes the cursor
}

// Draws cells first..last of a row from the cell copy, as far as the terminal shows them.
void TerminalScreen::DrawSpan(int row, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, ShownColumns());
  if (row < 1 || row > ShownRows() || first > last) return;
  Prepare();
  if (last > first) CommitHide();  // a visible cursor would run along the cells
  MoveTo({row, first});
  for (int column = first; column <= last; ++column) {
    const Cell& cell = cells_.At(row, column);
    SelectAttribute(cell.attribute);
    AppendGlyph(out_, cell.character, traits_);
  }
  // Without autowrap the cursor stops in the last column; where exactly is not relied on.
  if (last < terminal_.columns) {
    shown_.cursor = CellPos{row, last + 1};
  } else {
    shown_.cursor.reset();
  }
  Visit(shown_.cursor);
}

void TerminalScreen::SetTextMode(ScreenSize size) {
  cells_.Reset(size);
  cells_.UseAllRows();
  if (!Emitting()) return;
  Prepare();
  CommitHide();
  // Default colours for the clear, so that what lies outside the screen is the terminal's own.
  out_ += kDefaultColours;
  out_ += "\x1b[H\x1b[2J";
  shown_.attribute.reset();
  shown_.cursor = CellPos{1, 1};
  for (int row = 1; row <= ShownRows(); ++row) DrawSpan(row, 1, ShownColumns());
}

void TerminalScreen::WriteCells(CellPos at, std::string_view characters, std::uint8_t attribute) {
  cells_.Write(at, characters, attribute);
  if (!Emitting() || characters.empty()) return;
  const auto count = static_cast<int>(std::min<std::size_t>(characters.size(), 0xFFFF));
  DrawSpan(at.row, at.column, at.column + count - 1);
}

void TerminalScreen::ScrollUp(int top, int bottom, std::uint8_t attribute) {
  cells_.ScrollUp(top, bottom, attribute);
  if (!Emitting()) return;
  top = std::max(top, 1);
  const int shownBottom = std::min(bottom, ShownRows());
  if (top > shownBottom) return;
  if (top < shownBottom) {
    Prepare();
    CommitHide();
    SetRegion({top, shownBottom});
    MoveTo({shownBottom, 1});
    out_ += kIndex;
  }
  // The new bottom row: blanks when it is the window's, else the row that moved up into view.
  DrawSpan(shownBottom, 1, ShownColumns());
}

void TerminalScreen::PlaceCursor(CellPos at) {
  placement_ = at;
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

// The visible cursor takes the foreground colour of the cell under it.
void TerminalScreen::FollowCursorColour() {
  if (!TakesCursorColour() || shown_.cursorVisible != true || !shown_.cursor) return;
  const CellPos at = *shown_.cursor;
  if (at.row > cells_.Size().rows || at.column > cells_.Size().columns) return;
  const auto colour = static_cast<std::uint8_t>(cells_.At(at.row, at.column).attribute & 0x0F);
  if (shown_.cursorColour == colour) return;
  AppendCursorColour(out_, colour);
  shown_.cursorColour = colour;
  cursorColourSet_ = true;
}

// What the terminal shows is not known any more (its size changed, or others wrote on it): it
// is cleared and the rows the program uses are drawn again, as far as the terminal shows them.
// Plain output at the end is not in the cell copy: the screen is left as it is then.
void TerminalScreen::Redraw() {
  if (link_.askSize) {
    if (const std::optional<ScreenSize> size = link_.askSize()) terminal_ = *size;
  }
  if (!started_ || plain_) return;
  CommitHide();
  Prepare();
  const bool visible = shown_.cursorVisible == true;
  if (visible && !placement_) placement_ = shown_.cursor;
  if (visible) {
    out_ += kCursorHidden;
    shown_.cursorVisible = false;
  }
  out_ += kDefaultColours;
  out_ += "\x1b[H\x1b[2J";
  shown_.attribute.reset();
  shown_.region.reset();
  shown_.cursor = CellPos{1, 1};
  for (int row = 1; row <= ShownRows(); ++row) {
    if (cells_.RowInUse(row)) DrawSpan(row, 1, ShownColumns());
  }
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
  if (shown_.attribute) {
    AppendSgr(colours.take, *shown_.attribute, traits_.trueColour, traits_.kind);
  }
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
