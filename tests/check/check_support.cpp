/*
 * Builds cartridges for the checker's tests, runs the checker on them and picks answers out of its
 * JSON report. Small programs made by markProgram or programWith go through buildFrom into a real
 * cartridge file, and checkFile hands such a file to the checker and parses what it prints. The
 * remaining helpers look things up in that report.
 */
#include "check_support.h"

#include <stdexcept>

Checked runCheck(const TempDir& dir, const std::vector<std::string>& args, RunOptions options) {
  options.workingDir = dir.path();
  const RunResult run = runProgram(CHECK_PROGRAM, args, options);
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
  // The whole output is parsed, so it has to be JSON and nothing else. Without asJson the report
  // keeps its default value.
  if (asJson) c.report = json::parse(c.output);
  return c;
}

Bytes buildFrom(const TempDir& dir, const std::vector<std::pair<std::string, Bytes>>& entries) {
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (size_t k = 0; k < entries.size(); k++) {
    // An entry without bytes becomes a list line with no "|" and no file.
    if (entries[k].second.empty()) {
      menu += entries[k].first + "\n";
      continue;
    }
    const std::string name = "p" + std::to_string(k) + ".xex";
    menu += entries[k].first + "|" + name + "\n";
    files.push_back({name, entries[k].second});
  }
  const Build build = buildCartridge(dir, menu, files);
  // Entries that tarvolin reports as failed still give status 0 and a full-sized file, so they do
  // not throw here.
  if (build.status != 0 || build.cart.car.size() != carLength)
    throw std::runtime_error("tarvolin failed: " + build.output);
  return build.cart.car;
}

Bytes markProgram(uint8_t mark, const std::vector<Segment>& extra) {
  // LDA #mark, STA $0600, then a JMP at $2005 to itself: the mark stays in $0600 as proof that
  // this program started.
  std::vector<Segment> segments = {{0x2000, {0xA9, mark, 0x8D, 0x00, 0x06, 0x4C, 0x05, 0x20}}};
  segments.insert(segments.end(), extra.begin(), extra.end());
  segments.push_back(runSegment(0x2000));
  return xex(segments);
}

Bytes programWith(const Bytes& code, const Bytes& init, int initCalls) {
  Bytes main = code;
  // The appended JMP targets its own address, so the program stays put after its code: 9 bytes of
  // code give JMP $2009, stored as 4C 09 20.
  const uint16_t loop = uint16_t(0x2000 + main.size());
  main.insert(main.end(), {0x4C, uint8_t(loop & 0xFF), uint8_t(loop >> 8)});
  std::vector<Segment> segments = {{0x2000, main}};
  if (!init.empty()) {
    // With an INIT routine, the code and its 3-byte loop must fit in the $E00 bytes below $2E00,
    // or this segment overwrites them. The routine is loaded before the segments that call it.
    segments.push_back({0x2E00, init});
    for (int i = 0; i < initCalls; i++) segments.push_back(initSegment(0x2E00));
  }
  segments.push_back(runSegment(0x2000));
  return xex(segments);
}

const json::Value& entry(const json::Value& report, char letter) {
  // 'A' is index 0. A character below 'A' would turn into a huge index.
  return report["entries"][size_t(letter - 'A')];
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
