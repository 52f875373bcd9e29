#include "console/fatal_report.h"

#include <cstdint>
#include <cstdio>

namespace renfold::console {
namespace {

// The module name as the report shows it: exactly eight characters.
constexpr std::string_view kModuleName = "RFLD    ";

std::string Hex4(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

}  // namespace

std::string FormatFatalReport(std::string_view text, ErrorLocation location) {
  std::string report = "\r\n";
  report += text;
  report += " in ";
  report += "line ";
  // The program's operations carry no line numbers, so these words stand where one would.
  report += "No line number in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  report += Hex4(location.base);
  report += ":";
  report += Hex4(location.offset);
  report += "\r\n";
  return report;
}

}  // namespace renfold::console
