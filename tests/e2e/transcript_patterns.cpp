#include "transcript_patterns.h"

#include <regex>
#include <string>
#include <string_view>

#include "tests/support/dialogue_texts.h"

namespace renfold::test {
namespace {

std::string Visible(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (static_cast<unsigned char>(c) < 32) {
      out += "\\x" + std::to_string(static_cast<unsigned char>(c));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string Literally(std::string_view text) {
  static const std::string kSpecial = R"(\^$.|?*+()[]{}/-)";
  std::string out;
  for (const char c : text) {
    if (kSpecial.find(c) != std::string::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

testing::AssertionResult OutputMatchesPattern(const std::string& output,
                                              const std::string& pattern) {
  if (std::regex_match(output, std::regex(pattern))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "standard output was:\n"
                                     << Visible(output) << "\nexpected (pattern):\n"
                                     << Visible(pattern);
}

namespace transcript {
namespace {

// The example paths of the whole run, as the dialogue shows them.
constexpr std::string_view kOldPath = "C:\\GAMES\\CARDS";
constexpr std::string_view kNewPath = "C:\\GAMES\\SOLITAIRE";

std::string Line(std::string_view text) {
  return std::string(text) + "\r\n";
}

}  // namespace

std::string Banner() {
  return Literally(Line(kTitle)) + "[^\r\n]*" + Literally("\r\n");
}
std::string AskOldPath() {
  return Literally("\r\n" + Line(kEnterOldPath) + Line(kOldExample) + std::string(kOldPathPrompt));
}
std::string ConfirmOldPath() {
  return Literally("\r\n" + Line(std::string(kChosen) + std::string(kOldPath) + "'") +
                   std::string(kConfirmOld));
}
std::string AskNewPath() {
  return Literally("\r\n" + Line(kEnterNewPath) + Line(kNewExample) + std::string(kNewPathPrompt));
}
std::string ConfirmRename() {
  return Literally(
      Line(std::string(kOldPath) + std::string(kWillBeRenamed) + std::string(kNewPath)) +
      std::string(kConfirmFinal));
}
std::string Reply(std::string_view reply) {
  return Literally(reply) + Literally("\r\n");
}
std::string Result() {
  return Literally(Line(std::string(kOldPath) + std::string(kRenamed) + std::string(kNewPath)));
}
std::string InputPastEnd() {
  return Literally(
             "\r\nInput past end of file in line No line number in module RFLD     at address ") +
         "[0-9A-F]{4}:[0-9A-F]{4}" + Literally("\r\n");
}
std::string WholeRun() {
  return Banner() + AskOldPath() + Reply("c:\\games\\cards") + ConfirmOldPath() + Reply("y") +
         AskNewPath() + Reply("c:\\games\\solitaire") + ConfirmRename() + Reply("y") + Result();
}

}  // namespace transcript
}  // namespace renfold::test
