// The stand-in OS's CIO and keyboard interrupt: E:, S: and K: on the eight
// IOCBs, the editor's screen, its control characters and logical lines,
// its put-byte routine, and a fault for every call it does not provide. Each call runs from RAM in a machine started with the
// "start" fixture, as a program would make it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "menu.h"

namespace {

using namespace machine;
using namespace machine_test;
using menutest::ramWord;

constexpr uint16_t kCode = 0x0600;   // the calling routine
constexpr uint16_t kName = 0x0680;   // a device name
constexpr uint16_t kBuffer = 0x0700;  // text to put
constexpr uint16_t kRecord = 0x06F0;  // Y, P, X, A after the call


class Cio : public Fixture {
 protected:
  std::unique_ptr<Machine> m_;
  Machine& m() { return *m_; }

  bool boot() {
    if (!load("start")) return false;
    m_ = std::make_unique<Machine>();
    startToIdle(*m_);
    m().loadRam(kName, {'E', ':', 0x9B});
    return true;
  }
  // Sets the fields of the IOCB that X = x names (its lower bits dropped).
  void iocb(uint8_t x, uint8_t command, uint16_t buffer, uint16_t length, uint8_t aux1) {
    const uint16_t b = uint16_t(atari::IOCB + (x & 0x70));
    m().pokeRam(b + atari::ICCOM, command);
    m().pokeRam(b + atari::ICBAL, buffer & 0xFF);
    m().pokeRam(b + atari::ICBAH, buffer >> 8);
    m().pokeRam(b + atari::ICBLL, length & 0xFF);
    m().pokeRam(b + atari::ICBLH, length >> 8);
    m().pokeRam(b + atari::ICAX1, aux1);
  }
  void iocb0(uint8_t command, uint16_t buffer = kName, uint16_t length = 0, uint8_t aux1 = 0x0C) {
    iocb(0, command, buffer, length, aux1);
  }
  // JSR CIOV with X and A, interrupts masked, from $0600, with the cartridge
  // switched off around the call when `cartOff`; records Y, P, X and A.
  // The call may take `frames` frames.
  RunResult call(uint8_t x = 0, uint8_t a = 0, bool cartOff = false, int frames = 5) {
    std::vector<uint8_t> code;
    if (cartOff) code = {0x8D, 0xFF, 0xD5};                     // STA $D5FF
    code.insert(code.end(), {0x20, atari::CIOV & 0xFF, atari::CIOV >> 8,     // JSR CIOV
                             0x8C, 0xF0, 0x06, 0x8E, 0xF2, 0x06,  // STY, STX
                             0x8D, 0xF3, 0x06, 0x08, 0x68,        // STA, PHP, PLA
                             0x8D, 0xF1, 0x06});                  // STA
    if (cartOff) code.insert(code.end(), {0x8D, 0x00, 0xD5});   // STA $D500
    const uint16_t done = uint16_t(kCode + code.size());
    code.insert(code.end(), {0x4C, uint8_t(done & 0xFF), uint8_t(done >> 8)});
    m().loadRam(kCode, code);
    m().setCpu(Cpu{a, x, 0, 0xF0, 0x04, kCode});
    RunResult r = m().runUntilPC(done, frames);
    return r;
  }
  uint8_t status() { return m().ram(kRecord); }
  bool negative() { return m().ram(kRecord + 1) & 0x80; }
  uint16_t screen() { return ramWord(m(), atari::SAVMSC); }
  uint8_t cell(int row, int col) { return m().ram(uint16_t(screen() + 40 * row + col)); }
};

TEST_F(Cio, CloseAndOpenOfTheEditorPutTheScreenBelowRamtop) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  // The OS opened E: on IOCB 0 at its start, below RAMTOP $A0.
  EXPECT_EQ(m().ram(atari::IOCB + atari::ICHID), 0x06);
  EXPECT_EQ(ramWord(m(), atari::SDLSTL), 0x9C20);
  for (int n = 1; n < 8; ++n) EXPECT_EQ(m().ram(atari::IOCB + 16 * n + atari::ICHID), 0xFF) << "IOCB " << n;

  // RAMTOP $C0, as a program raises it; the screen then lies under the
  // window, so the calls run with the cartridge off.
  m().pokeRam(atari::RAMTOP, 0xC0);
  for (uint32_t a = 0xBC00; a < 0xC000; ++a) m().pokeRam(uint16_t(a), 0x5A);
  m().pokeRam(atari::COLOR2, 0x00);
  m().pokeRam(atari::CHBAS, 0xA8);
  m().pokeRam(atari::ROWCRS, 5);

  iocb0(0x0C);
  ASSERT_TRUE(call(0, 0, true).reached());
  EXPECT_EQ(status(), 1);
  EXPECT_FALSE(negative());
  EXPECT_EQ(m().ram(atari::IOCB + atari::ICHID), 0xFF) << "closed";
  ASSERT_TRUE(call(0, 0, true).reached()) << "a second close";
  EXPECT_EQ(status(), 1);

  iocb0(0x03);
  ASSERT_TRUE(call(0, 0x77, true).reached());
  EXPECT_EQ(status(), 1);
  EXPECT_FALSE(negative());
  EXPECT_EQ(m().ram(kRecord + 2), 0x00) << "X kept";
  EXPECT_EQ(m().ram(kRecord + 3), 0x77) << "A kept";
  EXPECT_EQ(m().ram(atari::IOCB + atari::ICHID), 0x06);
  EXPECT_EQ(m().ram(atari::IOCB + atari::ICDNO), 1);
  EXPECT_EQ(m().ram(atari::IOCB + atari::ICSTA), 1);

