#include "console/host/terminal/screen_view.h"

#include <gtest/gtest.h>

namespace renfold::host::terminal {
namespace {

TEST(ScreenView, ATallEnoughTerminalShowsTheWholeScreen) {
  for (const int terminalRows : {25, 26, 50}) {
    ScreenView view(25, terminalRows);
    EXPECT_EQ(view.Rows(), 25);
    EXPECT_EQ(view.Top(), 1);
    EXPECT_EQ(view.TopFollowing(25), 1);
    EXPECT_EQ(view.TopEndingAt(25), 1);
    view.MoveTo(3);
    EXPECT_EQ(view.Top(), 1);
  }
}

// The view moves only as far as it must: down until the row is its last, up until it is its
// first; a row inside it leaves it where it is.
TEST(ScreenView, FollowsARowAsLittleAsItMust) {
  ScreenView view(25, 13);
  struct Step {
    int row;
    int top;
  };
  const Step steps[] = {{1, 1}, {13, 1},  {14, 2}, {20, 8},  {12, 8}, {8, 8},
                        {7, 7}, {25, 13}, {1, 1},  {30, 13}, {0, 1}};
  for (const Step& step : steps) {
    view.MoveTo(view.TopFollowing(step.row));
    EXPECT_EQ(view.Top(), step.top) << "row " << step.row;
  }
}

TEST(ScreenView, EndsAtARowAfterAResize) {
  ScreenView view(25, 25);
  view.Fit(25, 13);
  EXPECT_EQ(view.TopEndingAt(15), 3);
  EXPECT_EQ(view.TopEndingAt(6), 1);
  EXPECT_EQ(view.TopEndingAt(25), 13);
  view.MoveTo(view.TopEndingAt(15));
  EXPECT_EQ(view.Bottom(), 15);
  EXPECT_TRUE(view.Shows(3));
  EXPECT_FALSE(view.Shows(2));
  EXPECT_FALSE(view.Shows(16));
  EXPECT_EQ(view.TerminalRow(15), 13);
  EXPECT_EQ(view.ScreenRow(1), 3);
  // Taller again: the top stays within the screen.
  view.Fit(25, 20);
  EXPECT_EQ(view.Top(), 3);
  view.Fit(25, 24);
  EXPECT_EQ(view.Top(), 2);
  view.Fit(25, 30);
  EXPECT_EQ(view.Top(), 1);
  EXPECT_EQ(view.Rows(), 25);
}

}  // namespace
}  // namespace renfold::host::terminal
