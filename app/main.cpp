// The program's entry: the console layer builds the host services and starts the dialogue.
#include "app/program_info.h"
#include "console/host/linux/linux_host.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  // --help and --version are answered before anything touches the terminal.
  if (const auto status = renfold::app::AnswerInfoRequest(argc, argv, RENFOLD_PROGRAM_NAME)) {
    return *status;
  }
  return renfold::host::RunProgram(argc, argv, &renfold::dialogue::RunDialogueEntry);
}
