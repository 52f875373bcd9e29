#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "tests/fakes/fake_dos.h"
#include "tests/fakes/fake_keyboard.h"
#include "tests/fakes/fake_video.h"

namespace renfold::test {

// A whole program on fake services: a screen in memory, a scripted keyboard and a fake system.
struct ProgramRun {
  explicit ProgramRun(host::ScreenSize size = {80, 25}, host::CellPos cursor = {1, 1})
      : video(size, cursor) {}

  // Runs the program until it ends or the keyboard script runs out.
  void Run();
  // Runs one console operation on the started console (InitConsole done), catching the end.
  template <typename F>
  void Do(F&& operation) {
    try {
      operation();
    } catch (const test::ProgramExit& e) {
      ended = true;
      exitStatus = e.status;
    }
  }
  // The screen, row by row, for failure messages.
  std::string Screen() const;
  // The first row (from the top) whose text equals the given text, trailing blanks aside; 0 when
  // none.
  int FindRow(std::string_view text) const;

  test::FakeVideo video;
  test::FakeKeyboard keyboard;
  test::FakeDos dos;
  console::Console console{video, keyboard, dos};
  bool ended = false;
  bool scriptRanOut = false;
  std::optional<int> exitStatus;
};

}  // namespace renfold::test
