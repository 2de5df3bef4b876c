// The checker's fuzz targets' shared part (see check_support.h).
#include "check_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "build.h"
#include "cartridge.h"
#include "fuzz_support.h"
#include "kind_checks.h"
#include "printable.h"
#include "report.h"

namespace fuzz {

namespace {

// Small enough for many executions a second, through the same code as the
// command line's limits: a menu that is slow to show and every entry are
// cut short sooner. The menu still comes up within menuSeconds (it shows
// from its ninth frame on, 0.15 s), so the entries are simulated:
// requireMenuWithinLimits() makes sure of it.
check::Limits fuzzLimits() {
  check::Limits limits;
  limits.loaderCyclesPerByte = 30;
  // From its letter the menu takes about 0.07 s to start a small plain
  // program and 0.2 s a packed one of a few KB.
  limits.entrySeconds = 0.3;
  limits.watchSeconds = 0.05;
  limits.menuSeconds = 0.25;
  // Small enough that a cartridge of a few dozen entries that do not start
  // has their time cut to their shares, so that those paths are explored
  // too, and large enough for a page or two of entries that start.
  limits.cartridgeSeconds = 5.0;
  return limits;
}

std::string written(void (*write)(const check::Report&, const check::Limits&, std::FILE*),
                    const check::Report& report, const check::Limits& limits) {
  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  require(out != nullptr, "a memory stream opens");
  write(report, limits, out);
  std::fclose(out);
  std::string s(text, length);
  std::free(text);
  return s;
}

// Every line of a report is printable UTF-8: nothing from the cartridge
// reaches the terminal or a JSON reader raw.
void requirePrintable(const std::string& text, const char* what) {
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    require(printable(line) == line, what);
    from = end + 1;
  }
}

// The limits above leave the menu little room: should it come up later, or
// take longer to start a program, every execution would quietly stop at
// the menu screen or short of the start, and no start would be simulated
// again. So once, before the first input, a cartridge that is known to be
// good (a program that returns at once and a packed one of 3 KB: a lone
// program would be started without the menu) must show its menu and have
// its entries start under them; otherwise the target aborts.
void requireMenuWithinLimits(const check::Limits& limits) {
  const std::vector<uint8_t> plain = {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60};  // RTS at $2000
  // 3 KB of LDA #n / STA $3000 at $3000, then the RTS and RUNAD.
  std::vector<uint8_t> packed = {0xFF, 0xFF, 0x00, 0x30, 0xB7, 0x3B};
  for (int i = 0; i < 600; i++) packed.insert(packed.end(), {0xA9, uint8_t(i % 7), 0x8D, 0x00, 0x30});
  packed.insert(packed.end(), {0x00, 0x20, 0x00, 0x20, 0x60, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20});
  builder::BuildInput input;
  input.listName = "menu.txt";
  input.packing = builder::Packing::all;
  const std::string list = "Known good|good.xex\nKnown good packed|packed.xex\n";
  input.list.bytes.assign(list.begin(), list.end());
  input.loadProgram = [&](const std::string& path, uint32_t) {
    return builder::ProgramFile::loaded(path == "good.xex" ? plain : packed);
  };
  const builder::BuildResult built = builder::buildCartridge(input);
  require(built.writable() && built.menuSize == 2, "the known-good cartridge builds");
  check::Report report;
  std::vector<uint8_t> image;
  check::inspect(built.car, built.car.size(), limits, report, image);
  require(!image.empty(), "the known-good cartridge is read");
  check::simulate(image, limits, runInOrder, report, nullptr);
  require(report.screen.up, "the menu of a known-good cartridge comes up within the fuzz limits' menuSeconds");
  require(report.entries[1].packed, "the known-good cartridge's second entry is packed");
  for (uint32_t k = 0; k < built.menuSize; k++)
    require(report.entries[k].simulated.outcome == check::Outcome::starts,
            "the entries of a known-good cartridge start within the fuzz limits");
}

// The entries of a cartridge of this menu as its layout has them: every
// entry of one with position tables, on its page with its letter, or a
// page's worth of one made before pages; and its room added up.
void requireLayout(const check::Report& report) {
  require(report.layout != nullptr, "a cartridge of this menu has its layout");
  const cartridge::Layout& layout = *report.layout;
  const uint32_t rows = layout.pageRows;
  if (layout.hasPositionTables()) {
    require(report.entries.size() == size_t(report.menuSize), "every entry offered is listed");
    require(report.pages == int(layout.pageCount(uint32_t(report.menuSize))), "the pages hold the entries");
  } else {
    require(report.entries.size() == rows, "a cartridge made before pages lists its page's entries");
    require(report.menuSize >= 0 && report.menuSize <= int(rows) && report.pages == 1,
            "a cartridge made before pages offers at most a page of entries");
  }
  require(report.entries.size() <= layout.maxEntries, "no more entries than the layout holds");
  for (size_t k = 0; k < report.entries.size(); k++) {
    const check::Entry& e = report.entries[k];
    require(e.index == int(k) && e.letter == char('A' + k % rows) && e.page == int(k / rows) + 1,
            "each entry has its place, letter and page");
    require(!e.stored || (e.start <= e.end && e.end <= report.profile->imageLength()),
            "a stored entry lies in the image");
  }
  require(report.used + report.free == report.capacity && report.used <= report.capacity, "the room adds up");
}

}  // namespace

void checkCartridgeFile(const std::vector<uint8_t>& file) {
  static const check::Limits limits = [] {
    const check::Limits fuzz = fuzzLimits();
    requireMenuWithinLimits(fuzz);
    return fuzz;
  }();
  check::Report report;
  report.file = "fuzz.car";
  std::vector<uint8_t> image;
  check::inspect(file, file.size(), limits, report, image);
  require(report.fileBytes == file.size(), "the file's length is reported");
  require(image.empty() || image.size() == cartridge::writtenProfile.imageLength(), "an image is whole");
  if (report.menuCartridge) requireLayout(report);
  if (!image.empty()) check::simulate(image, limits, runInOrder, report, nullptr);
  // The longest frame, PAL's, with a little to spare: an entry's run ends
  // at the first frame past its time.
  constexpr double frameSeconds = 0.021;
  for (const check::Entry& e : report.entries) {
    require(e.warnings.size() <= limits.warningsKept, "warnings are bounded");
    require(e.simulated.initCalls.size() <= limits.initCallsKept, "INIT calls kept are bounded");
    require(e.simulated.initCalls.size() <= e.simulated.initCallCount, "INIT calls are counted");
    // Entries of a kind this check does not know are a problem, not started.
    if (e.offered && check::kindChecks(e) && (report.screen.up || report.menuSize == 1))
      require(e.simulated.outcome != check::Outcome::notSimulated, "an offered entry is simulated");
    if (e.simulated.outcome != check::Outcome::notSimulated)
      require(e.simulated.seconds <= e.simulated.limit + frameSeconds, "an entry keeps to its time");
  }
  // Where the budget cut an entry's time, the shares add up to no more than
  // the budget (a frame's rounding aside).
  double shares = 0;
  bool cut = false;
  for (const check::Entry& e : report.entries) {
    shares += e.simulated.limit;
    cut |= e.simulated.budgetEnded;
  }
  require(!cut || shares <= limits.cartridgeSeconds + frameSeconds, "the shares keep to the budget");
  requirePrintable(written(check::writeText, report, limits), "the text report is printable");
  requirePrintable(written([](const check::Report& r, const check::Limits&,
                              std::FILE* out) { check::writeJson(r, out); },
                           report, limits),
                   "the JSON report is printable");
}

}  // namespace fuzz
