#include "console/host/linux/stdin_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

#include "console/host/linux/owned_fd.h"

namespace renfold::host::linux_host {
namespace {

// A file in memory holding the bytes, read from its start.
OwnedFd FileHolding(std::string_view bytes) {
  OwnedFd file(::memfd_create("stdin", MFD_CLOEXEC));
  EXPECT_TRUE(file.Valid());
  EXPECT_EQ(::write(file.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::lseek(file.Get(), 0, SEEK_SET);
  return file;
}

// The bytes given out up to and with the first line end (a carriage return or a line feed).
std::string ReadLine(StdinReader& reader) {
  std::string line;
  while (const auto byte = reader.Next().byte) {
    line.push_back(static_cast<char>(*byte));
    if (*byte == '\r' || *byte == '\n') break;
  }
  return line;
}

std::string RestOf(int fd) {
  std::string rest;
  char buffer[256];
  for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    rest.append(buffer, static_cast<std::size_t>(got));
  }
  return rest;
}

// The read system calls this process has made so far.
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return -1;
}

struct LineCase {
  const char* name;
  std::string input;
  std::string firstLine;  // what the first reply takes, with its line end
  std::string rest;       // what a following reader of the same file finds
};

void PrintTo(const LineCase& lineCase, std::ostream* out) {
  *out << lineCase.name;
}

class StdinReaderFileTest : public testing::TestWithParam<LineCase> {};

TEST_P(StdinReaderFileTest, LeavesTheOffsetAtTheReplysEnd) {
  const OwnedFd file = FileHolding(GetParam().input);
  StdinReader reader(file.Get());
  EXPECT_EQ(ReadLine(reader), GetParam().firstLine);
  EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR),
            static_cast<off_t>(GetParam().input.size() - GetParam().rest.size()));
  EXPECT_EQ(RestOf(file.Get()), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, StdinReaderFileTest,
    testing::Values(LineCase{"CarriageReturn", "y\rc:\\games\r", "y\r", "c:\\games\r"},
                    // The line feed of a CR LF is taken with its line.
                    LineCase{"CrLf", "y\r\nc:\\games\r\n", "y\r", "c:\\games\r\n"},
                    LineCase{"CrLfAtTheEnd", "y\r\n", "y\r", ""},
                    LineCase{"CrThenLineFeedLine", "y\r\n\nz", "y\r", "\nz"},
                    LineCase{"LineFeed", "y\nc:\\games\n", "y\n", "c:\\games\n"},
                    LineCase{"NoLineEnd", "c:\\ga", "c:\\ga", ""}),
    [](const auto& lineCase) { return std::string(lineCase.param.name); });

TEST(StdinReader, TheLineFeedOfACrLfDoesNotEndTheNextReply) {
  const OwnedFd file = FileHolding("y\r\nno\r\nrest");
  StdinReader reader(file.Get());
  EXPECT_EQ(ReadLine(reader), "y\r");
  EXPECT_EQ(reader.Next().byte, '\n');
  EXPECT_EQ(ReadLine(reader), "no\r");
  EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR), 7);
}

// A block that ends between the CR and the LF of a CR LF: the LF is taken from the file all
// the same, and a byte other than LF is left there.
TEST(StdinReader, TheLineFeedOfACrLfAcrossABlockEndIsTaken) {
  for (const bool lineFeed : {true, false}) {
    SCOPED_TRACE(lineFeed);
    const std::string first(4095, 'a');
    const OwnedFd file = FileHolding(first + "\r" + (lineFeed ? "\n" : "") + "next\r");
    StdinReader reader(file.Get());
    EXPECT_EQ(ReadLine(reader), first + "\r");
    EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR), lineFeed ? 4097 : 4096);
    if (lineFeed) {
      EXPECT_EQ(reader.Next().byte, '\n');
    }
    EXPECT_EQ(ReadLine(reader), "next\r");
  }
}

TEST(StdinReader, ReadsAFileInBlocks) {
  const std::string reply(200, 'a');
  const OwnedFd file = FileHolding(reply + "\r" + reply + "\r");
  StdinReader reader(file.Get());
  const long before = ReadCalls();
  ASSERT_GE(before, 0);
  EXPECT_EQ(ReadLine(reader), reply + "\r");
  EXPECT_EQ(ReadLine(reader), reply + "\r");
  // One block per reply, and the reads of /proc/self/io itself.
  EXPECT_LE(ReadCalls() - before, 8);
}

TEST(StdinReader, GivesBackWhatWasReadAheadAtTheEnd) {
  const OwnedFd file = FileHolding("c:\\games\\cards\r");
  StdinReader reader(file.Get());
  EXPECT_EQ(reader.Next().byte, 'c');
  reader.GiveBackUnread();
  EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR), 1);
  EXPECT_EQ(RestOf(file.Get()), ":\\games\\cards\r");
}

TEST(StdinReader, TakesNothingPastTheReplyFromAPipe) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const OwnedFd readEnd(ends[0]);
  OwnedFd writeEnd(ends[1]);
  const std::string_view bytes = "y\r\nrest of the script\n";
  ASSERT_EQ(::write(writeEnd.Get(), bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
  writeEnd.Reset();
  StdinReader reader(readEnd.Get());
  EXPECT_EQ(ReadLine(reader), "y\r");
  reader.GiveBackUnread();
  EXPECT_EQ(RestOf(readEnd.Get()), "\nrest of the script\n");
}

TEST(StdinReader, EndsAtTheEndOfTheInput) {
  const OwnedFd file = FileHolding("");
  StdinReader reader(file.Get());
  EXPECT_EQ(reader.Next(), StdinByte{});
  EXPECT_EQ(reader.Next(), StdinByte{});
}

}  // namespace
}  // namespace renfold::host::linux_host
