#include "console/hardware_error.h"

#include <gtest/gtest.h>

#include "console/error_texts.h"

namespace renfold::console {
namespace {

TEST(HardwareErrorNumber, EachFailureRaisesItsNumberWithItsText) {
  struct Case {
    host::HardwareFailure failure;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {host::HardwareFailure::kWriteProtected, 70, "Permission denied"},
      {host::HardwareFailure::kDeviceFailure, 57, "Device I/O error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HardwareErrorNumber(c.failure), c.number) << c.text;
    EXPECT_EQ(ErrorText(HardwareErrorNumber(c.failure)), c.text);
  }
  EXPECT_EQ(HardwareErrorNumber(host::HardwareFailure::kNone), 0);
}

}  // namespace
}  // namespace renfold::console
