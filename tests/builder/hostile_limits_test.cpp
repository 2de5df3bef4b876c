// The tarvolin program where the system gives less than it asks for:
// memory that runs out under many threads or under one, messages that
// cannot be written. It gives the cartridge that one thread with room to
// spare gives, or says why not and exits 1; never an abort.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "support.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVOLIN_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVOLIN_UNDER_ASAN 1
#endif

// AddressSanitizer reserves terabytes of address space for itself: a limit
// on it stops the program before it starts.
bool addressLimitsWork() {
#ifdef TARVOLIN_UNDER_ASAN
  return false;
#else
  return true;
#endif
}

// A program of `length` bytes whose data are bytes 0 and 1 at random: it
// packs to about a fifth, slowly, and no two seeds give the same one.
Bytes randomBitsProgram(uint32_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Segment> segments;
  uint32_t left = length - 2;
  while (left > 4) {
    const uint32_t bytes = std::min<uint32_t>(16384, left - 4);
    Segment segment{0x2000, Bytes(bytes)};
    for (uint8_t &b : segment.data) b = uint8_t(random() & 1);
    segments.push_back(segment);
    left -= bytes + 4;
  }
  return xex(segments);
}

struct LimitCase {
  const char *name;
  int copies;          // lines naming p.xex
  uint32_t length;     // of p.xex
  std::vector<std::string> args;  // before menu.txt out.car
  std::vector<std::string> environment;
  long long addressSpace;  // bytes, or -1
  const char *standardOutput;  // or nullptr: captured (RunOptions::standardOutput)
  int status;
  std::string messages;  // where nothing is written: the messages printed
  std::string errors;    // what standard error holds, if anything
  // out.car is the cartridge of one thread with no limits, the messages
  // (where they can be written) are that run's too.
  bool written;
};

TEST(HostileLimits, TheProgramFallsBackOrSaysWhyNeverAborts) {
  const std::string lostMessages = "Write Error, the messages cannot be written to standard output.\n";
  const LimitCase cases[] = {
      // 64 threads with room for a few: each packing thread's memory
      // arena is more than the limit leaves.
      {"memory for a few of 64 packing threads", 16, 48 * 1024, {"--pack", "all"},
       {"TARVOLIN_THREADS=64"}, 100'000'000, nullptr, 0, "", "", true},
      {"memory for not one packing: Memory Error", 2, 1'000'000, {"--pack", "all"},
       {"TARVOLIN_THREADS=4"}, 6'000'000, nullptr, 1,
       "Memory Error \"menu.txt\", the build needs more memory than the system gives.\n", "", false},
      {"messages to a full device: the cartridge is written, exit 1", 2, 20'000, {}, {}, -1, "/dev/full", 1,
       "", lostMessages, true},
      // More messages than standard output keeps before it writes them
      // out: they are written while the build still goes on.
      {"messages into a pipe whose reader has gone: the cartridge is written, exit 1", 200, 20'000,
       {"--pack", "none"}, {}, -1, "|", 1, "", lostMessages, true},
      {"the usage to a full device: exit 1", 0, 0, {"--pack"}, {}, -1, "/dev/full", 1, "", lostMessages,
       false},
  };
  for (const LimitCase &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.addressSpace >= 0 && !addressLimitsWork()) {
      std::cout << "[ SKIPPED  ] " << c.name << " (no address space limit under AddressSanitizer)\n";
      continue;
    }
    TempDir dir;
    std::string menu;
    for (int k = 0; k < c.copies; k++) menu += "P" + std::to_string(k) + "|p.xex\n";
    writeText(dir / "menu.txt", menu);
    if (c.length) writeFile(dir / "p.xex", randomBitsProgram(c.length, 1));
    std::vector<std::string> args = c.args;
    if (c.copies) args.insert(args.end(), {"menu.txt", "out.car"});

    RunOptions options;
    options.workingDir = dir.path();
    options.environment = c.environment;
    options.addressSpaceLimit = c.addressSpace;
    if (c.standardOutput) options.standardOutput = c.standardOutput;
    const RunResult run = runProgram(tarvolinProgram(), args, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, 0);
    if (!c.errors.empty()) EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
    if (!c.written) {
      if (!c.standardOutput) EXPECT_EQ(messages(run.output), c.messages);
      EXPECT_FALSE(fileExists(dir / "out.car"));
      continue;
    }
    RunOptions plain;
    plain.workingDir = dir.path();
    plain.environment = {"TARVOLIN_THREADS=1"};
    std::vector<std::string> again = c.args;
    again.insert(again.end(), {"menu.txt", "one.car"});
    const RunResult one = runProgram(tarvolinProgram(), again, plain);
    ASSERT_EQ(one.status, 0);
    if (!c.standardOutput) EXPECT_EQ(messages(run.output), messages(one.output));
    EXPECT_TRUE(readFile(dir / "out.car") == readFile(dir / "one.car")) << "the cartridge of one thread";
  }
}

}  // namespace

namespace {

// The menu list is read as the build goes, never held whole: 65,536 lines
// of 8,192 bytes that name no program (537 MB, written into a FIFO as it
// is read) take no more memory than the build keeps of them.
TEST(HostileLimits, AListOfHalfAGigabyteIsReadAsAStream) {
  if (!addressLimitsWork()) {
    std::cout << "[ SKIPPED  ] (AddressSanitizer's memory is not the program's)\n";
    return;
  }
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "menu.txt").c_str(), 0644), 0);
  signal(SIGPIPE, SIG_IGN);  // a program that stops reading fails the write, not this test
  std::thread writer([&dir] {
    const int fd = open((dir / "menu.txt").c_str(), O_WRONLY);
    std::string line(lineLimit, 'x');
    line += '\n';
    std::string lines;
    for (int k = 0; k < 64; k++) lines += line;
    for (uint32_t k = 0; fd >= 0 && k < builder::listLineLimit / 64; k++)
      if (write(fd, lines.data(), lines.size()) != ssize_t(lines.size())) break;
    if (fd >= 0) close(fd);
  });
  RunOptions options;
  options.workingDir = dir.path();
  options.addressSpaceLimit = 512LL << 20;  // so that a list held whole fails at once
  const RunResult run = runProgram(tarvolinProgram(), {"menu.txt", "out.car"}, options);
  writer.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(messages(run.output), "");
  EXPECT_LE(run.peakMemory, 64LL << 20);
  EXPECT_TRUE(fileExists(dir / "out.car"));
}

}  // namespace
