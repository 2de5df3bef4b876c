// tarvolin-check run as a user runs it, its JSON report read back.
#pragma once

#include <string>
#include <vector>

#include "files.h"
#include "json.h"
#include "run_program.h"

namespace tests {

// What one run of tarvolin-check gave.
struct Checked {
  int status = -1;
  std::string output;  // standard output: the report
  std::string errors;  // standard error
  json::Value report;  // the report, when it was run with --json
  long long peakMemory = 0;  // bytes, its largest resident set
};

// The built tarvolin-check program.
std::string checkProgram();
// The limits of a check's run: the processor-time limit counts every
// thread's, and a check runs one thread per core, several times slower in
// the sanitizer build, so it allows more than other programs get.
RunOptions checkOptions();
// Runs it in `dir` with `args` as they stand; `options` set the child's
// limits or trace it (their working folder is `dir`).
Checked runCheck(const TempDir& dir, const std::vector<std::string>& args,
                 RunOptions options = checkOptions());
// Writes `file` as dir/cart.car and checks it; with `asJson` the report is
// parsed into `report`.
Checked checkFile(const TempDir& dir, const Bytes& file, bool asJson = true,
                  const std::vector<std::string>& extra = {});

// Whether the tests, and so the checker they run, are built with the
// address sanitizer, which changes the memory a program takes, adds a
// thread of its own and does not run traced.
constexpr bool underAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// Whether `text` contains `part`.
bool contains(const std::string& text, const std::string& part);

// The entry of a report with the given letter, on the given page.
const json::Value& entry(const json::Value& report, char letter, int page = 1);
// The kinds of an entry's warnings.
std::vector<std::string> warningKinds(const json::Value& entry);
// Whether some problem of the report contains `text`.
bool hasProblem(const json::Value& report, const std::string& text);

}  // namespace tests
