#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "child_run.h"

namespace renfold::bench {

// A contender of a timed comparison: a name and one run, returning its times; and the name of
// the contender that is its own peer, when that is not the first.
struct Contender {
  Contender(std::string what, std::function<RunTimes(int round)> once, std::string ownPeer = "")
      : name(std::move(what)), run(std::move(once)), peer(std::move(ownPeer)) {}

  std::string name;
  std::function<RunTimes(int round)> run;
  std::string peer;
};

// Runs the contenders in turn, round after round, each round starting with the next contender
// (so that a busy machine, and the order, weigh on all alike), and prints each one's minimum,
// median and maximum, of the wall time and of the processor time, each with the ratio of its
// median to the first contender's, the peer, and the median of its page faults; for a contender
// with a peer of its own, the ratios of its medians to that peer's too.
void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds);

// Prints one measured figure with its limit and whether it keeps it.
void PrintFigure(const std::string& name, double value, double limit, const std::string& unit);

}  // namespace renfold::bench
