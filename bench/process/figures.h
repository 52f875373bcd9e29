#pragma once

#include <functional>
#include <string>
#include <vector>

#include "child_run.h"

namespace renfold::bench {

// A contender of a timed comparison: a name and one run, returning its times.
struct Contender {
  std::string name;
  std::function<RunTimes(int round)> run;
};

// Runs the contenders in turn, round after round, each round starting with the next contender
// (so that a busy machine, and the order, weigh on all alike), and prints each one's minimum,
// median and maximum, of the wall time and of the processor time, each with the ratio of its
// median to the first contender's, the peer.
void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds);

// Prints one measured figure with its limit and whether it keeps it.
void PrintFigure(const std::string& name, double value, double limit, const std::string& unit);

}  // namespace renfold::bench
