#include "transcript_patterns.h"

#include <regex>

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

std::string Banner() {
  return Literally("RENFOLD Directory Renaming Utility - Version 1.1\r\n") + "[^\r\n]*" +
         Literally("\r\n");
}
std::string AskOldPath() {
  return Literally(
      "\r\nEnter the complete path of the directory you wish to rename.\r\n"
      "For example: `C:\\GAMES\\CARDS' (without quotation marks)\r\n"
      "Directory (or Ctrl-C to quit):? ");
}
std::string ConfirmOldPath() {
  return Literally(
      "\r\nThe directory you have chosen to rename is `C:\\GAMES\\CARDS'\r\n"
      "Is this correct (Y/N or Ctrl-C to quit)? ");
}
std::string AskNewPath() {
  return Literally(
      "\r\nEnter the complete path of the new directory.\r\n"
      "For example: `C:\\GAMES\\SOLITAIRE' (without quotation marks).\r\n"
      "Directory (or Ctrl-C to quit)? ");
}
std::string ConfirmRename() {
  return Literally(
      "C:\\GAMES\\CARDS will be renamed to C:\\GAMES\\SOLITAIRE\r\n"
      "Is this correct (Y/N)? ");
}
std::string Reply(std::string_view reply) {
  return Literally(reply) + Literally("\r\n");
}
std::string Result() {
  return Literally("C:\\GAMES\\CARDS renamed C:\\GAMES\\SOLITAIRE\r\n");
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
