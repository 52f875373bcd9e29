// Closed standard descriptors are filled before the program opens anything: with the
// controlling terminal, or with /dev/null when there is none.
#include "console/host/linux/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/unit/child_process.h"

namespace renfold::host::linux_host {
namespace {

using namespace std::chrono_literals;

struct ClosedCase {
  const char* name;
  std::array<bool, 3> closed;  // descriptors 0, 1, 2
};
void PrintTo(const ClosedCase& closedCase, std::ostream* out) {
  *out << closedCase.name;
}

const ClosedCase kClosedCases[] = {
    {"None", {false, false, false}},        {"Input", {true, false, false}},
    {"Output", {false, true, false}},       {"Error", {false, false, true}},
    {"InputAndError", {true, false, true}}, {"All", {true, true, true}},
};

bool IsDevNull(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == ::makedev(1, 3);
}

bool SameFile(int fd, const struct stat& before) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && info.st_dev == before.st_dev && info.st_ino == before.st_ino;
}

// Opened as /dev/tty: the controlling terminal.
bool IsTheTerminal(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == ::makedev(5, 0);
}

class StandardDescriptorsTest
    : public testing::TestWithParam<std::tuple<ClosedCase, bool /* with a terminal */>> {};

// In a child, in a session of its own (with the pseudo-terminal as its controlling terminal, or
// none): the open standard descriptors are pipes of their own, the closed ones closed.
// Afterwards every closed one is the terminal (or /dev/null without one), the others untouched,
// and the next descriptor opened is none of the three.
TEST_P(StandardDescriptorsTest, ClosedOnesAreTheTerminalOrDevNullAndTheOthersStay) {
  // Not a structured binding: Clang 14 cannot capture one in the lambda.
  const ClosedCase& closedCase = std::get<0>(GetParam());
  const bool withTerminal = std::get<1>(GetParam());
  test::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  EXPECT_TRUE(test::Passed(test::RunChild(
      [&]() -> std::string {
        if (withTerminal) {
          CHILD_CHECK(test::TakeAsControllingTerminal(pty.SlaveName()) >= 0);
        } else {
          CHILD_CHECK(::setsid() >= 0);
        }
        std::array<struct stat, 3> before{};
        for (int fd = 0; fd < 3; ++fd) {
          int ends[2];
          CHILD_CHECK(::pipe(ends) == 0 && ::dup2(ends[fd == 0 ? 0 : 1], fd) == fd);
          ::close(ends[0]);
          ::close(ends[1]);
          if (closedCase.closed[fd]) {
            ::close(fd);
          } else {
            CHILD_CHECK(::fstat(fd, &before[fd]) == 0);
          }
        }
        CHILD_CHECK(OpenClosedStandardDescriptors());
        for (int fd = 0; fd < 3; ++fd) {
          if (!closedCase.closed[fd]) {
            CHILD_CHECK(SameFile(fd, before[fd]));
          } else if (withTerminal) {
            CHILD_CHECK(IsTheTerminal(fd));
          } else {
            CHILD_CHECK(IsDevNull(fd));
          }
        }
        CHILD_CHECK(::open("/dev/null", O_RDONLY) > 2);
        return {};
      },
      10s)));
}

INSTANTIATE_TEST_SUITE_P(Descriptors, StandardDescriptorsTest,
                         testing::Combine(testing::ValuesIn(kClosedCases), testing::Bool()),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  (std::get<1>(test.param) ? "_WithATerminal" : "_NoTerminal");
                         });

}  // namespace
}  // namespace renfold::host::linux_host
