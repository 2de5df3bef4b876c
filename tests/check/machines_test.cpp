// The machines a check runs on: an NTSC 800XL by default, a 130XE with its
// extended memory with --xe, PAL with --pal; the report says which.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "checks.h"

using namespace tests;

namespace {

// Loads a block into each of the 130XE's four banks of extended memory, as
// programs that need one do: an INIT routine selects the bank, the next
// segment loads into $4000. A last INIT routine reads each bank back and
// executes a BRK at $2E30 where one does not hold its block: on an 800XL
// they all load into the one RAM there.
Bytes extendedMemoryProgram() {
  const Bytes routines = {
      // $2E00 select: PORTB = (PORTB AND $E3) OR ($2F00): the bank, to the CPU.
      0xAD, 0x01, 0xD3, 0x29, 0xE3, 0x0D, 0x00, 0x2F, 0x8D, 0x01, 0xD3, 0x60, 0xEA, 0xEA, 0xEA, 0xEA,
      // $2E10 verify: for banks 3 to 0, $4000 holds $50 + the bank; then PORTB as it was.
      0xAD, 0x01, 0xD3, 0x48, 0xA2, 0x03, 0x8A, 0x0A, 0x0A, 0x09, 0xE3, 0x8D, 0x01, 0xD3, 0x8A, 0x18,
      0x69, 0x50, 0xCD, 0x00, 0x40, 0xD0, 0x09, 0xCA, 0x10, 0xEC, 0x68, 0x8D, 0x01, 0xD3, 0x60, 0xEA,
      // $2E30: BRK
      0x00, 0x00};
  std::vector<Segment> segments = {{0x2000, {0x4C, 0x00, 0x20}}, {0x2E00, routines}};
  for (uint8_t bank = 0; bank < 4; bank++) {
    segments.push_back({0x2F00, {uint8_t(bank << 2)}});
    segments.push_back(initSegment(0x2E00));
    segments.push_back({0x4000, Bytes(256, uint8_t(0x50 + bank))});
  }
  segments.push_back(initSegment(0x2E10));
  segments.push_back(runSegment(0x2000));
  return xex(segments);
}

// An INIT routine that executes a BRK at $2E07 unless GTIA's PAL register
// says PAL, as a program made for PAL only may refuse NTSC.
Bytes palProgram() {
  return xex({{0x2000, {0x4C, 0x00, 0x20}},
              {0x2E00, {0xAD, 0x14, 0xD0, 0x29, 0x0E, 0xF0, 0x02, 0x00, 0x00, 0x60}},
              initSegment(0x2E00),
              runSegment(0x2000)});
}

TEST(CheckMachines, ExtendedMemoryOnlyOnThe130xeAndPalOnlyWithPal) {
  const Bytes car = buildCart({{"Extended memory", extendedMemoryProgram()}, {"PAL only", palProgram()}});
  const struct {
    std::vector<std::string> options;
    const char *model, *video, *name;
    bool extendedStarts, palStarts;
  } cases[] = {
      {{}, "800XL", "NTSC", "an NTSC 800XL", false, false},
      {{"--xe"}, "130XE", "NTSC", "an NTSC 130XE", true, false},
      {{"--pal"}, "800XL", "PAL", "a PAL 800XL", false, true},
      {{"--pal", "--xe"}, "130XE", "PAL", "a PAL 130XE", true, true},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked run = checkFile(dir, car, true, c.options);
    EXPECT_EQ(run.status, c.extendedStarts && c.palStarts ? 0 : 1) << run.output;
    EXPECT_EQ(run.report["machine"]["model"].text, c.model);
    EXPECT_EQ(run.report["machine"]["video"].text, c.video);
    const json::Value& a = entry(run.report, 'A')["start"];
    const json::Value& b = entry(run.report, 'B')["start"];
    if (c.extendedStarts) {
      EXPECT_EQ(a["result"].text, "starts") << a["text"].text;
      EXPECT_EQ(a["initCallCount"].integer(), 5);
    } else {
      EXPECT_EQ(a["result"].text, "fault");
      EXPECT_TRUE(contains(a["text"].text, "INIT at $2E10 executes a BRK at $2E30")) << a["text"].text;
    }
    if (c.palStarts) {
      EXPECT_EQ(b["result"].text, "starts") << b["text"].text;
    } else {
      EXPECT_EQ(b["result"].text, "fault");
      EXPECT_TRUE(contains(b["text"].text, "INIT at $2E00 executes a BRK at $2E07")) << b["text"].text;
    }
    const Checked text = checkFile(dir, car, false, c.options);
    EXPECT_TRUE(contains(text.output, std::string("Simulated start on ") + c.name + " (power-on"))
        << text.output;
  }
}

// A PAL frame is longer: the same menu and the same load take as many
// frames and so more seconds; the report's times follow the machine's
// clock.
TEST(CheckMachines, PalTimesFollowItsClock) {
  const Bytes car = buildCart({{"One", programWith({0xEA})}, {"Two", programWith({0xEA})}});
  TempDir dir;
  const Checked ntsc = checkFile(dir, car);
  const Checked pal = checkFile(dir, car, true, {"--pal"});
  ASSERT_EQ(ntsc.status, 0) << ntsc.output;
  ASSERT_EQ(pal.status, 0) << pal.output;
  const double ntscSeconds = entry(ntsc.report, 'A')["start"]["seconds"].number;
  const double palSeconds = entry(pal.report, 'A')["start"]["seconds"].number;
  EXPECT_GT(palSeconds, ntscSeconds);
}

}  // namespace
