// CIO as programs use it, checked as a user checks a cartridge: each a
// small INIT routine at $2E00 (then a run address at $2000 that loops),
// built by the real builder and started by tarvolin-check, and real start-ups
// of cc65's two Atari targets.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "checks.h"

using namespace tests;

namespace {

// Routines from $2E00 on; the device names and the text at $2F00.
struct Routine {
  Bytes code;
  Bytes data;
};

// 6502 pieces, X = 16 * the IOCB.
Bytes set(uint16_t field, uint8_t value) { return {0xA9, value, 0x9D, uint8_t(field), uint8_t(field >> 8)}; }
// JSR $E456. CIO finds the IOCB by X, which set leaves alone as it loads and stores through A, so
// one iocb serves the calls after it.
const Bytes jsrCio = {0x20, 0x56, 0xE4};
Bytes iocb(uint8_t x) { return {0xA2, x}; }
// Addresses inside a part are not adjusted, so a part that is jumped to must land where its
// callers expect it.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Addresses in IOCB 0; the indexed store adds X, so with X = $10 ICCOM becomes $0352, that of IOCB
// 1.
constexpr uint16_t ICCOM = 0x0342, ICBAL = 0x0344, ICBAH = 0x0345, ICBLL = 0x0348, ICBLH = 0x0349,
                   ICAX1 = 0x034A, ICAX2 = 0x034B;
constexpr uint8_t dataLow = 0x00, dataHigh = 0x2F;
// OPEN of the name at $2F00 (or `name` in that page).
Bytes open(uint8_t aux1, uint8_t aux2 = 0, uint8_t name = dataLow) {
  // aux1 gives the direction: 4 reads, 8 writes, $0C does both.
  return join({set(ICCOM, 0x03), set(ICBAL, name), set(ICBAH, dataHigh), set(ICAX1, aux1),
               set(ICAX2, aux2), jsrCio});
}
Bytes command(uint8_t c, uint8_t length = 0) {
  // The buffer is fixed at $2F00, where the device name is too: a PUT of 2 bytes sends the first
  // two characters there, and a GET that succeeds writes over them.
  return join({set(ICCOM, c), set(ICBAL, dataLow), set(ICBAH, dataHigh), set(ICBLL, length),
               set(ICBLH, 0), jsrCio});
}
const Bytes rts = {0x60};

TEST(CheckOsServices, CioCallsOfProgramsStartOrAreFollowedAsFarAsTheStandInGoes) {
  // E:'s put-byte routine the way programs call it: $2E40 put: TAX, push
  // ICPTH and ICPTL of IOCB 0, TXA, RTS.
  const Bytes putByte = {0xAA, 0xAD, 0x47, 0x03, 0x48, 0xAD, 0x46, 0x03, 0x48, 0x8A, 0x60};
  // Five bytes for each character: LDA #c, JSR $2E40. Eight characters and the RTS make 41, so 23
  // NOPs follow to bring putByte to $2E40; a text of another length needs another count there. The
  // RTS in putByte goes to the pushed address plus one, as ICPTL/H holds the routine's address
  // less one.
  auto putThrough = [](std::initializer_list<uint8_t> text) {
    Bytes code;
    for (uint8_t c : text) code.insert(code.end(), {0xA9, c, 0x20, 0x40, 0x2E});
    return code;
  };
  Bytes longLine(50, 'W');
  longLine.push_back(0x9B);
  // The addresses in the texts follow from the lengths of the pieces. For the line input, iocb
  // takes 2 bytes and the five sets of command take 25, so the JSR to CIO is at $2E00 + 27 =
  // $2E1B. A piece put before it moves that address.
  const struct {
    const char* what;
    Routine routine;
    const char* result;
    const char* text;
  } cases[] = {
      {"S: opened and closed on IOCB 1, as cc65's XL start-up does",
       {join({iocb(0x10), open(0x0C), command(0x0C), rts}), {'S', ':', 0x9B}}, "starts", "starts at $2000"},
      {"an INIT that ends in JMP CIOV, reopening E: (Mad Pascal's start-up)",
       {join({iocb(0x00), command(0x0C), open(0x0C), {0x4C, 0x56, 0xE4}}), {'E', ':', 0x9B}}, "starts",
       "starts at $2000"},
      {"K: and E: on other IOCBs, STATUS, and the errors CIO returns",
       {join({iocb(0x70), open(0x04), command(0x0D), command(0x0C), iocb(0x20), open(0x08, 0, dataLow + 3),
              command(0x0B, 2), command(0x07, 1), iocb(0x05), command(0x0C), rts}),
        {'K', ':', 0x9B, 'E', ':', 0x9B}},
       "starts", "starts at $2000"},
      {"E:'s put-byte through ICPTL/H: clear, cursor moves, ESC",
       {join({putThrough({0x7D, 'H', 0x1D, 0x1E, 'I', 0x1B, 0x1C, 0x9B}), rts, Bytes(0x2E40 - 0x2E00 - 41, 0xEA),
              putByte}),
        {}},
       "starts", "starts at $2000"},
      {"a line longer than a row (line wrap) by PUT RECORD",
       {join({iocb(0x00), command(0x09, uint8_t(longLine.size())), rts}), longLine}, "starts", "starts at $2000"},
      {"K:'s GET, which waits for a key",
       {join({iocb(0x10), open(0x04), command(0x07, 1), rts}), {'K', ':', 0x9B}}, "not simulated further",
       "and waits for a key: not simulated further"},
      {"K:'s get routine through its handler table, which waits for a key",
       {{0x20, 0x04, 0x2E, 0x60, 0xAD, 0x25, 0xE4, 0x48, 0xAD, 0x24, 0xE4, 0x48, 0x60}, {}},
       "not simulated further",
       "INIT at $2E00 calls the OS at $2E00 to read the keyboard and waits for a key: not simulated further"},
      {"the editor's line input, which waits for a key",
       {join({iocb(0x00), command(0x05, 40), rts}), {}}, "not simulated further",
       "INIT at $2E00 calls the OS at $2E1B to read the keyboard and waits for a key: not simulated further"},
      {"DRAWTO in GRAPHICS 7, which the stand-in lacks",
       {join({iocb(0x60), open(0x1C, 7), command(0x11), rts}), {'S', ':', 0x9B}}, "not simulated further",
       "INIT at $2E00 calls the OS at $E456: not simulated further"},
      {"the bell, which the stand-in lacks",
       {join({iocb(0x00), set(ICCOM, 0x0B), set(ICBLL, 0), set(ICBLH, 0), {0xA9, 0xFD}, jsrCio, rts}), {}},
       "not simulated further",
       "calls the OS at $E456: not simulated further"},
  };
  std::vector<ListEntry> entries;
  for (const auto& c : cases) {
    std::vector<Segment> segments = {{0x2000, {0x4C, 0x00, 0x20}}, {0x2E00, c.routine.code}};
    // An empty segment has no form in the file: its header gives the first and the last address,
    // both included.
    if (!c.routine.data.empty()) segments.push_back({0x2F00, c.routine.data});
    // The INIT runs as soon as this segment is loaded, so its code and data must come before it.
    segments.push_back(initSegment(0x2E00));
    segments.push_back(runSegment(0x2000));
    entries.push_back({"P", xex(segments)});
  }
  TempDir dir;
  const Checked run = checkFile(dir, buildCart(entries));
  // A start that is not simulated further is no failure, so the status is 0 although half the
  // cases end that way.
  EXPECT_EQ(run.status, 0) << run.output;
  for (size_t k = 0; k < std::size(cases); k++) {
    SCOPED_TRACE(cases[k].what);
    const json::Value& start = entry(run.report, char('A' + k))["start"];
    EXPECT_EQ(start["result"].text, cases[k].result) << start["text"].text;
    EXPECT_TRUE(contains(start["text"].text, cases[k].text)) << start["text"].text;
    EXPECT_FALSE(start["failed"].boolean);
  }
}

#ifdef CC65_STARTUPS
// cc65's start-ups, as a C program of either target has them.
TEST(CheckOsServices, Cc65ProgramsOfBothAtariTargetsStart) {
  TempDir dir;
  const Checked run = checkFile(dir, buildCart({{"atari", readFile(std::string(CC65_STARTUPS) + "/hello_atari.xex")},
                                                {"atarixl", readFile(std::string(CC65_STARTUPS) + "/hello_atarixl.xex")}}));
  EXPECT_EQ(run.status, 0) << run.output;
  for (char letter : {'A', 'B'}) {
    SCOPED_TRACE(letter);
    const json::Value& start = entry(run.report, letter)["start"];
    EXPECT_EQ(start["result"].text, "starts") << start["text"].text;
    // A start alone is not enough here: the watch after it must have run to its end as well.
    EXPECT_TRUE(start["watch"]["complete"].boolean) << start["text"].text;
  }
}
#endif

}  // namespace
