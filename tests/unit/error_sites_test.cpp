// The raising places of the console and of the dialogue: each has a location of its own, and
// the README and the manual page list every one of them, so a user can read a report.
#include "console/error_sites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "console/error_location.h"
#include "dialogue/error_sites.h"

namespace renfold::console {
namespace {

const ErrorLocation kEverySite[] = {
    dialogue::site::kOldPathPrompt,
    dialogue::site::kOldPathConfirmation,
    dialogue::site::kNewPathPrompt,
    dialogue::site::kFinalConfirmation,
    dialogue::site::kNewNamePreparation,
    dialogue::site::kOldNamePreparation,
    dialogue::site::kRenameRequest,
    dialogue::site::kDialogueRun,
    site::kColour,
    site::kPrinterCopy,
    site::kRenameDevice,
    site::kPrompt,
    site::kBreakPoll,
    site::kDivideFault,
};

// A location as the report writes it.
std::string Written(ErrorLocation location) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(location.base),
                static_cast<unsigned>(location.offset));
  return text;
}

std::set<std::string> EverySiteWritten() {
  std::set<std::string> written;
  for (const ErrorLocation location : kEverySite) written.insert(Written(location));
  return written;
}

// Every location that a document names.
std::set<std::string> LocationsNamedIn(const char* document) {
  std::ifstream file(std::string(RENFOLD_SOURCE_DIR) + "/" + document);
  EXPECT_TRUE(file.is_open()) << document;
  std::ostringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  const std::regex location("\\b[0-9A-F]{4}:[0-9A-F]{4}\\b");
  std::set<std::string> named;
  for (auto match = std::sregex_iterator(content.begin(), content.end(), location);
       match != std::sregex_iterator(); ++match) {
    named.insert(match->str());
  }
  return named;
}

TEST(ErrorSites, EachPlaceHasALocationOfItsOwn) {
  EXPECT_EQ(EverySiteWritten().size(), std::size(kEverySite));
}

TEST(ErrorSites, TheReadmeAndTheManualPageListEveryPlace) {
  for (const char* document : {"README.md", "man/renfold.1"}) {
    EXPECT_EQ(LocationsNamedIn(document), EverySiteWritten()) << document;
  }
}

}  // namespace
}  // namespace renfold::console
