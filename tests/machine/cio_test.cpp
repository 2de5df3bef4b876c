// The stand-in OS's CIO and keyboard interrupt: close and open of E: on
// IOCB 0, putting text on the screen it opens, and a fault for every call
// it does not provide. Each call runs from RAM in a machine started with the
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
  RunResult call(uint8_t x = 0, uint8_t a = 0, bool cartOff = false) {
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
    RunResult r = m().runUntilPC(done, 5);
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
    uint8_t aux1;
    const char* text;
  };
  const std::vector<uint8_t> longLine(38, 'W');
  const Case cases[] = {
      {"IOCB 1", 0x10, 0x0C, {}, 0x0C, "CIO CLOSE (ICCOM $0C) on IOCB 1 (X = $10)"},
      {"X not a multiple of 16", 0x03, 0x0C, {}, 0x0C, "on IOCB ? (X = $03)"},
      {"GET RECORD", 0x00, 0x05, {}, 0x0C, "CIO GET RECORD (ICCOM $05) on IOCB 0"},
      {"STATUS", 0x00, 0x0D, {}, 0x0C, "CIO STATUS"},
      {"a special command", 0x00, 0x25, {}, 0x0C, "special command"},
      {"OPEN of D1:", 0x00, 0x03, {'D', '1', ':'}, 0x0C, "the device named $44 $31 $3A at $0700"},
      {"OPEN of E: for reading", 0x00, 0x03, {'E', ':', 0x9B}, 0x04, "ICAX1 $04"},
      {"PUT RECORD without EOL", 0x00, 0x09, {'A', 'B'}, 0x0C, "without an EOL within ICBLL/H 2 bytes"},
      {"clear screen", 0x00, 0x0B, {0x7D}, 0x0C, "control character $7D"},
      {"a line to the right margin", 0x00, 0x0B, longLine, 0x0C, "at the right margin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    if (c.command == 0x03) {  // an open needs a closed IOCB
      iocb0(0x0C);
      ASSERT_TRUE(call().reached());
    }
    m().loadRam(kBuffer, c.buffer);
    iocb(c.x, c.command, kBuffer, uint16_t(c.buffer.size()), c.aux1);
    RunResult r = call(c.x);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

TEST_F(Cio, ThePutByteRoutinesInIcptAreFaults) {
  for (bool closed : {false, true}) {
    if (!boot()) GTEST_SKIP() << "fixture start not assembled";
    if (closed) {
      iocb0(0x0C);
      ASSERT_TRUE(call().reached());
    }
    // LDA ICPTH / PHA / LDA ICPTL / PHA / LDA #'A' / RTS: the way programs call it.
    m().loadRam(0x0640, {0xAD, 0x47, 0x03, 0x48, 0xAD, 0x46, 0x03, 0x48, 0xA9, 0x41, 0x60});
    m().setCpu(Cpu{0, 0, 0, 0xF0, 0x04, 0x0640});
    RunResult r = m().runFrames(1);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_NE(r.text.find(closed ? "closed IOCB's put-byte" : "E:'s put-byte"), std::string::npos) << r.text;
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
