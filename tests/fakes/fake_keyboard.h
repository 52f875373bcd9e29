#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "console/host/keyboard.h"

namespace renfold::test {

// Thrown when the program waits for a key after the script has run out.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the keyboard script ran out") {}
};

// Key events for scripts.
host::KeyEvent Press(std::uint8_t character, std::uint8_t scan = 0);
host::KeyEvent Extended(std::uint8_t scan);  // a key that gives no character (arrows, F-keys)
host::KeyEvent CtrlKey(std::uint8_t scan, bool alt = false, bool release = false);
host::KeyEvent Modifier(std::uint8_t scan, bool release = false);  // Shift, Ctrl or Alt alone

// A scripted keyboard: the script's events arrive one by one as the program takes keys; an Idle
// step is a moment in which nothing is typed, so the type-ahead runs dry there once.
class FakeKeyboard final : public host::Keyboard {
 public:
  FakeKeyboard& Type(std::string_view text);
  FakeKeyboard& Key(host::KeyEvent event);
  FakeKeyboard& Idle();
  FakeKeyboard& Then(std::function<void()> action);

  void SetWatch(host::KeyWatch* watch) override { watch_ = watch; }
  bool KeyWaiting() override;
  host::PcKey ReadKey() override;
  void WaitForInput() override;
  void Discard() override;

  int waits = 0;     // calls of WaitForInput
  int discards = 0;  // calls of Discard
  bool HasWatch() const { return watch_ != nullptr; }
  bool ScriptDone() const { return script_.empty(); }

 private:
  struct IdleStep {};
  using Step = std::variant<host::KeyEvent, IdleStep, std::function<void()>>;
  // Takes in script steps until the type-ahead holds a key, an Idle step comes or the script ends.
  void Feed();
  // Takes in the step at the front of the script (not an Idle step); true for a key event.
  bool TakeStep();

  std::deque<Step> script_;
  std::deque<host::PcKey> typeAhead_;
  host::KeyWatch* watch_ = nullptr;
};

}  // namespace renfold::test
