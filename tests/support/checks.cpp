/*
 * Runs the checker in a test's temporary folder and looks things up in the report it prints.
 * checkFile writes the cart, has runCheck start the program there, and parses the output; entry,
 * warningKinds and hasProblem then read that parsed tree.
 */
#include "checks.h"

#include "run_program.h"

namespace tests {

std::string checkProgram() { return CHECK_PROGRAM; }

RunOptions checkOptions() {
  RunOptions options;
  options.cpuSeconds = 300;
  return options;
}

Checked runCheck(const TempDir& dir, const std::vector<std::string>& args, RunOptions options) {
  // Replaces a working folder set by the caller, so relative names such as cart.car resolve inside
  // dir.
  options.workingDir = dir.path();
  const RunResult run = runProgram(checkProgram(), args, options);
  Checked c;
  c.status = run.status;
  c.output = run.output;
  c.errors = run.errors;
  c.peakMemory = run.peakMemory;
  return c;
}

Checked checkFile(const TempDir& dir, const Bytes& file, bool asJson,
                  const std::vector<std::string>& extra) {
  writeFile(dir / "cart.car", file);
  std::vector<std::string> args = extra;
  if (asJson) args.push_back("--json");
  args.push_back("cart.car");
  Checked c = runCheck(dir, args);
  // Output that is not one well-formed JSON value makes this throw, so a run expected to print no
  // report needs asJson false.
  if (asJson) c.report = json::parse(c.output);
  return c;
}

const json::Value& entry(const json::Value& report, char letter, int page) {
  // Pages count from 1 and hold 26 entries: letter C on page 2 is item 26 * 1 + 2 = 28.
  return report["entries"][size_t(26 * (page - 1) + letter - 'A')];
}

std::vector<std::string> warningKinds(const json::Value& e) {
  std::vector<std::string> kinds;
  for (const json::Value& w : e["warnings"].items) kinds.push_back(w["kind"].text);
  return kinds;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool hasProblem(const json::Value& report, const std::string& text) {
  for (const json::Value& p : report["problems"].items)
    if (p.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace tests
