// The program's entry: the host services on this process's terminal run the dialogue.
#include <optional>

#include "app/program_info.h"
#include "app/run_program.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  // --help and --version are answered before anything touches the terminal.
  if (const auto status = renfold::app::AnswerInfoRequest(argc, argv, RENFOLD_PROGRAM_NAME)) {
    return *status;
  }
  renfold::app::RunProgram(argc, argv, &renfold::dialogue::RunDialogueEntry);
}