  std::vector<uint8_t> dl = {0x70, 0x70, 0x70, 0x42, 0x40, 0xBC};
  dl.insert(dl.end(), 23, 0x02);
  dl.insert(dl.end(), {0x41, 0x20, 0xBC});
  for (size_t i = 0; i < dl.size(); ++i) EXPECT_EQ(m().ram(uint16_t(0xBC20 + i)), dl[i]) << "display list byte " << i;
  EXPECT_EQ(m().ram(0xBC1F), 0x5A) << "nothing below the display list";
  EXPECT_EQ(screen(), 0xBC40);
  EXPECT_EQ(ramWord(m(), atari::SDLSTL), 0xBC20);
  EXPECT_EQ(ramWord(m(), atari::MEMTOP), 0xBC1F);
  EXPECT_EQ(m().ram(atari::SDMCTL), 0x22);
  EXPECT_EQ(m().ram(atari::COLOR2), 0x94);
  EXPECT_EQ(m().ram(atari::CHBAS), 0xE0);
  EXPECT_EQ(m().ram(atari::LMARGN), 2);
  EXPECT_EQ(m().ram(atari::RMARGN), 39);
  EXPECT_EQ(m().ram(atari::ROWCRS), 0);
  EXPECT_EQ(ramWord(m(), atari::COLCRS), 2);
  for (int i = 0; i < 960; ++i)
    ASSERT_EQ(m().ram(uint16_t(0xBC40 + i)), i == 2 ? 0x80 : 0x00) << "screen byte " << i << " (the cursor at 2)";

  iocb0(0x03);
  ASSERT_TRUE(call(0, 0, true).reached());
  EXPECT_EQ(status(), 0x81) << "already open";
  EXPECT_TRUE(negative());
}

TEST_F(Cio, WithTheCartridgeInTheWindowTheScreenThereIsNotWritten) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  m().pokeRam(atari::RAMTOP, 0xC0);
  m().pokeRam(0xBC20, 0x5A);
  m().pokeRam(0xBC40, 0x5A);
  iocb0(0x0C);
  ASSERT_TRUE(call().reached());
  iocb0(0x03);
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(status(), 1);
  EXPECT_EQ(ramWord(m(), atari::SDLSTL), 0xBC20);
  EXPECT_EQ(m().ram(0xBC20), 0x5A) << "the display list went to the cartridge";
  EXPECT_EQ(m().ram(0xBC40), 0x5A) << "the screen was not cleared";
}

TEST_F(Cio, PutCharsAndPutRecordWriteTheScreenAndScrollIt) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  const std::vector<uint8_t> text = {'H', 'i', ' ', '!', 0x9B, 0x01, 0xC1, 'A'};
  m().loadRam(kBuffer, text);
  iocb0(0x0B, kBuffer, uint16_t(text.size()));
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(status(), 1);
  const std::vector<uint8_t> row0 = {0x00, 0x00, 0x28, 0x69, 0x00, 0x01, 0x00};
  for (size_t i = 0; i < row0.size(); ++i) EXPECT_EQ(cell(0, int(i)), row0[i]) << "row 0 cell " << i;
  // $01 (a graphics character) is $41 inside, inverse A $C1 is $A1.
  EXPECT_EQ(cell(1, 2), 0x41);
  EXPECT_EQ(cell(1, 3), 0xA1);
  EXPECT_EQ(cell(1, 4), 0x21);
  EXPECT_EQ(cell(1, 5), 0x80) << "the cursor after the text";
  EXPECT_EQ(m().ram(atari::ROWCRS), 1);
  EXPECT_EQ(m().ram(atari::COLCRS), 5);

  // A length of 0 puts the byte in A; the cursor cell is restored first.
  iocb0(0x0B, kBuffer, 0);
  ASSERT_TRUE(call(0, 'Z').reached());
  EXPECT_EQ(cell(1, 5), 0x3A);
  EXPECT_EQ(cell(1, 6), 0x80);

  // A record ends at its EOL, however long the buffer.
  const std::vector<uint8_t> record = {'O', 'K', 0x9B, 'X', 'X'};
  m().loadRam(kBuffer, record);
  iocb0(0x09, kBuffer, 40);
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(status(), 1);
  EXPECT_EQ(cell(1, 6), 0x2F);
  EXPECT_EQ(cell(1, 7), 0x2B);
  EXPECT_EQ(cell(2, 2), 0x80) << "the cursor on the next row";
  EXPECT_EQ(ramWord(m(), atari::IOCB + atari::ICBLL), 3) << "the bytes put";

  // Down to the last row and one row further: the screen scrolls up a row.
  std::vector<uint8_t> lines(20, 0x9B);
  lines.insert(lines.end(), {'L', 'A', 'S', 'T', 0x9B, 0x9B});
  m().loadRam(kBuffer, lines);
  iocb0(0x0B, kBuffer, uint16_t(lines.size()));
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(m().ram(atari::ROWCRS), 23);
  EXPECT_EQ(cell(0, 2), 0x41) << "row 1 moved to row 0";
  EXPECT_EQ(cell(0, 6), 0x2F);
  EXPECT_EQ(cell(21, 2), 0x2C) << "LAST on row 21";
  EXPECT_EQ(cell(23, 2), 0x80) << "the cursor on the cleared last row";
  for (int col = 3; col < 40; ++col) EXPECT_EQ(cell(23, col), 0) << "last row, cell " << col;

  m().pokeRam(atari::CRSINH, 1);
  m().loadRam(kBuffer, {'Q'});
  iocb0(0x0B, kBuffer, 1);
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(cell(23, 3), 0x00) << "no cursor while CRSINH is set";

  iocb0(0x0C);
  ASSERT_TRUE(call().reached());
  iocb0(0x0B, kBuffer, 1);
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(status(), 0x85) << "not open";
  EXPECT_TRUE(negative());
}

