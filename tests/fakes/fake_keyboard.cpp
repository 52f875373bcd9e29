#include "tests/fakes/fake_keyboard.h"

namespace renfold::test {

host::KeyEvent Press(std::uint8_t character, std::uint8_t scan) {
  host::KeyEvent event;
  event.scan = scan;
  event.givesKey = true;
  event.key = {character, scan};
  event.ctrl = character >= 1 && character <= 31 && character != 8 && character != 9 &&
               character != 13 && character != 27;
  return event;
}

host::KeyEvent Extended(std::uint8_t scan) {
  host::KeyEvent event;
  event.scan = scan;
  event.givesKey = true;
  event.key = {0, scan};
  return event;
}

host::KeyEvent CtrlKey(std::uint8_t scan, bool alt, bool release) {
  host::KeyEvent event;
  event.scan = scan;
  event.ctrl = true;
  event.alt = alt;
  event.release = release;
  return event;
}

host::KeyEvent Modifier(std::uint8_t scan, bool release) {
  host::KeyEvent event;
  event.scan = scan;
  event.release = release;
  return event;
}

FakeKeyboard& FakeKeyboard::Type(std::string_view text) {
  for (char c : text) script_.emplace_back(Press(static_cast<std::uint8_t>(c)));
  return *this;
}

FakeKeyboard& FakeKeyboard::Key(host::KeyEvent event) {
  script_.emplace_back(event);
  return *this;
}

FakeKeyboard& FakeKeyboard::Idle() {
  script_.emplace_back(IdleStep{});
  return *this;
}

FakeKeyboard& FakeKeyboard::Then(std::function<void()> action) {
  script_.emplace_back(std::move(action));
  return *this;
}

void FakeKeyboard::Feed() {
  while (typeAhead_.empty() && !script_.empty() &&
         !std::holds_alternative<IdleStep>(script_.front())) {
    TakeStep();
  }
}

bool FakeKeyboard::TakeStep() {
  Step step = std::move(script_.front());
  script_.pop_front();
  if (auto* action = std::get_if<std::function<void()>>(&step)) {
    (*action)();
    return false;
  }
  const auto& event = std::get<host::KeyEvent>(step);
  auto verdict = watch_ ? watch_->Inspect(event) : host::WatchVerdict::PassOn;
  if (verdict == host::WatchVerdict::PassOn && event.givesKey && !event.release) {
    typeAhead_.push_back(event.key);
  }
  return true;
}

bool FakeKeyboard::KeyWaiting() {
  Feed();
  return !typeAhead_.empty();
}

host::PcKey FakeKeyboard::ReadKey() {
  while (!KeyWaiting()) WaitForInput();
  auto key = typeAhead_.front();
  typeAhead_.pop_front();
  return key;
}

void FakeKeyboard::WaitForInput() {
  ++waits;
  if (script_.empty()) throw ScriptExhausted();
  if (std::holds_alternative<IdleStep>(script_.front())) script_.pop_front();
  // Like the terminal, the wait ends only when more input arrives, even with keys in the
  // type-ahead (a paused program waits so).
  if (typeAhead_.empty()) {
    Feed();
    return;
  }
  while (!script_.empty()) {
    if (std::holds_alternative<IdleStep>(script_.front())) {
      script_.pop_front();
    } else if (TakeStep()) {
      return;
    }
  }
}

void FakeKeyboard::Discard() {
  ++discards;
  // What has been typed up to now is taken in first, then thrown away.
  do {
    typeAhead_.clear();
    Feed();
  } while (!typeAhead_.empty());
}

}  // namespace renfold::test
