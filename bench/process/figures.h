#pragma once

#include <functional>
#include <string>
#include <vector>

namespace renfold::bench {

// A contender of a timed comparison: a name and one run, returning its time in microseconds.
struct Contender {
  std::string name;
  std::function<double(int round)> run;
};

// Runs the contenders in turn, round after round (so that a busy machine slows all alike), and
// prints each one's median with its ratio against the first, the peer.
void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds);

// Prints one measured figure with its limit and whether it keeps it.
void PrintFigure(const std::string& name, double value, double limit, const std::string& unit);

}  // namespace renfold::bench