TEST_F(Cio, CallsItDoesNotProvideAreFaultsThatNameThem) {
  struct Case {
    const char* what;
    uint8_t x, command;
    std::vector<uint8_t> buffer;  // at kBuffer; ICBLL is its length
    uint8_t aux1, aux2;
    const char* text;
  };
  const Case cases[] = {
      {"a special command", 0x00, 0x25, {}, 0x0C, 0, "special command"},
      {"OPEN of D1:", 0x10, 0x03, {'D', '1', ':'}, 0x0C, 0, "the device named $44 $31 $3A at $0700"},
      {"OPEN of E: with ICAX1 $0D", 0x10, 0x03, {'E', ':', 0x9B}, 0x0D, 0, "E:, ICAX1 $0D"},
      {"OPEN of S: with ICAX1 bit 6", 0x10, 0x03, {'S', ':', 0x9B}, 0x4C, 8, "S:, ICAX1 $4C"},
      {"OPEN of K: for writing", 0x10, 0x03, {'K', ':', 0x9B}, 0x08, 0, "K:, ICAX1 $08"},
      {"PUT RECORD without EOL", 0x00, 0x09, {'A', 'B'}, 0x0C, 0, "without an EOL within ICBLL/H 2 bytes"},
      {"backspace", 0x00, 0x0B, {0x7E}, 0x0C, 0, "control character $7E (backspace)"},
      {"the bell", 0x00, 0x0B, {'A', 0xFD}, 0x0C, 0, "control character $FD (bell)"},
      {"insert line", 0x00, 0x0B, {0x9D}, 0x0C, 0, "control character $9D (insert line)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    m().loadRam(kBuffer, c.buffer);
    iocb(c.x, c.command, kBuffer, uint16_t(c.buffer.size()), c.aux1);
    m().pokeRam(uint16_t(atari::IOCB + c.x + atari::ICAX2), c.aux2);
    RunResult r = call(c.x);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    EXPECT_EQ(m().events().back().cause, FaultCause::OsNotProvided);
  }
}

// The statuses CIO gives without a fault: every IOCB, the devices E:, S:
// (GRAPHICS 0) and K:, and the errors of calls that go wrong.
TEST_F(Cio, EveryIocbOpensAndClosesTheDevicesWithTheirStatuses) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  auto open = [&](uint8_t x, std::vector<uint8_t> name, uint8_t aux1, uint8_t aux2 = 0) {
    m().loadRam(kName, name);
    iocb(x, 0x03, kName, 0, aux1);
    m().pokeRam(uint16_t(atari::IOCB + x + atari::ICAX2), aux2);
    EXPECT_TRUE(call(x).reached());
    return status();
  };
  auto command = [&](uint8_t x, uint8_t c, uint8_t a = 0) {
    iocb(x, c, kBuffer, 0, m().ram(uint16_t(atari::IOCB + x + atari::ICAX1)));
    EXPECT_TRUE(call(x, a).reached());
    return status();
  };
  m().loadRam(kBuffer, {'A'});
  m().pokeRam(uint16_t(screen() + 100), 0x55);  // a byte on the screen, kept with ICAX1 bit 5

  EXPECT_EQ(open(0x10, {'S', ':', 0x9B}, 0x2C), 1) << "S: in GRAPHICS 0 on IOCB 1, as cc65's start-up opens it";
  EXPECT_EQ(m().ram(atari::IOCB + 0x10 + atari::ICHID), 0x09);
  EXPECT_EQ(m().ram(atari::IOCB + 0x10 + atari::ICDNO), 1);
  EXPECT_EQ(m().ram(uint16_t(screen() + 100)), 0x55) << "ICAX1 bit 5 keeps the screen's bytes";
  EXPECT_EQ(ramWord(m(), atari::SDLSTL), 0x9C20);
  EXPECT_EQ(open(0x10, {'S', ':', 0x9B}, 0x0C), 0x81) << "already open";
  EXPECT_TRUE(negative());
  EXPECT_EQ(command(0x10, 0x0D), 1) << "STATUS of an open IOCB";
  EXPECT_EQ(command(0x10, 0x0C), 1) << "CLOSE";
  EXPECT_EQ(m().ram(atari::IOCB + 0x10 + atari::ICHID), 0xFF);
  EXPECT_EQ(ramWord(m(), atari::IOCB + 0x10 + atari::ICPTL), 0xE7D8 - 1) << "a closed IOCB's put-byte";
  EXPECT_EQ(command(0x10, 0x0D), 0x85) << "STATUS of a closed IOCB";
  EXPECT_EQ(command(0x10, 0x0B), 0x85) << "PUT on a closed IOCB";
  EXPECT_EQ(command(0x10, 0x07), 0x85) << "GET on a closed IOCB";

  EXPECT_EQ(open(0x70, {'K', ':', 0x9B}, 0x04), 1) << "K: on IOCB 7";
  EXPECT_EQ(m().ram(atari::IOCB + 0x70 + atari::ICHID), 0x0C);
  EXPECT_EQ(command(0x70, 0x0B), 0x87) << "PUT on an IOCB opened for reading";
  EXPECT_EQ(open(0x30, {'E', '2', ':'}, 0x08), 1) << "E2: for writing on IOCB 3";
  EXPECT_EQ(m().ram(atari::IOCB + 0x30 + atari::ICDNO), 2);
  EXPECT_EQ(ramWord(m(), atari::IOCB + 0x30 + atari::ICPTL), 0xE7D4 - 1) << "E:'s put-byte";
  EXPECT_EQ(command(0x30, 0x07), 0x83) << "GET on an IOCB opened for writing";
  EXPECT_EQ(command(0x30, 0x0B, 'Q'), 1) << "PUT through E: on IOCB 3";
  EXPECT_EQ(cell(0, 2), 0x31);

  EXPECT_EQ(command(0x03, 0x0C), 0x86) << "X not 16 times an IOCB's number";
  EXPECT_EQ(command(0x80, 0x0C), 0x86) << "X past IOCB 7";
  EXPECT_EQ(command(0x00, 0x02), 0x84) << "no such command";
  EXPECT_TRUE(negative());
}

