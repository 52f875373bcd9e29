#include "figures.h"

#include <algorithm>
#include <cstdio>

namespace renfold::bench {
namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds) {
  std::vector<std::vector<double>> times(contenders.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < contenders.size(); ++i)
      times[i].push_back(contenders[i].run(round));
  }
  std::printf("\n%s (median of %d runs side by side)\n", title.c_str(), rounds);
  const double peer = Median(times.front());
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    const double median = Median(times[i]);
    std::printf("  %-34s %10.0f us  %6.2fx %s\n", contenders[i].name.c_str(), median,
                peer > 0 ? median / peer : 0.0, contenders.front().name.c_str());
  }
  std::fflush(stdout);
}

void PrintFigure(const std::string& name, double value, double limit, const std::string& unit) {
  std::printf("  %-50s %8.2f %-10s (at most %g: %s)\n", name.c_str(), value, unit.c_str(), limit,
              value <= limit ? "kept" : "NOT KEPT");
  std::fflush(stdout);
}

}  // namespace renfold::bench
