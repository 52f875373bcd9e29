#include "console/host/linux/terminal_video.h"

#include <cstdlib>
#include <utility>

#include "console/host/linux/locale_codeset.h"
#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {
namespace {

// The traits from this process's environment.
terminal::TerminalTraits TerminalTraitsFromEnvironment() {
  terminal::TerminalTraits traits;
  traits.trueColour = terminal::ColourTermIsTrueColour(std::getenv("COLORTERM"));
  traits.utf8 = EnvironmentLocaleIsUtf8();
  if (const auto highBytes = LocaleHighByteCharacters()) {
    traits.singleByteGlyphs = terminal::SingleByteGlyphs(*highBytes);
  }
  return traits;
}

ScreenSize SizeAtStart(const TtySession& tty) {
  return tty.Size().value_or(ScreenSize{80, 25});
}

terminal::ByteSink TerminalSink(const TtySession& tty, TerminalVideo::Drawing drawing) {
  if (tty.Headless() || drawing == TerminalVideo::Drawing::Nowhere) return {};
  const int fd = tty.fd();
  // A write error (a hung-up terminal) loses the output; the program goes on to its end.
  return [fd](std::string_view bytes) { WriteAll(fd, bytes); };
}

}  // namespace

TerminalVideo::TerminalVideo(TtySession& tty, CursorQuery askCursor, Drawing drawing)
    : TerminalVideo(tty, std::move(askCursor), TerminalTraitsFromEnvironment(), drawing) {}

TerminalVideo::TerminalVideo(TtySession& tty, CursorQuery askCursor,
                             terminal::TerminalTraits traits, Drawing drawing)
    : tty_(tty),
      askCursor_(std::move(askCursor)),
      startSize_(SizeAtStart(tty)),
      screen_(startSize_, traits, TerminalSink(tty, drawing)) {}

TerminalVideo::~TerminalVideo() = default;

CellPos TerminalVideo::StartCursor() {
  if (!startCursor_) {
    std::optional<CellPos> answer;
    if (!tty_.Headless() && askCursor_) answer = askCursor_();
    startCursor_ = answer.value_or(CellPos{startSize_.rows, 1});
  }
  return *startCursor_;
}

// The screen's modes join the terminal's at the first flush that sends something: the screen's
// own bytes take them, so the entries are added with nothing to write.
void TerminalVideo::PublishModes() {
  const auto modes = screen_.Modes();
  if (!modeIds_) {
    if (modes.front().undo.empty()) return;  // nothing sent yet
    std::array<TerminalModes::ModeId, terminal::TerminalScreen::kModeCount> ids{};
    for (std::size_t i = 0; i < modes.size(); ++i) {
      const auto id = tty_.Modes().TakeBytes({}, modes[i].undo);
      if (!id) return;  // no terminal, or no room left: the screen is not given back
      ids[i] = *id;
    }
    modeIds_ = ids;
  }
  for (std::size_t i = 0; i < modes.size(); ++i) {
    tty_.Modes().SetBytes((*modeIds_)[i], modes[i].take, modes[i].undo);
  }
}

// The modes are published before the write as well: a signal that arrives while the write is
// under way must already find what gives back the modes that the write switches on.
void TerminalVideo::Flush() {
  PublishModes();
  screen_.Flush();
  PublishModes();
}

void TerminalVideo::BeginPlainOutput() {
  PublishModes();
  screen_.BeginPlainOutput();
  PublishModes();
}

// The screen's own restore has given its modes back: their entries are left with nothing to do.
void TerminalVideo::Restore() {
  screen_.Restore();
  if (modeIds_) {
    for (const TerminalModes::ModeId id : *modeIds_) tty_.Modes().SetBytes(id, {}, {});
  }
  tty_.Modes().End();
}

}  // namespace renfold::host::linux_host
