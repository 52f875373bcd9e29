#include "tests/fakes/fake_dos.h"

#include <algorithm>
#include <new>

namespace renfold::test {

bool FakeDos::IsConsole(int handle) {
  return handle == host::kStdin ? stdinIsConsole : stdoutIsConsole;
}

bool FakeDos::Write(int handle, std::string_view bytes) {
  if (handle != host::kStdout) return false;
  output += bytes;
  return true;
}

host::PrinterWrite FakeDos::WritePrinter(std::string_view bytes) {
  using End = host::PrinterWrite::End;
  if (printerFails) return {0, End::Failed};
  const std::size_t taken = printerRoom ? std::min(*printerRoom, bytes.size()) : bytes.size();
  printer += bytes.substr(0, taken);
  if (printerRoom) *printerRoom -= taken;
  return {taken, taken == bytes.size() ? End::Done : End::Full};
}

host::PrinterWaitEnd FakeDos::AwaitPrinter() {
  if (++printerWaits > kPrinterWaitLimit) return host::PrinterWaitEnd::Failed;
  if (whilePrinterWaits) whilePrinterWaits();
  return printerRoom && *printerRoom == 0 ? host::PrinterWaitEnd::Interrupted
                                          : host::PrinterWaitEnd::Room;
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
