// tarvolin-check where its surroundings fail it: each run with the limits
// and the output that the case sets, as a shell's `ulimit` and redirection
// would. The check either gives its whole report or says on standard error
// why not, with exit status 2; it never aborts.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "checks.h"

using namespace tests;

namespace {

const Bytes& exampleCar() {
  static const Bytes car = readFile(TARVOLIN_EXAMPLE_CAR);
  return car;
}

TEST(CheckHostile, AReportOrUsageThatCannotBeWrittenIsAnErrorWithStatusTwo) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"the text report", {"cart.car"}, "cannot write the report"},
      {"the JSON report", {"--json", "cart.car"}, "cannot write the report"},
      {"the report beside a picture", {"--png", "menu.png", "cart.car"}, "cannot write the report"},
      {"the usage text", {"--help"}, "cannot write the usage text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "cart.car", exampleCar());
    RunOptions full = checkOptions();
    full.standardOutput = "/dev/full";
    const Checked run = runCheck(dir, c.args, full);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.errors, std::string("tarvolin-check: ") + c.error + ": No space left on device"))
        << run.errors;
    // What was asked besides is still done.
    if (c.args.front() == "--png") EXPECT_GT(readFile(dir / "menu.png").size(), 1000u);
  }
}

// A data size limit (`ulimit -d`) that gives no room for as many threads as
// asked (their stacks count), or none for even one entry's machine: the
// check goes on with the threads it can have, down to one, and gives the
// report it gives on one thread; with too little memory for even that, it
// says so, with exit status 2.
TEST(CheckHostile, ThreadsOrMemoryThatRunOutFallBackToFewerThreadsOrSaySo) {
  if (underAddressSanitizer) GTEST_SKIP() << "the address sanitizer does not run under a data size limit";
  TempDir dir;
  std::vector<ListEntry> entries;
  for (int k = 0; k < 78; k++) entries.push_back({"Mark", markProgram(uint8_t(k))});
  writeFile(dir / "cart.car", buildCart(entries));
  const Checked alone = runCheck(dir, {"--json", "--jobs", "1", "cart.car"});
  ASSERT_EQ(alone.status, 0) << alone.errors;
  const struct {
    const char* what;
    const char* jobs;
    long long dataLimit;
    int status;
  } cases[] = {
      {"64 threads in 256 MB", "64", 256LL << 20, 0},
      {"1024 threads in 256 MB", "1024", 256LL << 20, 0},
      {"64 threads in 64 MB", "64", 64LL << 20, 0},
      {"too little memory for one", "1", 3LL << 20, 2},
      {"too little memory for 64", "64", 3LL << 20, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions limited = checkOptions();
    limited.dataLimit = c.dataLimit;
    const Checked run = runCheck(dir, {"--json", "--jobs", c.jobs, "cart.car"}, limited);
    EXPECT_EQ(run.status, c.status) << run.errors;
    if (c.status == 0) {
      EXPECT_TRUE(run.output == alone.output) << "the report differs from the one on one thread";
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_TRUE(contains(run.errors, "tarvolin-check: not enough memory to check the cartridge"))
          << run.errors;
    }
  }
}

}  // namespace
