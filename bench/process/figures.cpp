#include "figures.h"

#include <algorithm>
#include <cstdio>

namespace renfold::bench {
namespace {

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
  std::size_t failed = 0;  // runs that could not end by themselves
};

Spread SpreadOf(std::vector<double> values) {
  Spread spread;
  const auto failed = std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; });
  spread.failed = static_cast<std::size_t>(values.end() - failed);
  values.erase(failed, values.end());
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  spread.min = values.front();
  spread.median = values[values.size() / 2];
  spread.max = values.back();
  return spread;
}

}  // namespace

void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds) {
  std::vector<std::vector<double>> times(contenders.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(round)) % contenders.size();
      times[i].push_back(contenders[i].run(round));
    }
  }
  std::printf("\n%s (%d runs each, side by side; min / median / max, ratio of medians)\n",
              title.c_str(), rounds);
  const Spread peer = SpreadOf(times.front());
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    const Spread spread = SpreadOf(times[i]);
    std::printf("  %-40s %9.0f / %9.0f / %9.0f us  %6.2fx %s", contenders[i].name.c_str(),
                spread.min, spread.median, spread.max,
                peer.median > 0 ? spread.median / peer.median : 0.0,
                contenders.front().name.c_str());
    if (spread.failed > 0) std::printf("  (%zu runs stopped and killed)", spread.failed);
    std::printf("\n");
  }
  std::fflush(stdout);
}

void PrintFigure(const std::string& name, double value, double limit, const std::string& unit) {
  std::printf("  %-50s %8.2f %-10s (at most %g: %s)\n", name.c_str(), value, unit.c_str(), limit,
              value <= limit ? "kept" : "NOT KEPT");
  std::fflush(stdout);
}

}  // namespace renfold::bench
