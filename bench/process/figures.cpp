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

namespace {

double Ratio(double value, double peer) {
  return peer > 0 ? value / peer : 0.0;
}

std::size_t IndexOf(const std::vector<Contender>& contenders, const std::string& name) {
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    if (contenders[i].name == name) return i;
  }
  return contenders.size();
}

}  // namespace

void CompareSideBySide(const std::string& title, const std::vector<Contender>& contenders,
                       int rounds) {
  std::vector<std::vector<double>> walls(contenders.size());
  std::vector<std::vector<double>> cpus(contenders.size());
  std::vector<std::vector<double>> faults(contenders.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(round)) % contenders.size();
      const RunTimes times = contenders[i].run(round);
      walls[i].push_back(times.wallUs);
      cpus[i].push_back(times.cpuUs);
      faults[i].push_back(static_cast<double>(times.faults));
    }
  }
  std::printf(
      "\n%s\n  (%d runs each, side by side; min / median / max in us; ratio of medians to %s;"
      " median page faults)\n",
      title.c_str(), rounds, contenders.front().name.c_str());
  std::vector<Spread> wall(contenders.size());
  std::vector<Spread> cpu(contenders.size());
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    wall[i] = SpreadOf(walls[i]);
    cpu[i] = SpreadOf(cpus[i]);
  }
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    std::printf(
        "  %-34s wall %7.0f / %7.0f / %7.0f %5.2fx   cpu %6.0f / %6.0f / %6.0f %5.2fx   pf %3.0f",
        contenders[i].name.c_str(), wall[i].min, wall[i].median, wall[i].max,
        Ratio(wall[i].median, wall.front().median), cpu[i].min, cpu[i].median, cpu[i].max,
        Ratio(cpu[i].median, cpu.front().median), SpreadOf(faults[i]).median);
    if (wall[i].failed > 0) std::printf("  (%zu runs stopped and killed)", wall[i].failed);
    if (const std::size_t peer = IndexOf(contenders, contenders[i].peer);
        peer < contenders.size()) {
      std::printf("\n  %-34s %5.2fx wall, %5.2fx cpu to %s", "",
                  Ratio(wall[i].median, wall[peer].median), Ratio(cpu[i].median, cpu[peer].median),
                  contenders[peer].name.c_str());
    }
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