// The editor's control characters, line wrap and logical lines, through
// PUT CHARS on IOCB 0, each case from a fresh screen.
TEST_F(Cio, TheEditorsControlCharactersLineWrapAndLogicalLines) {
  const std::vector<uint8_t> full(38, 'W');  // LMARGN to RMARGN
  auto with = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> text;
    int row, col;                                // the cursor after it
    std::vector<std::pair<int, uint8_t>> cells;  // row * 40 + column, internal code
    uint8_t logmap0 = 0xFF;                      // LOGMAP's first byte: rows 0..7
  };
  const Case cases[] = {
      {"clear", {'A', 0x9B, 'B', 0x7D, 'C'}, 0, 3, {{2, 0x23}, {42, 0x00}}},
      {"cursor up from the top row to the bottom one", {0x1C, 'U'}, 23, 3, {{23 * 40 + 2, 0x35}}},
      {"cursor down", {0x1D, 0x1D, 'D'}, 2, 3, {{82, 0x24}}},
      {"cursor down from the bottom row to the top one", {0x1C, 0x1D, 'T'}, 0, 3, {{2, 0x34}}},
      {"cursor left from the left margin to the right one, where a character wraps", {0x1E, 'L'}, 1, 2,
       {{39, 0x2C}}, 0xBF},
      {"cursor right", {0x1F, 'R'}, 0, 4, {{3, 0x32}}},
      {"cursor right past the right margin to the left one", with(std::vector<uint8_t>(37, 0x1F), {0x1F, 'M'}), 0, 3,
       {{2, 0x2D}}},
      {"ESC shows the next control character", {0x1B, 0x7D, 0x1B, 0x1C}, 0, 4, {{2, 0x7D}, {3, 0x5C}}},
      {"ESC shows an EOL", {0x1B, 0x9B}, 0, 3, {{2, 0xDB}}},
      {"a line past the right margin wraps into the next row", with(full, {'X'}), 1, 3, {{39, 0x37}, {42, 0x38}},
       0xBF},
      {"a full row and EOL leave a blank row: the logical line is two rows", with(full, {0x9B, 'N'}), 2, 3,
       {{42, 0x80 ^ 0x80}, {82, 0x2E}}, 0xBF},
      {"past a logical line's third row a new line starts",
       with(with(with(full, full), std::vector<uint8_t>(40, 'V')), {'Y'}), 3, 5, {{3 * 40 + 4, 0x39}}, 0x9F},
      {"a wrap into a row of another line puts a blank row there",
       with(with({'O', 'N', 'E', 0x9B, 'T', 'W', 'O', 0x1C, 0x1E, 0x1E, 0x1E}, std::vector<uint8_t>(38, 'Z')), {'!'}),
       1, 3, {{39, 0x3A}, {42, 0x01}, {82, 0x34}}, 0xBF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    m().pokeRam(atari::CRSINH, 1);  // no cursor in the cells looked at
    m().loadRam(kBuffer, c.text);
    iocb0(0x0B, kBuffer, uint16_t(c.text.size()));
    const RunResult r = call();
    ASSERT_TRUE(r.reached()) << r.text;
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(m().ram(atari::ROWCRS), c.row);
    EXPECT_EQ(m().ram(atari::COLCRS), c.col);
    for (const auto& [at, code] : c.cells) EXPECT_EQ(cell(at / 40, at % 40), code) << "cell " << at;
    EXPECT_EQ(m().ram(atari::LOGMAP), c.logmap0);
  }
}

// Scrolling takes the first logical line away, however many rows it has.
TEST_F(Cio, TheScreenScrollsByTheFirstLogicalLine) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  std::vector<uint8_t> text(38, 'F');
  text.push_back('G');  // the first logical line: rows 0 and 1
  text.insert(text.end(), 23, 0x9B);  // EOL to row 2, ..., and past row 23
  m().loadRam(kBuffer, text);
  iocb0(0x0B, kBuffer, uint16_t(text.size()));
  ASSERT_TRUE(call().reached());
  EXPECT_EQ(m().ram(atari::ROWCRS), 22) << "two rows up";
  EXPECT_EQ(cell(0, 2), 0x00) << "the first line gone";
  EXPECT_EQ(cell(1, 2), 0x00);
  EXPECT_EQ(m().ram(atari::LOGMAP), 0xFF);
}

