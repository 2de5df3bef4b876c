// Hostile INIT routines: each check ends within the entry's deadline, in
// bounded memory, with the verdict the Atari would give.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"
#include "pack.h"

using namespace tests;

namespace {

// The launch stub's jump back to the loader, $01FD: JMP, then its target.
constexpr uint8_t exitTargetLow = 0xFE, exitTargetHigh = 0xFF;

TEST(CheckLimits, HostileInitRoutinesGetTheVerdictTheAtariGives) {
  const struct {
    const char* what;
    Bytes init;  // at $2E00
    int calls;
    const char* result;
    const char* text;
    int status;
  } cases[] = {
      {"the JAM opcode $02", {0x02}, 1, "fault",
       "INIT at $2E00 jams the CPU at $2E00 (opcode $02)", 1},
      {"JAM $F2 after a NOP", {0xEA, 0xF2}, 1, "fault", "jams the CPU at $2E01 (opcode $F2)", 1},
      {"a BRK", {0xEA, 0x00, 0x00}, 1, "fault", "INIT at $2E00 executes a BRK at $2E01", 1},
      // Page 1 filled with $EA, its own return address included: the RTS
      // goes to $EAEB, in the OS ROM.
      {"one that overwrites the whole stack page and returns",
       {0xA9, 0xEA, 0xA2, 0x00, 0x9D, 0x00, 0x01, 0xE8, 0xD0, 0xFA, 0x60}, 1, "fault",
       "the loader's state in the stack page", 1},
      // The launch stub jumps back to its own start: the call would repeat
      // without end; the routine waits for a vertical blank each time.
      {"one that patches the launch stub to call it again",
       {0xA9, 0xEC, 0x8D, exitTargetLow, 0x01, 0xA9, 0x01, 0x8D, exitTargetHigh, 0x01, 0xA5, 0x14,
        0xC5, 0x14, 0xF0, 0xFC, 0x60},
       1, "fault", "returns with the loader's state in the stack page changed (at $01FE)", 1},
      // Its return address made $9000-1: it returns into RAM it never wrote.
      {"one that returns into RAM it did not load",
       {0xBA, 0xA9, 0xFF, 0x9D, 0x01, 0x01, 0xA9, 0x8F, 0x9D, 0x02, 0x01, 0x60}, 1, "fault",
       "INIT at $2E00 ", 1},
      // Waits 30 frames, half a second, and is called 40 times: the entry's
      // 10 s end inside a call, in the routine's own code.
      {"40 calls of half a second",
       {0xA2, 0x1E, 0xA5, 0x14, 0xC5, 0x14, 0xF0, 0xFC, 0xCA, 0xD0, 0xF7, 0x60}, 40,
       "not simulated further", "of INIT routines, ", 0},
      {"one that writes COLBK for ever", {0x8E, 0x1A, 0xD0, 0xE8, 0x4C, 0x00, 0x2E}, 1,
       "not simulated further", "it runs its own code at $2E0", 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes program = programWith({}, c.init, c.calls);
    const Checked run = checkFile(dir, buildCart({{"Good", markProgram(1)}, {"Bad", program}}));
    EXPECT_EQ(run.status, c.status) << run.output;
    const json::Value& start = entry(run.report, 'B')["start"];
    EXPECT_EQ(start["result"].text, c.result);
    EXPECT_TRUE(contains(start["text"].text, c.text)) << start["text"].text;
    // One deadline for everything: the loader's time for a few hundred
    // bytes and 10 s.
    EXPECT_LT(start["seconds"].number, 10.5);
    EXPECT_EQ(entry(run.report, 'A')["start"]["result"].text, "starts");
    if (c.status == 1) EXPECT_TRUE(hasProblem(run.report, "entry B: INIT at $2E00"));
  }
}

TEST(CheckLimits, TheLimitReachedIsNamedWithTheCallsMade) {
  TempDir dir;
  const Bytes wait = {0xA2, 0x1E, 0xA5, 0x14, 0xC5, 0x14, 0xF0, 0xFC, 0xCA, 0xD0, 0xF7, 0x60};
  const Checked run = checkFile(
      dir, buildCart({{"One", markProgram(1)}, {"Many", programWith({}, wait, 40)}}), false);
  EXPECT_EQ(run.status, 0) << run.output;
  // About 20 calls of half a second fit into 10 s.
  EXPECT_TRUE(contains(run.output, "B  INIT at $2E00 has not returned after 10.")) << run.output;
  EXPECT_TRUE(contains(run.output, "the entry's limit (")) << run.output;
  EXPECT_TRUE(contains(run.output, " of INIT routines, 2")) << run.output;
  EXPECT_TRUE(contains(run.output, " calls): it runs its own code at $2E0")) << run.output;
}

// A hostile menu bank: the cartridge's start, where CARTCS points, is a
// jump to itself. The check waits its limit for the menu and says so.
TEST(CheckLimits, AMenuBankThatNeverShowsEndsTheCheckInTime) {
  TempDir dir;
  Bytes car = buildCart({{"One", markProgram(1)}, {"Two", markProgram(2)}});
  const uint32_t cartcs = cartridge::carHeaderLength + 0x1FFA;
  const uint16_t start = uint16_t(car[cartcs] | car[cartcs + 1] << 8);
  const uint32_t at = cartridge::carHeaderLength + (start - 0xA000);
  car[at] = 0x4C;
  car[at + 1] = uint8_t(start & 0xFF);
  car[at + 2] = uint8_t(start >> 8);
  fixChecksum(car);
  const Checked run = checkFile(dir, car);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(hasProblem(run.report, "the menu does not come up within 2.00 s")) << run.output;
  EXPECT_EQ(run.report["problems"].items.size(), 1u) << "judged by what the menu does, not by its bytes";
}

// 26 entries, each an INIT that writes a colour register without end: the
// check ends, and its memory stays bounded.
TEST(CheckLimits, MemoryStaysBoundedWhateverTheInitRoutinesDo) {
  TempDir dir;
  std::vector<ListEntry> entries;
  for (int k = 0; k < 26; k++)
    entries.push_back({"Colours", programWith({}, {0x8E, 0x1A, 0xD0, 0xE8, 0x4C, 0x00, 0x2E})});
  writeFile(dir / "cart.car", buildCart(entries));
  Checked run = runCheck(dir, {"--json", "cart.car"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  run.report = json::parse(run.output);
  for (char letter = 'A'; letter <= 'Z'; letter++)
    EXPECT_EQ(entry(run.report, letter)["start"]["result"].text, "not simulated further");
  if (underAddressSanitizer) GTEST_SKIP() << "memory is not measured under the address sanitizer";
  EXPECT_LE(run.peakMemory, 256LL << 20);
}

// 99,990 one-byte segments into the OS ROM area, none beside another: the
// text report lists a few of the ranges and warnings and counts the rest,
// the JSON report holds every range and stays a few MB.
TEST(CheckLimits, ReportsStayBoundedWhateverTheProgramHolds) {
  constexpr int many = 99990;
  std::vector<Segment> segments = {{0x2000, {0x4C, 0x00, 0x20}}};
  for (int i = 0; i < many; i++) segments.push_back({uint16_t(0xC000 + 2 * (i % 2048)), {0x00}});
  segments.push_back(runSegment(0x2000));
  TempDir dir;
  writeFile(dir / "cart.car", buildCart({{"Many", xex(segments)}, {"Two", markProgram(2)}}));
  const Checked text = runCheck(dir, {"cart.car"});
  EXPECT_EQ(text.status, 0) << text.output.substr(0, 4000);
  EXPECT_LT(text.output.size(), 16000u);
  EXPECT_TRUE(contains(text.output, "$2000..$2002 $C000 $C002 $C004 $C006 $C008 $C00A $C00C "
                                    "\u2026 and 99,984 more"))
      << text.output.substr(0, 4000);
  EXPECT_TRUE(contains(text.output, "A  \u2026 and 99,983 more warnings")) << text.output.substr(0, 4000);
  EXPECT_TRUE(contains(text.output, "A  starts at $2000 after ")) << text.output.substr(0, 4000);
  const Checked json = checkFile(dir, readFile(dir / "cart.car"));
  EXPECT_LT(json.output.size(), 4u << 20);
  const json::Value& a = entry(json.report, 'A');
  EXPECT_EQ(a["segments"].integer(), many + 2);
  EXPECT_EQ(a["loads"].items.size(), size_t(many + 2));
  EXPECT_EQ(a["warnings"].items.size() + a["moreWarnings"].integer(), size_t(many + 1))
      << "one for each segment into the OS ROM area, and the added run segment's";
}

// A program that loads 36 times 28 KB of zeros into $3000..$9FFF, then
// the loop at $2E00 as its run address or as an INIT routine, stored
// packed: a few hundred bytes that load a megabyte, so that its own limit,
// the loader's cost for that megabyte, is about two minutes.
Bytes zerosPacked(uint16_t vector) {
  std::vector<Segment> segments(36, Segment{0x3000, Bytes(0x7000, 0x00)});
  segments.push_back({0x2E00, {0x4C, 0x00, 0x2E}});
  segments.push_back({vector, {0x00, 0x2E}});
  const Bytes program = xex(segments);
  return cartridge::packProgram(program.data(), program.size()).bytes;
}

// 30 such entries want more than the check's 3,600 s for a cartridge: each
// gets an equal share, 120 s. The 29 that start do so within it; the one
// whose INIT routine never returns is ended by its share, which the report
// says, and that is no failure. The report is the same on one thread as on
// several. (Stamped into a cartridge of plain programs of the same length:
// packing 30 megabytes would take most of the test's time.)
TEST(CheckLimits, TheCartridgesBudgetIsSharedOutAndSaysWhereItEndedAnEntry) {
  const Bytes starts = zerosPacked(0x02E0), endless = zerosPacked(0x02E2);
  ASSERT_EQ(starts.size(), endless.size());
  constexpr uint32_t count = 30;
  std::vector<ListEntry> entries;
  for (uint32_t k = 0; k < count; k++)
    entries.push_back({"Zeros", programOfLength(uint32_t(starts.size()))});
  Bytes car = buildCart(entries, {"--pack", "none"});
  for (uint32_t k = 0; k < count; k++) {
    const uint32_t at = carSlotOffset(car, k);
    ASSERT_EQ(carSlotOffset(car, k + 1) - at, starts.size());
    const Bytes& program = k + 1 < count ? starts : endless;
    for (size_t i = 0; i < program.size(); i++) imageByte(car, uint32_t(at + i)) = program[i];
  }
  fixChecksum(car);
  TempDir dir;
  const Checked one = checkFile(dir, car, true, {"--jobs", "1"});
  EXPECT_EQ(one.status, 0) << one.output.substr(0, 4000);
  for (uint32_t k = 0; k < count; k++) {
    SCOPED_TRACE(k);
    const json::Value& start = entry(one.report, char('A' + k % 26), int(k / 26) + 1)["start"];
    EXPECT_NEAR(start["limit"].number, 120.0, 0.05);
    EXPECT_EQ(start["budgetEnded"].boolean, k + 1 == count);
    EXPECT_EQ(start["result"].text, k + 1 < count ? "starts" : "not simulated further");
  }
  const json::Value& last = entry(one.report, 'D', 2)["start"];
  EXPECT_TRUE(contains(last["text"].text, "INIT at $2E00 has not returned after 1")) << last["text"].text;
  EXPECT_TRUE(contains(last["text"].text, ", its share of the check's 3,600 s for the cartridge ("))
      << last["text"].text;
  EXPECT_NEAR(last["seconds"].number, 120.0, 0.05);
  EXPECT_EQ(checkFile(dir, car, true, {"--jobs", "7"}).output, one.output);
}

// Warnings of every kind past the 100 kept: one-byte segments into the OS
// ROM area, then one across $D000 (two warnings), the run segment the
// builder adds and the code's access to $D500. The JSON report keeps 100
// and counts the rest, however many warnings the last segment brings.
TEST(CheckLimits, AnEntryKeepsAHundredWarningsAndCountsTheRest) {
  // LDA $D500, then a loop: found by following the code, seen by the watch.
  const Segment code = {0x2000, {0xAD, 0x00, 0xD5, 0x4C, 0x03, 0x20}};
  const int romSegments[] = {97, 98, 99, 100};
  std::vector<ListEntry> entries;
  for (int count : romSegments) {
    std::vector<Segment> segments = {code};
    for (int i = 0; i < count; i++) segments.push_back({uint16_t(0xC000 + 2 * i), {0x00}});
    segments.push_back({0xCFFF, {0x00, 0x00}});
    entries.push_back({"Warnings", xex(segments)});
  }
  TempDir dir;
  const Checked run = checkFile(dir, buildCart(entries));
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
  for (size_t k = 0; k < std::size(romSegments); k++) {
    SCOPED_TRACE(romSegments[k]);
    const json::Value& e = entry(run.report, char('A' + k));
    const uint64_t all = uint64_t(romSegments[k]) + 4;
    EXPECT_EQ(e["warnings"].items.size(), 100u);
    EXPECT_EQ(e["moreWarnings"].integer(), all - 100);
    EXPECT_EQ(e["start"]["result"].text, "starts");
  }
  const Checked text = runCheck(dir, {"cart.car"});
  EXPECT_TRUE(contains(text.output, "D  \u2026 and 96 more warnings")) << text.output.substr(0, 4000);
}

}  // namespace
