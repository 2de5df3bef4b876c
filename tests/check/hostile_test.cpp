// tarvolin-check where its surroundings fail it: each run with the limits
// and the output that the case sets, as a shell's `ulimit` and redirection
// would. The check either gives its whole report or says on standard error
// why not, with exit status 2; it never aborts.
#include <gtest/gtest.h>

#include "builds.h"
#include "checks.h"

using namespace tests;

namespace {

const Bytes& exampleCar() {
  static const Bytes car = readFile(TARVOLIN_EXAMPLE_CAR);
  return car;
}

TEST(CheckHostile, AReportThatCannotBeWrittenIsAnErrorWithStatusTwo) {
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"the text report", {"cart.car"}},
      {"the JSON report", {"--json", "cart.car"}},
      {"the report beside a picture", {"--png", "menu.png", "cart.car"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "cart.car", exampleCar());
    RunOptions full = checkOptions();
    full.standardOutput = "/dev/full";
    const Checked run = runCheck(dir, c.args, full);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.errors, "tarvolin-check: cannot write the report: No space left on device"))
        << run.errors;
    // What was asked besides is still done.
    if (c.args.front() == "--png") EXPECT_GT(readFile(dir / "menu.png").size(), 1000u);
  }
}

}  // namespace