// E:'s put-byte routine, as programs call it: A to the editor (control
// characters too), then RTS to the routine's caller with Y = 1. A closed
// IOCB's is a fault.
TEST_F(Cio, ThePutByteRoutineOfTheEditorPutsAAndAClosedOnesIsAFault) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "E:");
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    if (closed) {
      iocb0(0x0C);
      ASSERT_TRUE(call().reached());
    }
    // $0600: JSR put('H') / JSR put(clear) / JSR put('I') / STY $06F0 / JMP *
    // $0640 put: TAX / LDA ICPTH / PHA / LDA ICPTL / PHA / TXA / RTS
    m().loadRam(kCode, {0xA9, 'H', 0x20, 0x40, 0x06, 0xA9, 0x7D, 0x20, 0x40, 0x06, 0xA9, 'I', 0x20, 0x40,
                        0x06, 0x8C, 0xF0, 0x06, 0x4C, 0x12, 0x06});
    m().loadRam(0x0640, {0xAA, 0xAD, 0x47, 0x03, 0x48, 0xAD, 0x46, 0x03, 0x48, 0x8A, 0x60});
    m().setCpu(Cpu{0, 0, 0, 0xF0, 0x04, kCode});
    RunResult r = m().runUntilPC(0x0612, 5);
    if (closed) {
      ASSERT_EQ(r.reason, StopReason::Fault);
      EXPECT_NE(r.text.find("closed IOCB's put-byte"), std::string::npos) << r.text;
      continue;
    }
    ASSERT_TRUE(r.reached()) << r.text;
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(m().cpu().s, 0xF0);
    EXPECT_EQ(cell(0, 2), 0x29) << "I after the clear";
    EXPECT_EQ(cell(0, 3), 0x80) << "the cursor";
  }
}

// GET from E: (the editor's line input) or K: waits for a key, which the
// machine does not press: a fault of its own, naming the JSR.
TEST_F(Cio, GetFromTheEditorOrTheKeyboardWaitsForAKey) {
  for (const bool keyboard : {false, true}) {
    SCOPED_TRACE(keyboard ? "K:" : "E:");
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    uint8_t x = 0;
    if (keyboard) {
      x = 0x20;
      m().loadRam(kName, {'K', ':', 0x9B});
      iocb(x, 0x03, kName, 0, 0x04);
      ASSERT_TRUE(call(x).reached());
    }
    iocb(x, keyboard ? 0x07 : 0x05, kBuffer, 1, keyboard ? 0x04 : 0x0C);
    RunResult r = call(x);
    ASSERT_EQ(r.reason, StopReason::Fault);
    const Event& e = m().events().back();
    EXPECT_EQ(e.cause, FaultCause::WaitsForKey);
    EXPECT_TRUE(beyondStandIn(e.cause));
    EXPECT_EQ(e.value, kCode) << "the JSR CIOV";
    EXPECT_NE(r.text.find(keyboard ? "GET CHARS (ICCOM $07) on IOCB 2 (X = $20), K:, called from $0600, waits for a key"
                                   : "E: (the editor's line input), called from $0600, waits for a key"),
              std::string::npos)
        << r.text;
  }
}

// The get routines of E:'s and K:'s handler tables, called as programs
// read a key (the address pushed, RTS): they wait for a key too.
TEST_F(Cio, TheHandlerTablesGetRoutinesWaitForAKey) {
  for (const uint16_t table : {0xE400, 0xE420}) {
    SCOPED_TRACE(table == 0xE400 ? "E:" : "K:");
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    // $0600: JSR get / JMP *; $0640 get: LDA table+5 / PHA / LDA table+4 / PHA / RTS
    m().loadRam(kCode, {0x20, 0x40, 0x06, 0x4C, 0x03, 0x06});
    m().loadRam(0x0640, {0xAD, uint8_t(table + 5), uint8_t(table >> 8), 0x48, 0xAD, uint8_t(table + 4),
                         uint8_t(table >> 8), 0x48, 0x60});
    m().setCpu(Cpu{0, 0, 0, 0xF0, 0x04, kCode});
    RunResult r = m().runFrames(1);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_EQ(m().events().back().cause, FaultCause::WaitsForKey);
    EXPECT_EQ(m().events().back().value, kCode);
    EXPECT_NE(r.text.find("get routine (through its handler table at $" + std::string(table == 0xE400 ? "E400" : "E420") +
                          ")"),
              std::string::npos)
        << r.text;
  }
}

// --- the keyboard interrupt ---------------------------------------------

TEST_F(Cio, AKeyPressStoresItsCodeInChWhenInterruptsAreEnabled) {
  struct Case {
    const char* what;
    uint8_t p;      // the idle loop's flags
    uint8_t irqen;  // written to IRQEN before the press
    bool stored;
  } cases[] = {
      {"interrupts enabled", 0x00, 0xC0, true},
      {"interrupts masked", 0x04, 0xC0, false},
      {"keyboard interrupt off in IRQEN", 0x00, 0x80, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    EXPECT_EQ(m().ram(atari::CH), 0xFF) << "no key yet";
    // LDA #irqen / STA IRQEN / loop: JMP loop
    m().loadRam(kCode, {0xA9, c.irqen, 0x8D, 0x0E, 0xD2, 0x4C, 0x05, 0x06});
    m().setCpu(Cpu{0, 0, 0, 0xF0, c.p, kCode});
    ASSERT_TRUE(m().runUntilPC(kCode + 5, 1).reached());
    m().holdKey(0x15);
    ASSERT_TRUE(m().runFrames(2).reached());
    EXPECT_EQ(m().ram(atari::CH), c.stored ? 0x15 : 0xFF);
    EXPECT_EQ(m().cpu().s, 0xF0) << "the interrupt returned";
  }
}

}  // namespace

