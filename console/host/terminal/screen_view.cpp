#include "console/host/terminal/screen_view.h"

#include <algorithm>

namespace renfold::host::terminal {

void ScreenView::Fit(int screenRows, int terminalRows) {
  screenRows_ = std::max(screenRows, 0);
  rows_ = std::clamp(terminalRows, 0, screenRows_);
  MoveTo(top_);
}

int ScreenView::TopFollowing(int row) const {
  int top = top_;
  if (row < top) top = row;
  if (row > top + rows_ - 1) top = row - rows_ + 1;
  return std::clamp(top, 1, std::max(LastTop(), 1));
}

int ScreenView::TopEndingAt(int row) const {
  return std::clamp(row - rows_ + 1, 1, std::max(LastTop(), 1));
}

void ScreenView::MoveTo(int top) {
  top_ = std::clamp(top, 1, std::max(LastTop(), 1));
}

}  // namespace renfold::host::terminal
