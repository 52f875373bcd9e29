// The program's entry: the console layer builds the host services and starts the dialogue.
#include "console/host/linux/linux_host.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  return renfold::host::RunProgram(argc, argv, &renfold::dialogue::RunDialogueEntry);
}
