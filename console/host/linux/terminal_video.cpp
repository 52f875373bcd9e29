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

terminal::ByteSink TerminalSink(const TtySession& tty) {
  if (tty.Headless()) return {};
  const int fd = tty.fd();
  // A write error (a hung-up terminal) loses the output; the program goes on to its end.
  return [fd](std::string_view bytes) { WriteAll(fd, bytes); };
}

}  // namespace

TerminalVideo::TerminalVideo(TtySession& tty, CursorQuery askCursor)
    : TerminalVideo(tty, std::move(askCursor), TerminalTraitsFromEnvironment()) {}

TerminalVideo::TerminalVideo(TtySession& tty, CursorQuery askCursor,
                             terminal::TerminalTraits traits)
    : tty_(tty),
      askCursor_(std::move(askCursor)),
      startSize_(SizeAtStart(tty)),
      screen_(startSize_, traits, TerminalSink(tty)) {}

TerminalVideo::~TerminalVideo() = default;

CellPos TerminalVideo::StartCursor() {
  if (!startCursor_) {
    std::optional<CellPos> answer;
    if (!tty_.Headless() && askCursor_) answer = askCursor_();
    startCursor_ = answer.value_or(CellPos{startSize_.rows, 1});
  }
  return *startCursor_;
}

void TerminalVideo::PublishRestoreBytes() {
  restoreBytes_.Set(screen_.RestoreSequence(), screen_.ResumeSequence());
}

// The restore bytes are published before the write as well: a signal that arrives while the
// write is under way must already find what gives back the modes that the write switches on.
void TerminalVideo::Flush() {
  PublishRestoreBytes();
  screen_.Flush();
  PublishRestoreBytes();
}

void TerminalVideo::BeginPlainOutput() {
  PublishRestoreBytes();
  screen_.BeginPlainOutput();
  PublishRestoreBytes();
}

void TerminalVideo::Restore() {
  screen_.Restore();
  restoreBytes_.Set({}, {});
  tty_.RestoreMode();
}

}  // namespace renfold::host::linux_host
