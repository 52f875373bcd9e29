#pragma once

namespace renfold::console {

// What the program does while a write to the printer copy waits for a printer that cannot take
// its bytes yet, each time a signal or a key ends that wait: the frame acts there on the break
// key, a posted fault, a pause and the printer switch, as a prompt does while it waits for a
// key. The frame, which owns those, installs it in the output, which lies below the frame.
class PrinterWait {
 public:
  virtual void WhilePrinterWaits() = 0;

 protected:
  PrinterWait() = default;
  ~PrinterWait() = default;
  PrinterWait(const PrinterWait&) = default;
  PrinterWait& operator=(const PrinterWait&) = default;
};

}  // namespace renfold::console
