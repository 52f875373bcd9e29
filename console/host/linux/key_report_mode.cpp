/*
 * Hands the push and pop sequences to the terminal modes together, so that whatever is switched on
 * has its undoing registered with it.
 */
#include "console/host/linux/key_report_mode.h"

#include <string_view>
#include <utility>

namespace renfold::host::linux_host {
namespace {

constexpr std::string_view kPushKeyEventReports = "\x1b[>27u";
constexpr std::string_view kPopKeyEventReports = "\x1b[<u";

}  // namespace

bool KeyReportMode::TakeQuestion(Settle settle) {
  return modes_ != nullptr && modes_->TakeBytes({}, {}, std::move(settle)).has_value();
}

bool KeyReportMode::Offer(Settle dropReportsBeforePop) {
  offered_ = true;
  // Once taken, a repeated answer pushes nothing; after a failed take, a later one tries again.
  if (modes_ == nullptr || taken_) return false;
  taken_ =
      modes_->TakeBytes(kPushKeyEventReports, kPopKeyEventReports, std::move(dropReportsBeforePop))
          .has_value();
  return taken_;
}

}  // namespace renfold::host::linux_host
