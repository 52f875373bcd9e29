// The program's entry: the host services on this process's terminal run the dialogue.
#include "app/run_program.h"
#include "dialogue/dialogue.h"

int main(int argc, char** argv) {
  renfold::app::RunProgram(argc, argv, &renfold::dialogue::RunDialogueEntry);
}
