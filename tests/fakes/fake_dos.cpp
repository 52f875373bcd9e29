#include "tests/fakes/fake_dos.h"

#include <new>

namespace renfold::test {

bool FakeDos::IsConsole(int handle) {
  return handle == host::kStdin ? stdinIsConsole : stdoutIsConsole;
}

bool FakeDos::Write(int handle, std::string_view bytes) {
  if (handle == host::kPrinter) {
    if (printerFails) return false;
    printer += bytes;
    return true;
  }
  output += bytes;
  return true;
}

host::StdinByte FakeDos::ReadStdinByte() {
  if (stdinPos_ >= stdinBytes.size()) return {};
  return {static_cast<std::uint8_t>(stdinBytes[stdinPos_++])};
}

std::string FakeDos::CommandTail() {
  if (commandTailOutOfMemory) throw std::bad_alloc();
  return commandTail;
}

host::RenameResult FakeDos::Rename(std::string_view oldName, std::string_view newName) {
  renames.push_back({std::string(oldName), std::string(newName)});
  return renameResult ? renameResult(oldName, newName) : host::RenameResult{};
}

void FakeDos::Terminate(std::optional<int> status) {
  throw ProgramExit{status};
}

}  // namespace renfold::test
