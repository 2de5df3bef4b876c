// The stand-in OS's services and the verdicts about the OS, through the
// real builder and checker: the programs of the case os-services (ca65
// sources in tests/cases/os-services, one per service or verdict), one
// cartridge of them all, each entry's verdict and findings read from the
// JSON report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builds.h"
#include "checks.h"
#include "files.h"

namespace {

using namespace tests;

#ifdef OS_SERVICE_PROGRAMS
// The kinds of a finding and of its causes, outermost first.
std::vector<std::string> kindChain(const json::Value& finding) {
  std::vector<std::string> kinds;
  for (const json::Value* f = &finding; f && f->kind == json::Value::Object;
       f = f->has("cause") ? &(*f)["cause"] : nullptr)
    kinds.push_back((*f)["kind"].text);
  return kinds;
}

TEST(CheckOsPrograms, EachGetsTheVerdictTheAtariGives) {
  const struct Case {
    const char* program;
    const char* result;
    bool watchComplete;  // for a start
    std::vector<std::string> kinds;  // the start's finding and its causes
  } cases[] = {
      // An INIT's own return address, and the NMI taken at it, are no damage.
      {"cio-init", "starts", true, {"starts"}},
      // The ROM copied under itself and switched off; code loaded at $D800.
      {"rom-copy", "starts", true, {"starts"}},
      // Each of these jams the CPU where its own check finds the service short.
      {"vbi", "starts", true, {"starts"}},
      {"dli", "starts", true, {"starts"}},
      {"timer", "starts", true, {"starts"}},
      {"rom-off", "fault", false, {"starts", "fails-after-start", "program-fault", "unwritten-os-ram"}},
      {"rom-off-init", "fault", false, {"load-fault", "unwritten-os-ram"}},
      {"dosvec", "starts", false, {"starts", "watch-cut", "watched-reset-hook"}},
      {"warmsv", "starts", false, {"starts", "watch-cut", "watched-warm-start"}},
      {"coldsv", "starts", false, {"starts", "watch-cut", "watched-cold-start"}},
      {"undocumented", "starts", false, {"starts", "watch-cut", "program-fault", "undocumented-os-address"}},
      // S: in the graphics modes: a screen where programs expect it, a point
      // put and read back, a mode that does not fit, and the text window,
      // which the stand-in does not simulate.
      {"gr7", "starts", true, {"starts"}},
      {"gr8full", "starts", true, {"starts"}},
      {"nofit", "starts", true, {"starts"}},
      {"gr-window", "not simulated further", false, {"init-beyond-machine", "os-call"}},
  };
  std::vector<ListEntry> entries;
  for (const Case& c : cases)
    entries.push_back({c.program, readFile(std::string(OS_SERVICE_PROGRAMS) + "/" + c.program + ".xex")});
  TempDir dir;
  const Checked checked = checkFile(dir, buildCart(entries));
  EXPECT_EQ(checked.status, 1) << "two of them fail";
  for (size_t k = 0; k < std::size(cases); k++) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.program);
    const json::Value& start = entry(checked.report, char('A' + k))["start"];
    EXPECT_EQ(start["result"].text, c.result) << start["text"].text;
    EXPECT_EQ(start["failed"].boolean, std::string(c.result) == "fault");
    EXPECT_EQ(kindChain(start["finding"]), c.kinds) << start["text"].text;
    if (std::string(c.result) == "starts") {
      EXPECT_EQ(start["address"].number, 0x2000);
      EXPECT_EQ(start["watch"]["complete"].boolean, c.watchComplete) << start["text"].text;
    }
  }
}
#endif

}  // namespace
