// The rename: both names prepared, the system asked once, the result line; every failure goes
// through the trap to the recovery, which asks for the old path again.
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/error_texts.h"
#include "console/host/dos.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_colours.h"
#include "dialogue/dialogue_markers.h"
#include "dialogue/dialogue_texts.h"
#include "dialogue/error_sites.h"
#include "dialogue/path_checks.h"
#include "dialogue/prepare_name.h"

namespace renfold::dialogue {
namespace {

// The run-time error for a refusal code of the system's rename.
int RenameErrorNumber(int dosCode) {
  switch (dosCode) {
    case host::dos_error::kFileNotFound:
      return console::error::kFileNotFound;
    case host::dos_error::kPathNotFound:
      return console::error::kPathNotFound;
    case host::dos_error::kAccessDenied:
      return console::error::kFileAlreadyExists;
    case host::dos_error::kNotSameDevice:
      return console::error::kRenameAcrossDisks;
    default:
      return console::error::kIllegalFunctionCall;
  }
}

}  // namespace

void Dialogue::RenameStep() {
  Step();
  console_.SetErrorTrap([this] { RecoverFromRenameFailure(); });
  Colour(colour::kBrightWhite);
  Step();
  const auto preparedNew = PrepareName(state_.newPath);
  if (!preparedNew) console_.RaiseError(console::error::kBadFileName, site::kNewNamePreparation);
  Step();
  const auto preparedOld = PrepareName(state_.oldPath);
  if (!preparedOld) console_.RaiseError(console::error::kBadFileName, site::kOldNamePreparation);
  Step();
  const int code = console_.RenameEntry(*preparedOld, *preparedNew);
  if (code != 0) console_.RaiseError(RenameErrorNumber(code), site::kRenameRequest);
  Colour(colour::kMagenta);
  Text(DisplayForm(state_.oldPath));
  Text(text::kRenamed);
  Line(DisplayForm(state_.newPath));
  Colour(colour::kLightGrey);
  Step();
  console_.EndProgram(console::EndReason::Plain);
}

void Dialogue::RecoverFromRenameFailure() {
  Colour(colour::kBrightWhite);
  Line(text::kRecovery);
  Step();
  state_.oldPath = marker::kReenter;
}

}  // namespace renfold::dialogue