// --- S: in GRAPHICS 1 to 15 ----------------------------------------------

class Graphics : public Cio {
 protected:
  static constexpr uint8_t kS = 0x60;  // IOCB 6, as BASIC's GRAPHICS opens S:
  // CLOSE and OPEN of S: on IOCB 6 in `mode` (+16 without a text window,
  // +32 keeping the screen's bytes), as BASIC's GRAPHICS makes them; the
  // status of the OPEN.
  uint8_t graphics(int mode) {
    iocb(kS, 0x0C, kBuffer, 0, 0);
    EXPECT_TRUE(call(kS).reached());
    m().loadRam(kName, {'S', ':', 0x9B});
    iocb(kS, 0x03, kName, 0, uint8_t(0x0C | ((mode & 0x30) ^ 0x10)));
    m().pokeRam(atari::IOCB + kS + atari::ICAX2, uint8_t(mode & 0x0F));
    // Clearing 8 KB under a screen of GRAPHICS 8 (whose DMA slows the CPU)
    // takes some frames.
    EXPECT_TRUE(call(kS, 0, false, 10).reached());
    return status();
  }
  void position(int col, int row) {
    m().pokeRam(atari::COLCRS, uint8_t(col));
    m().pokeRam(atari::COLCRS + 1, uint8_t(col >> 8));
    m().pokeRam(atari::ROWCRS, uint8_t(row));
  }
  // PUT CHARS of the byte in A to S:; the status.
  uint8_t put(uint8_t c) {
    iocb(kS, 0x0B, kBuffer, 0, 0x1C);
    EXPECT_TRUE(call(kS, c).reached());
    return status();
  }
  // GET CHARS of one byte into A from S:; the status, the byte in `got`.
  uint8_t get(uint8_t* got) {
    iocb(kS, 0x07, kBuffer, 0, 0x1C);
    EXPECT_TRUE(call(kS, 0).reached());
    *got = m().ram(kRecord + 3);
    return status();
  }
};

