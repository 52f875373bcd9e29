// Paths and replies the dialogue refuses, and the messages it refuses them with.
#include <gtest/gtest.h>

#include <tuple>

#include "dialogue_rows.h"
#include "program_support.h"
#include "pty_terminal.h"
#include "screen_expectation.h"

namespace renfold::test {
namespace {

// A case either passes args, which the program judges at once, or leaves args empty and has reply
// typed at the prompt; a reply set beside non-empty args would never be sent.
struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  std::string reply;              // typed at the first old-path prompt, if not empty
  std::vector<ExpectedRow> rows;  // from row 3 on, ending with the prompt asked next
};

std::vector<ExpectedRow> InvalidDrive() {
  return {Row("Invalid drive specification.", kBrightWhite)};
}

// Cases that type a reply start with the question rows holding that reply, because it stays on
// screen; the command-line case has no such first question and starts with the message.
// ABCDEFGHIJKL is twelve characters, one over the limit of 11.
std::vector<RefusalCase> Cases() {
  return {
      {"CommandLineWithoutDrive", {"games"}, "", Join({InvalidDrive(), OldPathQuestionRows()})},
      {"ReplyWithoutDrive",
       {},
       "games",
       Join({OldPathQuestionRows("games"), InvalidDrive(), OldPathQuestionRows()})},
      {"EmptyReply", {}, "", Join({OldPathQuestionRows(), InvalidDrive(), OldPathQuestionRows()})},
      {"NameOfTwelveCharacters",
       {},
       "C:\\ABCDEFGHIJKL",
       Join({OldPathQuestionRows("C:\\ABCDEFGHIJKL"),
             {Row("One or more directories in path exceed(s) 11 characters.", kLightMagenta),
              Row("DOS allows a maximum of 11 characters.", kLightMagenta)},
             OldPathQuestionRows()})},
      {"ReplyWithAComma",
       {},
       "C:\\A,B",
       Join({OldPathQuestionRows("C:\\A,B"),
             {EmptyRow(), Row("Redo from start", kLightGreen),
              Row(std::string(kOldPathPrompt), kLightGreen)}})},
  };
}

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
  *out << refusal.name;
}

class RefusalTest : public TerminalRunTest,
                    public testing::TestWithParam<std::tuple<std::string_view, RefusalCase>> {
 protected:
  const RefusalCase& Case() const { return std::get<1>(GetParam()); }

  void SetUp() override { StartProgram(std::get<0>(GetParam()), Case().args); }
};

TEST_P(RefusalTest, RefusesWithItsMessageAndAsksAgain) {
  // Decided by args and not by reply, so EmptyReply still answers the first prompt, with an empty
  // string.
  const bool typed = Case().args.empty();
  if (typed) {
    ASSERT_TRUE(WaitForPromptAt(terminal_, kOldPathPromptRow, kOldPathPrompt));
    Answer(terminal_, Case().reply);
  }
  // The banner fills rows 1 and 2, so EmptyReply, with 4 + 1 + 4 = 9 expected rows, has its second
  // prompt on row 11. Waiting for that row tells it from the first prompt, which has the same
  // text.
  const int lastRow = 2 + static_cast<int>(Case().rows.size());
  ASSERT_TRUE(WaitForPromptAt(terminal_, lastRow, kOldPathPrompt));
  EXPECT_TRUE(RowsAre(terminal_, 1, Join({BannerRows(), Case().rows}), ColourMode::Ansi16, true));

  terminal_.Char('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(terminal_.WaitForRow(lastRow + 1, kHitAnyKey));
  EXPECT_TRUE(PressKeyUntilExit(terminal_));
  EXPECT_EQ(terminal_.Exit(), ExitStatus::Code(0));
  // The folder still holds its one entry, so the refused path led to no rename.
  EXPECT_EQ(EntriesOf(dir_.Path() / "games"), std::vector<std::string>{"cards"});
}

INSTANTIATE_TEST_SUITE_P(Programs, RefusalTest,
                         testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(Cases())),
                         ProgramAndCaseName());

}  // namespace
}  // namespace renfold::test
