#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace renfold::dialogue {

// The dialogue's variables, all empty at the start of the run.
struct DialogueState {
  std::string oldPath;  // as typed or taken from the command line, or marker::kReenter
  std::string newPath;
  std::string answer;  // marker::kYes means yes
  std::string workPath;
  std::string lengthFault;  // marker::kTooLong or ""
  std::string finalReply;   // the reply to the final confirmation
};

// The program's own logic: the questions, the path checks, the rename and its recovery.
class Dialogue {
 public:
  explicit Dialogue(console::Console& console) : console_(console) {}

  [[noreturn]] void RunDialogue();

 private:
  void RunPass();
  void AskOldPath();
  void AskNewPath();
  void CheckComponentLengths();
  void ReportLengthFault();
  [[noreturn]] void RenameStep();
  void RecoverFromRenameFailure();
  std::string CommandLine();

  // Every step begins with the break poll.
  void Step() { console_.PollKeyboard(); }
  void Colour(int foreground);
  void Line(std::string_view text);
  void Text(std::string_view text);
  // A prompt of the dialogue, at its place: where a failed read is reported.
  std::string Prompt(std::string_view prompt, console::ErrorLocation site);

  console::Console& console_;
  DialogueState state_;
};

// The entry the console's start calls. Nothing thrown in the dialogue leaves it: storage
// exhausted is reported here.
void RunDialogueEntry(console::Console& console);

}  // namespace renfold::dialogue
