#include "console/host/linux/terminal_video.h"

#include <cstdlib>
#include <utility>

#include "console/host/linux/locale_codeset.h"
#include "console/host/linux/write_all.h"

namespace renfold::host::linux_host {

terminal::TerminalTraits TerminalTraitsFromEnvironment(std::optional<terminal::TerminalKind> kind) {
  const terminal::TerminalEnvironment environment{
      .colorterm = std::getenv("COLORTERM"),
      .term = std::getenv("TERM"),
      .sty = std::getenv("STY"),
      .tmux = std::getenv("TMUX"),
  };
  terminal::TerminalTraits traits;
  traits.kind = kind.value_or(terminal::KindFromTerm(environment.term));
  traits.trueColour = terminal::ChooseTrueColour(environment, traits.kind);
  traits.utf8 = EnvironmentLocaleIsUtf8();
  return traits;
}

ScreenSize TerminalSizeAtStart(const TtySession& tty) {
  return tty.Size().value_or(ScreenSize{80, 25});
}

terminal::TerminalLink TerminalLinkOf(TtySession& tty, terminal::TerminalRestoreBytes& signalBytes,
                                      CursorQuery askCursor) {
  terminal::TerminalLink link;
  link.afterRestore = [&tty] { tty.RestoreMode(); };
  link.signalBytes = &signalBytes;
  if (tty.Headless()) return link;
  const int fd = tty.fd();
  link.send = [fd](std::string_view bytes) { WriteAll(fd, bytes); };
  link.askSize = [&tty] { return tty.Size(); };
  link.askStartCursor = std::move(askCursor);
  return link;
}

}  // namespace renfold::host::linux_host
