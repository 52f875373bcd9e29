#include "console/host/linux/terminal_video.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>

#include "console/host/linux/locale_codeset.h"
#include "console/host/linux/terminal_modes.h"
#include "console/host/linux/terminfo_lookup.h"
#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {
namespace {

using terminal::ModeBytes;
using terminal::TerminalScreen;

// The screen's entries among the modes taken on the terminal.
class ScreenModes {
 public:
  explicit ScreenModes(TerminalModes& modes) : modes_(modes) {}

  // The screen's own bytes take its modes, so the entries are added with nothing to write, at
  // the first flush that sends something.
  void Publish(std::span<const ModeBytes> screen) {
    if (!ids_) {
      if (screen.empty() || screen.front().undo.empty()) return;  // nothing sent yet
      std::array<TerminalModes::ModeId, TerminalScreen::kModeCount> ids{};
      for (std::size_t i = 0; i < ids.size() && i < screen.size(); ++i) {
        const auto id = modes_.TakeBytes({}, screen[i].undo);
        if (!id) return;  // no terminal, or no room left: the screen is not given back
        ids[i] = *id;
      }
      ids_ = ids;
    }
    for (std::size_t i = 0; i < ids_->size() && i < screen.size(); ++i) {
      modes_.SetBytes((*ids_)[i], screen[i].take, screen[i].undo);
    }
  }

  // The screen has given its modes back: their entries are left with nothing to do, and every
  // other mode is given back.
  void End() {
    if (ids_) {
      for (const TerminalModes::ModeId id : *ids_) modes_.SetBytes(id, {}, {});
    }
    modes_.End();
  }

 private:
  TerminalModes& modes_;
  std::optional<std::array<TerminalModes::ModeId, TerminalScreen::kModeCount>> ids_;
};

}  // namespace

terminal::TerminalTraits TerminalTraitsFromEnvironment(std::optional<terminal::TerminalKind> kind,
                                                       Drawing drawing) {
  const terminal::TerminalEnvironment environment{
      .colorterm = std::getenv("COLORTERM"),
      .term = std::getenv("TERM"),
      .sty = std::getenv("STY"),
      .tmux = std::getenv("TMUX"),
  };
  terminal::TerminalTraits traits;
  traits.kind = kind.value_or(terminal::KindFromTerm(environment.term));
  traits.trueColour = terminal::ChooseTrueColour(environment, traits.kind);
  // Only a screen that is drawn asks the terminfo entry (a few files opened at the start).
  if (drawing == Drawing::OnTerminal && terminal::AsksTerminfoColours(environment, traits.kind)) {
    traits.eightColours = terminal::ChooseEightColours(
        environment, traits.kind, TerminfoColoursFromEnvironment(environment.term));
  }
  traits.utf8 = EnvironmentLocaleIsUtf8();
  if (const auto highBytes = LocaleHighByteCharacters()) {
    traits.singleByteGlyphs = terminal::SingleByteGlyphs(*highBytes);
  }
  return traits;
}

ScreenSize TerminalSizeAtStart(const TtySession& tty) {
  return tty.Size().value_or(ScreenSize{80, 25});
}

terminal::TerminalLink TerminalLinkOf(TtySession& tty, CursorQuery askCursor, Drawing drawing) {
  auto modes = std::make_shared<ScreenModes>(tty.Modes());
  terminal::TerminalLink link;
  link.afterRestore = [modes] { modes->End(); };
  if (tty.Headless() || drawing == Drawing::Nowhere) return link;
  const int fd = tty.fd();
  link.send = [fd](std::string_view bytes) { WriteAll(fd, bytes); };
  link.askSize = [&tty] { return tty.Size(); };
  link.askStartCursor = std::move(askCursor);
  link.publishModes = [modes](std::span<const ModeBytes> screen) { modes->Publish(screen); };
  return link;
}

}  // namespace renfold::host::linux_host
