#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "console/console_output.h"
#include "console/host/pc_key.h"
#include "console/host/video.h"
#include "console/line_editor.h"
#include "console/prompted_read.h"

namespace renfold::console {

// One prompted read, on the parts that the prompted read hands it: the prompt and "? ", the reply
// line edited on the screen, the field rule, and "Redo from start" until a reply is accepted.
class PromptReader {
 public:
  // Makes the caller's string from an accepted value; may throw std::bad_alloc.
  using StoreValue = std::function<std::string(std::string_view)>;

  explicit PromptReader(PromptedRead& read, StoreValue store = nullptr);

  std::string PromptLine(std::string_view prompt);
  // The line editor: returns the reply line when Enter ends it.
  std::string ReadReplyLine();

 private:
  void BeginLine();
  void EndReplyRow(std::string_view line);
  host::PcKey NextKeyboardKey();
  host::PcKey NextStdinKey();
  void Show(const Edit& edit);
  void Redraw(std::size_t from, std::size_t oldLength);
  void PlaceCursorAt(std::size_t index);
  host::CellPos PositionOf(std::size_t index) const;
  void ToggleFunctionKeyLine();

  PromptedRead& read_;
  ConsoleOutput& output_;
  StoreValue store_;
  LineEditor editor_;
  bool onScreen_ = false;  // the reply line is shown on the screen
  // Where the reply line starts on the screen, as of scrollBase_ scrolls of the text window.
  int startRow_ = 1;
  int startColumn_ = 1;
  unsigned long scrollBase_ = 0;
};

}  // namespace renfold::console
