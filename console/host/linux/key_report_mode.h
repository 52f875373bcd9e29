#pragma once

#include <functional>

#include "console/host/linux/terminal_modes.h"

namespace renfold::host::linux_host {

// The kitty keyboard protocol's life on the terminal: once the terminal answers the
// keyboard-flags query (at the start or later), it is asked to report key events in full
// (flags 1|2|8|16: escape codes for every key, with event types and the associated text), as a
// mode among those taken on the terminal: popped on every end and around every stop, pushed
// again after it. At a normal end, once the pop is written, the settle action given drops the
// key reports that the terminal sent before it took the pop (they would reach the shell as text).
class KeyReportMode {
 public:
  using Settle = TerminalModes::Settle;

  // The modes the protocol is taken among (not owned; nullptr: never taken).
  void TakeIn(TerminalModes* modes) { modes_ = modes; }
  bool CanTake() const { return modes_ != nullptr; }
  // A mode of its own that writes nothing, for a question outstanding: its settle at the end
  // reads what answer has come meanwhile, so that it does not reach the shell.
  bool TakeQuestion(Settle settle);

  // The terminal has answered the flags query: it reports key events in full when asked. True
  // when the reports are now asked for (pushed).
  bool Offer(Settle dropReportsBeforePop);
  bool Offered() const { return offered_; }

 private:
  TerminalModes* modes_ = nullptr;
  bool offered_ = false;
  bool taken_ = false;
};

}  // namespace renfold::host::linux_host