// Every mode with and without its text window below RAMTOP $A0, where the
// Atari's OS takes the memory it is known for (from the display list to
// RAMTOP: GRAPHICS 7 4,190 bytes, GRAPHICS 8 8,112, ...). What ANTIC shows
// of the display list is read from the lines of a frame.
TEST_F(Graphics, EachModeSetsUpItsDisplayListAndMemoryBelowRamtop) {
  struct Case {
    int mode;
    int taken;        // bytes from the display list to RAMTOP
    uint16_t screen;  // SAVMSC
    uint8_t antic;    // ANTIC mode of its lines
    int lines, bytes;  // mode lines shown, bytes of a line
    int scanLines;     // scan lines of a mode line
  };
  const Case cases[] = {
      {1, 674, 0x9D80, 6, 20, 20, 8},       {1 + 16, 672, 0x9D80, 6, 24, 20, 8},
      {2, 424, 0x9E70, 7, 10, 20, 16},      {2 + 16, 420, 0x9E70, 7, 12, 20, 16},
      {3, 434, 0x9E70, 8, 20, 10, 8},       {3 + 16, 432, 0x9E70, 8, 24, 10, 8},
      {4, 694, 0x9D80, 9, 40, 10, 4},       {4 + 16, 696, 0x9D80, 9, 48, 10, 4},
      {5, 1174, 0x9BA0, 10, 40, 20, 4},     {5 + 16, 1176, 0x9BA0, 10, 48, 20, 4},
      {6, 2174, 0x97E0, 11, 80, 20, 2},     {6 + 16, 2184, 0x97E0, 11, 96, 20, 2},
      {7, 4190, 0x9060, 13, 80, 40, 2},     {7 + 16, 4200, 0x9060, 13, 96, 40, 2},
      {8, 8112, 0x8150, 15, 160, 40, 1},    {8 + 16, 8138, 0x8150, 15, 192, 40, 1},
      {9, 8138, 0x8150, 15, 192, 40, 1},    {10 + 16, 8138, 0x8150, 15, 192, 40, 1},
      {11, 8138, 0x8150, 15, 192, 40, 1},   {12, 1154, 0x9BA0, 4, 20, 40, 8},
      {12 + 16, 1152, 0x9BA0, 4, 24, 40, 8}, {13, 664, 0x9D80, 5, 10, 40, 16},
      {13 + 16, 660, 0x9D80, 5, 12, 40, 16}, {14, 4270, 0x9060, 12, 160, 20, 1},
      {14 + 16, 4296, 0x9060, 12, 192, 20, 1}, {15, 8112, 0x8150, 14, 160, 40, 1},
      {15 + 16, 8138, 0x8150, 14, 192, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("GRAPHICS " + std::to_string(c.mode));
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    for (uint16_t a = 0x7F00; a < 0xA000; ++a) m().pokeRam(a, 0x5A);
    const uint16_t dl = uint16_t(0xA000 - c.taken);
    const bool window = c.lines * c.scanLines < 192;
    ASSERT_EQ(graphics(c.mode), 1);
    EXPECT_EQ(ramWord(m(), atari::SDLSTL), dl);
    EXPECT_EQ(ramWord(m(), atari::MEMTOP), dl - 1);
    EXPECT_EQ(screen(), c.screen);
    EXPECT_EQ(m().ram(atari::DINDEX), c.mode & 15);
    EXPECT_EQ(m().ram(atari::BOTSCR), window ? 4 : 0);
    EXPECT_EQ(m().ram(atari::GPRIOR), (c.mode & 15) >= 9 && (c.mode & 15) <= 11 ? ((c.mode & 15) - 8) << 6 : 0);
    if (window) EXPECT_EQ(ramWord(m(), atari::TXTMSC), 0x9F60);
    EXPECT_EQ(m().ram(atari::IOCB + kS + atari::ICHID), 0x09);
    EXPECT_EQ(m().ram(uint16_t(dl - 1)), 0x5A) << "nothing below the display list";
    EXPECT_EQ(m().ram(dl), 0x70);
    for (uint32_t a = c.screen; a < 0xA000; ++a) ASSERT_EQ(m().ram(uint16_t(a)), 0) << "cleared at " << a;

    // A loop with interrupts on, so that the vertical blank copies SDLSTL.
    m().loadRam(0x0650, {0x4C, 0x50, 0x06});
    m().setCpu(Cpu{0, 0, 0, 0xF0, 0x00, 0x0650});
    ASSERT_TRUE(m().runFrames(3).reached());
    EXPECT_EQ(m().dlist() >= dl && m().dlist() < c.screen, true) << "ANTIC runs the list";
    int modeLines = 0, textRows = 0, blank = 0;
    for (const LineShot& s : m().displayedLines()) {
      if (s.kind == LineShot::Blank && modeLines == 0) blank++;
      if (s.kind == LineShot::Off || s.kind == LineShot::Blank || s.row != 0) continue;
      if (s.mode == c.antic && textRows == 0) {
        EXPECT_EQ(s.address, c.screen + modeLines * c.bytes) << "mode line " << modeLines;
        modeLines++;
      } else if (s.mode == 2) {
        EXPECT_EQ(s.address, 0x9F60 + 40 * textRows) << "text window row " << textRows;
        textRows++;
      } else {
        ADD_FAILURE() << "a line of ANTIC mode " << int(s.mode);
      }
    }
    EXPECT_EQ(blank, 24) << "three blank-8 lines first";
    EXPECT_EQ(modeLines, c.lines);
    EXPECT_EQ(textRows, window ? 4 : 0);
  }
}

TEST_F(Graphics, ModesThatDoNotFitAndLayoutsNotKnown) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  // APPMHI at the display list GRAPHICS 8 would take: $93, nothing changed.
  m().pokeRam(atari::APPMHI, 0x50);
  m().pokeRam(atari::APPMHI + 1, 0x80);
  EXPECT_EQ(graphics(8), 0x93);
  EXPECT_TRUE(negative());
  EXPECT_EQ(m().ram(atari::IOCB + kS + atari::ICHID), 0xFF) << "the IOCB stays closed";
  EXPECT_EQ(ramWord(m(), atari::SDLSTL), 0x9C20) << "the screen stays";
  EXPECT_EQ(m().ram(atari::DINDEX), 0);
  EXPECT_EQ(graphics(7), 1) << "GRAPHICS 7 fits above it";
  // Below a RAMTOP too low for the screen.
  m().pokeRam(atari::APPMHI + 1, 0x00);
  m().pokeRam(atari::RAMTOP, 0x10);
  EXPECT_EQ(graphics(8), 0x93);

  struct Case {
    uint8_t ramtop;
    int mode;
    const char* text;
  };
  const Case cases[] = {
      {0xA4, 8, "in GRAPHICS 8: a screen across two 4 KB boundaries (below RAMTOP $A4)"},
      {0xA1, 3, "in GRAPHICS 3: a screen across a 4 KB boundary (below RAMTOP $A1)"},
      {0x9C, 7 + 16, "in GRAPHICS 7: a screen across a 4 KB boundary (below RAMTOP $9C)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    m().pokeRam(atari::RAMTOP, c.ramtop);
    m().loadRam(kName, {'S', ':', 0x9B});
    iocb(kS, 0x03, kName, 0, uint8_t(0x0C | ((c.mode & 0x30) ^ 0x10)));
    m().pokeRam(atari::IOCB + kS + atari::ICAX2, uint8_t(c.mode & 0x0F));
    RunResult r = call(kS);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    EXPECT_EQ(m().events().back().cause, FaultCause::OsNotProvided);
  }
}

// PUT and GET at the cursor: points of 1, 2 and 4 bits and characters, the
// cursor's advance and wrap, OLDROW/OLDCOL and ATACHR, the statuses.
TEST_F(Graphics, PutAndGetAPointAtTheCursor) {
  if (!boot()) GTEST_SKIP() << "fixture start not assembled";
  ASSERT_EQ(graphics(7), 1);
  position(5, 2);
  EXPECT_EQ(put(0x07), 1) << "colour 3 (the byte's low two bits)";
  EXPECT_EQ(m().ram(uint16_t(0x9060 + 2 * 40 + 1)), 0x30) << "the second point of the byte";
  EXPECT_EQ(ramWord(m(), atari::COLCRS), 6);
  EXPECT_EQ(m().ram(atari::ROWCRS), 2);
  EXPECT_EQ(m().ram(atari::OLDROW), 2);
  EXPECT_EQ(ramWord(m(), atari::OLDCOL), 5);
  EXPECT_EQ(m().ram(atari::ATACHR), 0x07);
  EXPECT_EQ(put(0x02), 1);
  EXPECT_EQ(m().ram(uint16_t(0x9060 + 2 * 40 + 1)), 0x38) << "the next point, the one before kept";
  position(5, 2);
  uint8_t got = 0;
  EXPECT_EQ(get(&got), 1);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(get(&got), 1);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(ramWord(m(), atari::COLCRS), 7) << "GET advances too";
  position(159, 79);
  EXPECT_EQ(put(1), 1) << "the last point above the text window";
  EXPECT_EQ(m().ram(uint16_t(0x9060 + 79 * 40 + 39)), 0x01);
  EXPECT_EQ(ramWord(m(), atari::COLCRS), 0) << "past the last column: column 0 of the next row";
  EXPECT_EQ(m().ram(atari::ROWCRS), 80);
  EXPECT_EQ(put(1), 0x8D) << "a row of the text window is out of range";
  EXPECT_TRUE(negative());
  EXPECT_EQ(m().ram(0x9F60), 0x00) << "nothing written";
  position(160, 0);
  EXPECT_EQ(get(&got), 0x8D);

  // GRAPHICS 8+16: one bit a point, all 192 rows; the point shows on the
  // screen the renderer draws, in COLOR1's luminance on COLOR2.
  ASSERT_EQ(graphics(8 + 16), 1);
  position(10, 100);
  EXPECT_EQ(put(1), 1);
  EXPECT_EQ(m().ram(uint16_t(0x8150 + 100 * 40 + 1)), 0x20);
  position(319, 191);
  EXPECT_EQ(put(1), 1);
  EXPECT_EQ(m().ram(uint16_t(0x8150 + 191 * 40 + 39)), 0x01) << "the last byte, past the 4 KB boundary";
  m().loadRam(0x0650, {0x4C, 0x50, 0x06});
  m().setCpu(Cpu{0, 0, 0, 0xF0, 0x00, 0x0650});
  ASSERT_TRUE(m().runFrames(3).reached());
  const Picture pic = m().render();
  const std::vector<LineShot> lines = m().displayedLines();
  int y = -1;
  for (size_t l = 0; l < lines.size(); ++l)
    if (lines[l].kind == LineShot::Hires && lines[l].address == 0x8150 + 100 * 40) y = int(l) - pic.firstLine;
  ASSERT_GE(y, 0) << "row 100 is shown";
  const uint32_t on = paletteRGB(0x94 & 0xF0 | (0xCA & 0x0E)), off = paletteRGB(0x94);
  EXPECT_EQ(pic.pixel(32 + 10, y), on);
  EXPECT_EQ(pic.pixel(32 + 9, y), off);
  EXPECT_EQ(pic.pixel(32 + 11, y), off);

  // GRAPHICS 9: four bits a point.
  ASSERT_EQ(graphics(9), 1);
  position(1, 0);
  EXPECT_EQ(put(0x1C), 1);
  EXPECT_EQ(m().ram(0x8150), 0x0C);

  // GRAPHICS 2: a character a cell, its bits 6-7 the colour; EOL to the next row.
  ASSERT_EQ(graphics(2), 1);
  position(0, 0);
  for (uint8_t c : {uint8_t('A'), uint8_t('a'), uint8_t(0x9B), uint8_t('B')}) EXPECT_EQ(put(c), 1);
  EXPECT_EQ(m().ram(0x9E70), 0x21);
  EXPECT_EQ(m().ram(0x9E71), 0x61);
  EXPECT_EQ(m().ram(0x9E70 + 20), 0x22) << "B at column 0 of row 1";
  position(1, 0);
  EXPECT_EQ(get(&got), 1);
  EXPECT_EQ(got, 'a');
  position(0, 10);
  EXPECT_EQ(put('C'), 0x8D) << "row 10 is the text window's";

  // CLOSE leaves the screen as it is.
  iocb(kS, 0x0C, kBuffer, 0, 0x1C);
  ASSERT_TRUE(call(kS).reached());
  EXPECT_EQ(m().ram(atari::DINDEX), 2);
  EXPECT_EQ(ramWord(m(), atari::SDLSTL), 0xA000 - 424);
  EXPECT_EQ(m().ram(0x9E70), 0x21);
}

TEST_F(Graphics, WhatItDoesNotProvideIsAFaultThatNamesIt) {
  struct Case {
    const char* what;
    int mode;
    uint8_t x, command, a;
    const char* text;
  };
  const Case cases[] = {
      {"DRAWTO", 7, kS, 0x11, 0, "CIO DRAWTO (XIO 17) (ICCOM $11) on IOCB 6 (X = $60), S:: not provided"},
      {"FILL", 7, kS, 0x12, 0, "FILL (XIO 18)"},
      {"PUT RECORD", 7, kS, 0x09, 0, "PUT RECORD (ICCOM $09) on IOCB 6 (X = $60), S:, in GRAPHICS 7"},
      {"EOL in a mode of points", 8, kS, 0x0B, 0x9B, "EOL ($9B) in GRAPHICS 8"},
      {"a control character in a text mode", 1, kS, 0x0B, 0x7D, "control character $7D in GRAPHICS 1"},
      {"E: in the text window", 7, 0x00, 0x0B, 'A', "the text window of GRAPHICS 7 (DINDEX $07)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    ASSERT_EQ(graphics(c.mode), 1);
    iocb(c.x, c.command, kBuffer, 0, 0x1C);
    RunResult r = call(c.x, c.a);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    EXPECT_EQ(m().events().back().cause, FaultCause::OsNotProvided);
  }
}
