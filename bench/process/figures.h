#pragma once

#include <functional>
#include <string>
#include <vector>

namespace renfold::bench {

// A contender of a timed comparison: a name and one run, returning its time in microseconds
// (negative for a run that could not end by itself).
struct Contender {
  std::string name;
  std::function<double(int round)> run;
};

// Runs the contenders in turn, round after round, each round starting with the next contender
// (so that a busy machine, and the order, weigh on all alike), and prints each one's minimum,
// median and maximum with the ratio of its median to the first contender's, the peer.
void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds);

// Prints one measured figure with its limit and whether it keeps it.
void PrintFigure(const std::string& name, double value, double limit, const std::string& unit);

}  // namespace renfold::bench
