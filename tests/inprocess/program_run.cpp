/*
 * Runs the whole dialogue on the fakes and turns its two ways of stopping into flags: ended, with
 * the exit status, or scriptRanOut. Neither exception leaves Run, so a test can search the screen
 * row by row afterwards.
 */
#include "tests/inprocess/program_run.h"

#include "dialogue/dialogue.h"

namespace renfold::test {

void ProgramRun::Run() {
  try {
    console.StartProgram(&dialogue::RunDialogueEntry);
  } catch (const test::ProgramExit& e) {
    ended = true;
    exitStatus = e.status;
  } catch (const test::ScriptExhausted&) {
    scriptRanOut = true;
  }
}

std::string ProgramRun::Screen() const {
  std::string text;
  for (int row = 1; row <= video.Size().rows; ++row) {
    text += std::to_string(row) + "|" + video.Row(row) + "\n";
  }
  return text;
}

int ProgramRun::FindRow(std::string_view text) const {
  // Rows are compared without their trailing blanks.
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  for (int row = 1; row <= video.Size().rows; ++row) {
    if (video.Row(row) == text) return row;
  }
  return 0;
}

}  // namespace renfold::test
