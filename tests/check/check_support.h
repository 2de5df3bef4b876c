// Helpers for the tests of tarvolin-check: cartridges built by the real
// tarvolin program from small binary-load files, and the checker run on them
// as a user runs it, its JSON report read back.
#pragma once

#include <string>
#include <vector>

#include "carts.h"
#include "json.h"
#include "support.h"  // the builder tests' helpers: builds through tarvolin, programs

// What one run of tarvolin-check gave.
struct Checked {
  int status = -1;
  std::string output;  // standard output: the report
  std::string errors;  // standard error
  json::Value report;  // the report, when it was run with --json
  long long peakMemory = 0;  // bytes, its largest resident set
};

// Runs tarvolin-check in `dir` with `args` as they stand; `options` set the
// child's limits or trace it (their working folder is `dir`).
Checked runCheck(const TempDir& dir, const std::vector<std::string>& args,
                 RunOptions options = {});
// Writes `file` as dir/cart.car and checks it; with `asJson` the report is
// parsed into `report`.
Checked checkFile(const TempDir& dir, const Bytes& file, bool asJson = true,
                  const std::vector<std::string>& extra = {});

// A cartridge built from menu lines "title|pN.xex", one program each;
// a line whose program is empty is written as it stands (an empty line).
Bytes buildFrom(const TempDir& dir, const std::vector<std::pair<std::string, Bytes>>& entries);

// A program that stores `mark` at $0600 and loops, at $2000, started
// through RUNAD; `extra` segments are loaded before its run segment.
Bytes markProgram(uint8_t mark, const std::vector<Segment>& extra = {});

// A program at $2000 that runs `code` and then loops; an INIT routine at
// $2E00, `init`, called `initCalls` times (none without `init`).
Bytes programWith(const Bytes& code, const Bytes& init = {}, int initCalls = 1);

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

// The entry of a report with the given letter.
const json::Value& entry(const json::Value& report, char letter);
// The kinds of an entry's warnings.
std::vector<std::string> warningKinds(const json::Value& entry);
// Whether `text` contains `part`.
bool contains(const std::string& text, const std::string& part);
// Whether some problem of the report contains `text`.
bool hasProblem(const json::Value& report, const std::string& text);
