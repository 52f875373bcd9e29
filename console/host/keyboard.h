#pragma once

#include "console/host/pc_key.h"

namespace renfold::host {

// The keyboard: key events go through the watch, and the keys it passes on that give a key code
// are kept in the type-ahead.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Every key event from now on goes through the watch first; nullptr removes it.
  virtual void SetWatch(KeyWatch* watch) = 0;
  // Takes in the input that is known to have arrived, without waiting; true when the type-ahead
  // holds a key. Input that arrives after a look that found no more ends the next wait at once.
  virtual bool KeyWaiting() = 0;
  // Takes the next key out of the type-ahead; waits for one when it is empty.
  virtual PcKey ReadKey() = 0;
  // Blocks until more input or a signal arrives (or a pending lone Esc times out).
  virtual void WaitForInput() = 0;
  // Discards the type-ahead.
  virtual void Discard() = 0;
};

}  // namespace renfold::host
