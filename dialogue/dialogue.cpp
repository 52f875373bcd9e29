// The dialogue: the banner, the passes of questions and the path checks.
#include "dialogue/dialogue.h"

#include <new>

#include "console/error_texts.h"
#include "dialogue/dialogue_colours.h"
#include "dialogue/dialogue_markers.h"
#include "dialogue/dialogue_texts.h"
#include "dialogue/error_sites.h"
#include "dialogue/path_checks.h"

namespace renfold::dialogue {

void Dialogue::Colour(int foreground) {
  Step();
  console_.SetColour(foreground, 0);
}

void Dialogue::Line(std::string_view text) {
  Step();
  console_.PrintLine(text);
}

void Dialogue::Text(std::string_view text) {
  Step();
  console_.PrintText(text);
}

std::string Dialogue::Prompt(std::string_view prompt, console::ErrorLocation site) {
  Step();
  return console_.PromptLine(prompt, site);
}

std::string Dialogue::CommandLine() {
  Step();
  return console_.CommandLineText();
}

void Dialogue::RunDialogue() {
  Colour(colour::kLightBlue);
  Line(text::kTitle);
  Line(text::kNotice);
  const std::string commandLine = CommandLine();
  if (!commandLine.empty() && !HasDriveSpec(commandLine)) {
    Colour(colour::kBrightWhite);
    Line(text::kInvalidDrive);
  }
  for (;;) {
    try {
      RunPass();
    } catch (const console::TrappedFailure&) {
      console_.DispatchTrappedFailure();
    }
  }
}

// One pass of the questions; returning starts a new pass.
void Dialogue::RunPass() {
  Colour(colour::kLightGreen);
  Step();
  // The marker forces the question; otherwise a usable command-line path is taken as it is.
  if (state_.oldPath != marker::kReenter && HasDriveSpec(CommandLine())) {
    state_.oldPath = CommandLine();
    Step();
    state_.workPath = state_.oldPath;
    CheckComponentLengths();
    Step();
    if (!state_.lengthFault.empty()) {
      ReportLengthFault();
      Step();
      state_.oldPath = marker::kReenter;
      return;
    }
  } else {
    AskOldPath();
  }
  ReportLengthFault();
  Step();
  if (!state_.lengthFault.empty()) {
    state_.oldPath = marker::kReenter;
    return;
  }
  for (;;) {
    AskNewPath();
    Step();
    if (state_.answer != marker::kYes) {
      state_.oldPath = marker::kReenter;
      return;
    }
    ReportLengthFault();
    Step();
    if (state_.lengthFault.empty()) break;
  }
  Colour(colour::kLightRed);
  Text(DisplayForm(state_.oldPath));
  Text(text::kWillBeRenamed);
  Line(DisplayForm(state_.newPath));
  state_.finalReply = Prompt(text::kFinalPrompt, site::kFinalConfirmation);
  Step();
  state_.answer = NormaliseReply(state_.finalReply);
  Step();
  if (state_.answer != marker::kYes)
    return;  // the old path stays: a command-line path is taken again
  RenameStep();
}

void Dialogue::AskOldPath() {
  for (;;) {
    Colour(colour::kLightGreen);
    Line("");
    Line(text::kEnterOldPath);
    Line(text::kOldExample);
    state_.oldPath = Prompt(text::kOldPrompt, site::kOldPathPrompt);
    Step();
    if (HasDriveSpec(state_.oldPath)) break;
    Colour(colour::kBrightWhite);
    Line(text::kInvalidDrive);
  }
  Step();
  state_.workPath = state_.oldPath;
  CheckComponentLengths();
}

void Dialogue::AskNewPath() {
  for (;;) {
    Colour(colour::kYellow);
    Line("");
    Text(text::kChosen);
    Text(DisplayForm(state_.oldPath));
    Line("'");
    const std::string reply = Prompt(text::kConfirmPrompt, site::kOldPathConfirmation);
    Step();
    state_.answer = NormaliseReply(reply);
    Step();
    if (state_.answer != marker::kYes) return;
    Colour(colour::kCyan);
    Line("");
    Line(text::kEnterNewPath);
    Line(text::kNewExample);
    state_.newPath = Prompt(text::kNewPrompt, site::kNewPathPrompt);
    Step();
    if (HasDriveSpec(state_.newPath)) break;
    Colour(colour::kBrightWhite);
    Line(text::kInvalidDrive);
  }
  Step();
  state_.workPath = state_.newPath;
  CheckComponentLengths();
}

void Dialogue::CheckComponentLengths() {
  Step();
  ScanComponentLengths(state_.workPath, state_.lengthFault);
}

void Dialogue::ReportLengthFault() {
  Step();
  if (state_.lengthFault.empty()) return;
  Colour(colour::kLightMagenta);
  Line(text::kTooLong);
  Line(text::kDosMaximum);
}

void RunDialogueEntry(console::Console& console) {
  try {
    Dialogue dialogue(console);
    dialogue.RunDialogue();
  } catch (const std::bad_alloc&) {
    // No storage left for text anywhere in the dialogue: reported like any untrapped failure.
    console.ReportFault(console::error::kOutOfStringSpace, site::kDialogueRun);
  }
}

}  // namespace renfold::dialogue
