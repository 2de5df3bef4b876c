// The machine as the menu program sees it, driven by small 6502 fixtures
// (fixtures/*.s, one cartridge bank each, assembled by the test build).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "files.h"
#include "fixture.h"
#include "machine.h"

namespace {

using namespace machine;
using namespace machine_test;
using tests::carFile;

// Runs small 6502 programs on the emulated machine and reads back its RAM, registers, event log
// and picture. Tests on Fixture put one assembled bank into all 128 banks, power on and run to a
// label, and skip when the binary is missing. Many others load a few bytes at $0600 and set the
// CPU there without a power-on, so none of the OS start has happened. Runs are asserted fatally
// where later checks depend on having arrived. Where only the effect of one action matters, a test
// notes the log's length first, and the kinds of the events from that index on are compared.
std::vector<EventKind> kinds(const std::vector<Event>& events, size_t from = 0) {
  std::vector<EventKind> k;
  for (size_t i = from; i < events.size(); i++) k.push_back(events[i].kind);
  return k;
}

// --- cartridge start ---------------------------------------------------

class CartridgeStart : public Fixture, public ::testing::WithParamInterface<int> {};

TEST_P(CartridgeStart, FromAnyTailedBankEndsInBankZeroAtCartcsWithAnEmptyStack) {
  LOAD_FIXTURE("start");
  Config c;
  // The bank the cartridge powers up in is the parameter; wherever it starts, the program must end
  // up running from bank 0.
  c.powerOnBank = uint8_t(GetParam());
  Machine m(c);
  m.loadImage(everyBank(bank_, true));
  m.powerOn();
  ASSERT_TRUE(m.runUntilPC(label("idle"), 10).reached());
  EXPECT_EQ(m.selectedBank(), 0);
  EXPECT_EQ(m.ram(0x80), 0xFF) << "stack pointer when the cartridge started";
  EXPECT_EQ(m.ram(0x81), 0x00) << "the program ran from bank 0";
  EXPECT_EQ(m.ram(atari::TRAMSZ), 1) << "the OS found a cartridge";
  EXPECT_EQ(m.ram(atari::RAMSIZ), 0xA0) << "RAM up to the cartridge";
  const auto& ev = m.events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, EventKind::ColdStart);
  EXPECT_EQ(ev[1].kind, EventKind::CartridgeInit);
  EXPECT_EQ(ev[1].value, 0xBFF4);
  // A start in bank 0 logs no bank select, so the cartridge start is at index 2; from any other
  // bank a select of bank 0 comes first and moves it to index 3.
  size_t next = 2;
  if (GetParam() != 0) {
    EXPECT_EQ(ev[next].kind, EventKind::BankSelect);
    EXPECT_EQ(ev[next].value, 0);
    next++;
  }
  EXPECT_EQ(ev[next].kind, EventKind::CartridgeStart);
  EXPECT_EQ(ev[next].value, label("start"));
}

// Both ends of the bank range and one bank between them.
INSTANTIATE_TEST_SUITE_P(Banks, CartridgeStart, ::testing::Values(0, 5, 127));

TEST_F(Fixture, BankingAndRamUnderTheWindow) {
  LOAD_FIXTURE("start");
  Machine m;
  m.loadImage(everyBank(bank_, true));
  m.powerOn();
  // Taken before the run, since the program later writes to the RAM under the window. ram() reads
  // this RAM even while the cartridge covers it.
  const uint8_t ramBefore = m.ram(0xA123);
  ASSERT_TRUE(m.runUntilPC(label("idle"), 10).reached());
  EXPECT_EQ(m.ram(0x82), 0xFF) << "cartridge off, BASIC on: the stand-in BASIC";
  EXPECT_EQ(m.ram(0x83), ramBefore) << "BASIC off: the RAM under the window";
  EXPECT_EQ(m.ram(0x84), 0x5A) << "RAM under the window takes a write";
  EXPECT_EQ(m.ram(0x85), 0x05) << "$D505 selected bank 5";
  EXPECT_EQ(m.ram(0x86), 0x5A) << "$D580 switched the cartridge off";
  EXPECT_EQ(m.cartByte(0, 0x0123), bank_[0x0123]) << "the write did not reach the cartridge";
  EXPECT_TRUE(m.cartridgeOn());
  EXPECT_EQ(m.peek(atari::TRIG3), 1);
  // Keeps the bank switches alone, in order. Switching off has no bank to compare, so -1 takes its
  // place.
  std::vector<std::pair<EventKind, int>> switches;
  for (const Event& e : m.events())
    if (e.kind == EventKind::BankSelect || e.kind == EventKind::CartOff)
      switches.push_back({e.kind, e.kind == EventKind::BankSelect ? e.value : -1});
  const std::vector<std::pair<EventKind, int>> expected = {
      {EventKind::BankSelect, 0}, {EventKind::CartOff, -1},   {EventKind::BankSelect, 5},
      {EventKind::CartOff, -1},   {EventKind::BankSelect, 0}};
  EXPECT_EQ(switches, expected);
}

TEST(Machine, CartridgeControlByReadOrWriteAndTrig3) {
  std::vector<uint8_t> image(0x100000);
  // Byte $A010 of bank n holds $80 + n, so bank $43 shows $C3 and bank 2 shows $82. Bit 7 keeps
  // bank 0 distinct from empty memory.
  for (int n = 0; n < 128; n++) image[size_t(n) * 0x2000 + 0x10] = uint8_t(0x80 | n);
  Machine m;
  m.loadImage(image);
  // LDA $D543 / LDA $A010 / STA $80 / STA $D5C0 / LDA $D013 / STA $81 / STA $D502 / LDA $A010 / STA $82 / JMP *
  const std::vector<uint8_t> code = {0xAD, 0x43, 0xD5, 0xAD, 0x10, 0xA0, 0x85, 0x80, 0x8D,
                                     0xC0, 0xD5, 0xAD, 0x13, 0xD0, 0x85, 0x81, 0x8D, 0x02,
                                     0xD5, 0xAD, 0x10, 0xA0, 0x85, 0x82, 0x4C, 0x18, 0x06};
  m.loadRam(0x0600, code);
  // The RAM under the same address gets a value that no bank holds, so a read that falls through
  // to RAM would show.
  m.pokeRam(0xA010, 0x33);
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  // The code takes 24 bytes up to its JMP *, so arriving at $0618 means that all three results
  // have been stored.
  ASSERT_TRUE(m.runUntilPC(0x0618, 2).reached());
  EXPECT_EQ(m.ram(0x80), 0x80 | 0x43) << "a read of $D543 selects bank $43";
  EXPECT_EQ(m.ram(0x81), 0) << "TRIG3 reads 0 with the cartridge off";
  EXPECT_EQ(m.ram(0x82), 0x82);
  // The store to $D5C0 has bit 7 of the address set and switches the cartridge off; the one to
  // $D502 both selects bank 2 and switches it on again.
  EXPECT_EQ(m.selectedBank(), 2);
  EXPECT_EQ(m.peek(0xA010), 0x82);
  // peek() gives what the CPU would see, here the cartridge, and ram() the memory beneath it,
  // which kept its own value.
  EXPECT_EQ(m.ram(0xA010), 0x33);
}

// A cartridge type of another kind than type 42: 8 banks, selected by the
// value a write to any address of $D500..$D5FF stores (bit 7 set: off);
// reads do nothing; it powers up in bank 2.
class ByValueBanking final : public Banking {
 public:
  int banks() const override { return 8; }
  // Power-on state, which differs on purpose from the constructed state below: off in bank 0
  // before, on in bank 2 after. That lets a test see whether the power-on reset it.
  void reset() override {
    on_ = true;
    bank_ = 2;
  }
  void access(uint8_t, bool write, uint8_t value) override {
    if (!write) return;
    // Switching off leaves bank_ alone, so bank() still tells the last one selected. Switching on
    // takes the low three bits: a stored $0B selects bank 3, always within the 8 banks.
    on_ = !(value & 0x80);
    if (on_) bank_ = value & 7;
  }
  bool on() const override { return on_; }
  int bank() const override { return bank_; }
  // The copy carries the current on_ and bank_, so it continues from the same bank and then
  // switches independently.
  std::unique_ptr<Banking> clone() const override { return std::make_unique<ByValueBanking>(*this); }

 private:
  bool on_ = false;
  int bank_ = 0;
};

TEST(Machine, AnotherCartridgeTypeIsOneBankingClass) {
  std::vector<uint8_t> image(4 * 0x2000, 0x00);  // 4 of its 8 banks: the rest is $FF
  for (int n = 0; n < 4; n++) image[size_t(n) * 0x2000 + 0x10] = uint8_t(0x40 | n);
  Machine m;
  // Ownership of the banking object passes to the machine.
  m.insertCartridge(image, std::make_unique<ByValueBanking>());
  EXPECT_FALSE(m.cartridgeOn()) << "as constructed until the power-on";
  m.powerOn();
  EXPECT_TRUE(m.cartridgeOn());
  EXPECT_EQ(m.selectedBank(), 2) << "its own power-on bank";
  // $40 + 2: the image marks each supplied bank n with $40 + n at this offset.
  EXPECT_EQ(m.peek(0xA010), 0x42);
  EXPECT_EQ(m.peek(atari::TRIG3), 1);
  // 9 modulo 8 is bank 1, which holds $41.
  EXPECT_EQ(m.cartByte(9, 0x10), 0x41) << "bank numbers wrap at its 8 banks";
  EXPECT_EQ(m.cartByte(5, 0x10), 0xFF) << "the image is padded to its 8 banks";
  // LDA $D503 / LDA $A010 / STA $80 / LDA #3 / STA $D500 / LDA $A010 / STA $81 / LDA #$80 /
  // STA $D500 / LDA $D013 / STA $82 / LDA #1 / STA $D5F0 / LDA $A010 / STA $83 / JMP *
  const std::vector<uint8_t> code = {0xAD, 0x03, 0xD5, 0xAD, 0x10, 0xA0, 0x85, 0x80, 0xA9, 0x03,
                                     0x8D, 0x00, 0xD5, 0xAD, 0x10, 0xA0, 0x85, 0x81, 0xA9, 0x80,
                                     0x8D, 0x00, 0xD5, 0xAD, 0x13, 0xD0, 0x85, 0x82, 0xA9, 0x01,
                                     0x8D, 0xF0, 0xD5, 0xAD, 0x10, 0xA0, 0x85, 0x83, 0x4C, 0x26,
                                     0x06};
  m.loadRam(0x0600, code);
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  // Leaves the power-on's own events out of the comparison below.
  const size_t before = m.events().size();
  ASSERT_TRUE(m.runUntilPC(0x0626, 2).reached());
  // Bank 2 from the power-on is still selected, so its $42 is read again.
  EXPECT_EQ(m.ram(0x80), 0x42) << "a read of $D503 selects nothing in this type";
  EXPECT_EQ(m.ram(0x81), 0x43) << "the value 3 selected bank 3";
  EXPECT_EQ(m.ram(0x82), 0) << "TRIG3 reads 0 with the cartridge off";
  EXPECT_EQ(m.ram(0x83), 0x41) << "the address within $D5xx does not matter";
  std::vector<std::pair<EventKind, int>> switches;
  for (size_t i = before; i < m.events().size(); i++) {
    const Event& e = m.events()[i];
    if (e.kind == EventKind::BankSelect || e.kind == EventKind::CartOff)
      switches.push_back({e.kind, e.kind == EventKind::BankSelect ? e.value : -1});
  }
  // The read of $D503 must leave no event either: only the three stores appear, in the order they
  // ran.
  const std::vector<std::pair<EventKind, int>> expected = {
      {EventKind::BankSelect, 3}, {EventKind::CartOff, -1}, {EventKind::BankSelect, 1}};
  EXPECT_EQ(switches, expected);
}

TEST_F(Fixture, NoCartridgeToStartStopsTheRun) {
  LOAD_FIXTURE("start");
  struct Case {
    const char* what;
    // An offset within the bank: $1FFC is the byte the CPU sees at $BFFC, and $1FFD the one at
    // $BFFD.
    uint16_t offset;  // byte of every bank to change, or 0 for no change
    uint8_t value;
    bool loadCartridge;
  };
  for (const Case& c : {Case{"no cartridge", 0, 0, false}, Case{"CART not 0", 0x1FFC, 0x80, true},
                        Case{"CARTFG bit 2 clear", 0x1FFD, 0x00, true}}) {
    Machine m;
    if (c.loadCartridge) {
      auto image = everyBank(bank_);
      // All banks are patched, so the outcome does not depend on which one the machine powers up
      // in.
      for (int n = 0; n < 128; n++) image[size_t(n) * 0x2000 + c.offset] = c.value;
      m.loadImage(image);
    }
    m.powerOn();
    RunResult r = m.runFrames(5);
    EXPECT_EQ(r.reason, StopReason::StartedWithoutCartridge) << c.what;
    EXPECT_TRUE(m.stopped());
    EXPECT_EQ(m.events().back().kind, EventKind::StartedWithoutCartridge) << c.what;
    // Finding a cartridge and starting it are separate: with the CARTFG bit clear the OS still
    // records a cartridge, since its CART byte is 0, but does not start it.
    const bool found = c.loadCartridge && c.offset != 0x1FFC;  // a CART byte of 0
    EXPECT_EQ(m.ram(atari::TRAMSZ), found ? 1 : 0) << c.what << ": the cartridge the OS found";
    EXPECT_EQ(m.ram(atari::RAMSIZ), 0xA0) << c.what << ": RAM up to BASIC";
    // The stop is final: a further run is refused rather than continued.
    EXPECT_EQ(m.runFrames(1).reason, StopReason::Refused) << c.what;
  }
}

// --- CAR files ---------------------------------------------------------

TEST(CarFile, TypeFortyTwoWithAGoodChecksumLoads) {
  std::vector<uint8_t> image(0x100000, 0x11);
  // One odd byte in a uniform image; reading it and its neighbour shows that the image landed at
  // exactly the right offset, with no header bytes shifting it.
  image[0x2000 * 3 + 7] = 0x99;
  Machine m;
  std::string error;
  ASSERT_TRUE(m.loadCARBytes(carFile(image), &error)) << error;
  EXPECT_EQ(m.cartByte(3, 7), 0x99);
  EXPECT_EQ(m.cartByte(3, 8), 0x11);
}

TEST(CarFile, TypeSeventyFiveAndARawImageLoadToo) {
  std::vector<uint8_t> image(0x100000, 0x22);
  image[0x2000 * 5 + 1] = 0x55;
  // The second file is the bare 1 MB with no CAR header.
  for (const auto& file : {carFile(image, 75), image}) {
    Machine m;
    std::string error;
    ASSERT_TRUE(m.loadCARBytes(file, &error)) << error;
    EXPECT_EQ(m.cartByte(5, 1), 0x55);
  }
}

// A CAR file's type says which bank the cartridge shows at power-on, whatever
// Config::powerOnBank says (that is for raw images): type 42 the last bank,
// type 75 bank 0. The OS's first read of the window, CART at $BFFC, comes
// from that bank; the init entry then selects bank 0 only where that is
// another.
TEST_F(Fixture, ACarFilePowersOnInItsTypesBank) {
  LOAD_FIXTURE("start");
  const struct {
    uint32_t type;
    int powerOnBank;
  } cases[] = {{42, 127}, {75, 0}};
  for (const auto& c : cases) {
    Config config;
    config.powerOnBank = 5;
    Machine m(config);
    std::string error;
    ASSERT_TRUE(m.loadCARBytes(carFile(everyBank(bank_, true), c.type), &error)) << error;
    m.powerOn();
    const auto& ev = m.events();
    ASSERT_GE(ev.size(), 2u) << "type " << c.type;
    EXPECT_EQ(ev[1].kind, EventKind::CartridgeInit) << "type " << c.type;
    ASSERT_TRUE(m.runUntilPC(label("idle"), 10).reached()) << "type " << c.type;
    const bool selected = ev.size() > 2 && ev[2].kind == EventKind::BankSelect;
    EXPECT_EQ(selected, c.powerOnBank != 0) << "type " << c.type;
    EXPECT_EQ(m.selectedBank(), 0) << "type " << c.type;
  }
  Config config;
  config.powerOnBank = 5;
  Machine raw(config);
  std::string error;
  ASSERT_TRUE(raw.loadCARBytes(everyBank(bank_, true), &error)) << error;
  raw.powerOn();
  EXPECT_EQ(raw.selectedBank(), 5) << "a raw image powers on in Config::powerOnBank";
}

TEST(CarFile, BadFilesAreRefusedWithAReason) {
  std::vector<uint8_t> image(0x100000, 0x11);
  auto badSum = carFile(image);
  badSum[11] ^= 1;
  auto shortImage = carFile(image);
  shortImage.resize(shortImage.size() - 8192);
  auto notCart = carFile(image);
  notCart[0] = 'X';
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty file", {}, "not a CAR file"},
      {"no signature", notCart, "not a CAR file"},
      {"another type", carFile(image, 43), "type 43"},
      {"a type of another size", carFile(image, 41), "not 131,072"},
      {"short image", shortImage, "image bytes"},
      {"bad checksum", badSum, "checksum"},
  };
  for (const Case& c : cases) {
    Machine m;
    std::string error;
    EXPECT_FALSE(m.loadCARBytes(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(m.hasCartridge());
  }
  Machine m;
  std::string error;
  EXPECT_FALSE(m.loadCAR("/nonexistent/file.car", &error));
  EXPECT_FALSE(error.empty());
}

// --- RESET -------------------------------------------------------------

TEST_F(Fixture, ResetRunsDosiniThroughTheHookIntoAColdStart) {
  LOAD_FIXTURE("start");
  Machine m;
  ASSERT_NO_FATAL_FAILURE(startToIdle(m));
  const size_t before = m.events().size();
  m.pressReset();
  ASSERT_TRUE(m.runUntilEvent(EventKind::CartridgeStart, 10).reached());
  // The warm start calls the cartridge's initialisation before DOSINI.
  const std::vector<EventKind> expected = {EventKind::Reset,         EventKind::WarmStart,
                                           EventKind::CartridgeInit, EventKind::PageOneJsr,
                                           EventKind::ColdStart,     EventKind::CartridgeInit,
                                           EventKind::CartridgeStart};
  EXPECT_EQ(kinds(m.events(), before), expected);
  const Event& jsr = m.events()[before + 3];
  EXPECT_EQ(jsr.pc, 0x0100);
  EXPECT_EQ(jsr.value, 0xBFF4);
  EXPECT_EQ(m.peek(atari::CRITIC), 0);
  EXPECT_EQ(m.portB(), 0xFD) << "the cold start puts BASIC back on";
}

TEST_F(Fixture, ResetWithGintlkDifferentFromTrig3ColdStarts) {
  LOAD_FIXTURE("start");
  Machine m;
  ASSERT_NO_FATAL_FAILURE(startToIdle(m));
  // TRIG3 reads 1 while the cartridge is on, so a stored 0 is a mismatch.
  m.pokeRam(atari::GINTLK, 0);
  m.pokeRam(atari::CRITIC, 1);  // else the vertical blank would hang first
  const size_t before = m.events().size();
  m.setScript({ScriptStep::reset(m.frame() + 2)});
  ASSERT_TRUE(m.runUntilEvent(EventKind::ColdStart, 10).reached());
  // No WarmStart appears between the two: the mismatch sends the RESET straight into the cold
  // start.
  EXPECT_EQ(kinds(m.events(), before), (std::vector<EventKind>{EventKind::Reset, EventKind::ColdStart, EventKind::CartridgeInit}));
  // The run stops at the cold start, still in the frame of the RESET.
  EXPECT_EQ(m.events()[before].frame, m.frame()) << "the script pressed RESET at its frame";
}

TEST_F(Fixture, ResetWithoutBootFlagsStartsTheCartridgeAgain) {
  LOAD_FIXTURE("start");
  Machine m;
  ASSERT_NO_FATAL_FAILURE(startToIdle(m));
  m.pokeRam(atari::BOOTQ, 0);
  const size_t before = m.events().size();
  m.pressReset();
  ASSERT_TRUE(m.runUntilEvent(EventKind::CartridgeStart, 10).reached());
  EXPECT_EQ(kinds(m.events(), before),
            (std::vector<EventKind>{EventKind::Reset, EventKind::WarmStart, EventKind::CartridgeInit,
                                    EventKind::CartridgeStart}));
  EXPECT_EQ(m.cpu().s, 0xFF);
}

// --- WSYNC, VCOUNT and DMA ---------------------------------------------

TEST_F(Fixture, WsyncHoldsTheCpuToTheReleaseCycle) {
  LOAD_FIXTURE("timing");
  Machine m;
  m.loadImage(everyBank(bank_));
  m.powerOn();
  ASSERT_TRUE(m.runUntilPC(label("sync1"), 10).reached());
  EXPECT_EQ(m.scanLine() / 2, 50) << "VCOUNT is the scan line halved";
  EXPECT_EQ(m.lineCycle(), kWsyncRelease);
  const uint64_t first = m.cycles();
  const int line = m.scanLine();
  // The second WSYNC is stored just after a release, so it has to wait for the next line's release
  // rather than return at once.
  ASSERT_TRUE(m.runUntilPC(label("sync2"), 1).reached());
  EXPECT_EQ(m.cycles() - first, uint64_t(kCyclesPerLine)) << "a WSYNC at the release waits a whole line";
  EXPECT_EQ(m.scanLine(), line + 1);
  EXPECT_EQ(m.lineCycle(), kWsyncRelease);
}

TEST_F(Fixture, AnticStealsCyclesOnDisplayLines) {
  LOAD_FIXTURE("timing");
  Machine m;
  m.loadImage(everyBank(bank_));
  m.powerOn();
  // The spans are in the order in which the program reaches them, because each run goes on from
  // where the previous one stopped.
  struct Span {
    const char* what;
    const char* begin;
    const char* end;
    // -1 means that the starting line is not checked.
    int line;       // scan line where the span starts
    int cycles;     // 60 of code plus what ANTIC takes (narrow mode 2)
  } spans[] = {
      {"display off", "off_begin", "off_end", -1, 60},
      {"second line of a text row: refresh 9 + glyphs 32", "row2_begin", "row2_end", 120, 60 + 41},
      {"first line of a row: refresh 9 + instruction 1 + names 32 + glyphs 32", "row1_begin",
       "row1_end", 127, 60 + 74},
  };
  for (const Span& s : spans) {
    ASSERT_TRUE(m.runUntilPC(label(s.begin), 10).reached()) << s.what;
    if (s.line >= 0) EXPECT_EQ(m.scanLine(), s.line) << s.what;
    const uint64_t c = m.cycles();
    ASSERT_TRUE(m.runUntilPC(label(s.end), 1).reached()) << s.what;
    EXPECT_EQ(m.cycles() - c, uint64_t(s.cycles)) << s.what;
  }
}

TEST_F(Fixture, ColourWritesAfterWsyncHoldForWholeLines) {
  LOAD_FIXTURE("timing");
  Machine m;
  ASSERT_NO_FATAL_FAILURE(startToIdle(m));
  const uint64_t f = m.frame();
  EXPECT_EQ(m.colourOnLine(atari::COLPF2, f, 178), 0x00);
  for (int k = 0; k < 8; k++)
    EXPECT_EQ(m.colourOnLine(atari::COLPF2, f, 179 + k), 0x10 + 2 * k) << "line " << 179 + k;
  // No later write replaces the last value, so it holds down the frame and into the next.
  EXPECT_EQ(m.colourOnLine(atari::COLPF2, f, 200), 0x1E);
  EXPECT_EQ(m.colourOnLine(atari::COLPF2 + 0x20, f + 1, 0), 0x1E) << "mirrors and later frames";
  // The first write came right after a release near the end of line 178.
  const auto& w = m.colourWrites();
  // The log holds every colour write, so the one of interest is found by its value.
  auto first = std::find_if(w.begin(), w.end(), [](const ColourWrite& c) { return c.value == 0x10; });
  ASSERT_NE(first, w.end());
  EXPECT_EQ(first->scanLine, 178);
  EXPECT_GE(first->cycle, kWsyncRelease);
}

TEST(Machine, FramesAreNtscOrPalLength) {
  for (bool pal : {false, true}) {
    Config c;
    c.pal = pal;
    Machine m(c);
    // A JMP takes 3 cycles, so a run can pass the end of a frame by a few cycles at most; that is
    // where the tolerance of 3 below comes from.
    m.loadRam(0x0600, {0x4C, 0x00, 0x06});  // JMP *
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    // A first frame is run and not measured, so that the measurement starts at a frame boundary.
    ASSERT_TRUE(m.runFrames(1).reached());
    const uint64_t start = m.cycles();
    ASSERT_TRUE(m.runFrames(3).reached());
    const int lines = pal ? 312 : 262;
    EXPECT_EQ(m.linesPerFrame(), lines);
    // Whole frames, give or take the last instruction.
    EXPECT_NEAR(double(m.cycles() - start), 3.0 * lines * kCyclesPerLine, 3);
  }
}

TEST(Machine, VcountIsTheScanLineHalved) {
  Machine m;
  m.loadRam(0x0600, {0x4C, 0x00, 0x06});
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  // The lines rise to 261, the last of an NTSC frame, and the final 0 makes the run wrap into the
  // next frame. Odd lines round down: 3 reads as 1 and 261 as 130.
  for (int line : {1, 2, 3, 100, 247, 248, 261, 0}) {
    ASSERT_TRUE(m.runUntilScanLine(line).reached()) << line;
    EXPECT_EQ(m.scanLine(), line);
    EXPECT_EQ(m.peek(atari::VCOUNT), line / 2) << "line " << line;
  }
}

// --- the PIA -------------------------------------------------------------

// The PIA set up as the OS does it, for a machine that runs code without
// its start: port B's lines outputs, both data registers at their ports.
// The code at $0600 runs to $0600 + length, where the caller's follows.
const std::vector<uint8_t> kPiaSetUp = {
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // LDA #$FF / STA DDRB (PBCTL 0 at power-on)
    0xA9, 0x3C, 0x8D, 0x02, 0xD3,  // LDA #$3C / STA PACTL
    0x8D, 0x03, 0xD3,              // STA PBCTL
};

// The setup is 13 bytes long, so the caller's code starts at $060D; absolute jumps within that
// code have to be worked out from there.
std::vector<uint8_t> afterPiaSetUp(const std::vector<uint8_t>& code) {
  std::vector<uint8_t> all = kPiaSetUp;
  all.insert(all.end(), code.begin(), code.end());
  return all;
}

// The program writes a JMP $E000 into the RAM it has just uncovered and then jumps to it, so
// running on proves that the CPU fetches from RAM there.
TEST(Machine, PortbBitZeroClearPutsRamOverTheOsRom) {
  Machine m;
  // LDA #$FE / STA PORTB / LDA #$4C / STA $E000 / LDA #0 / STA $E001 / LDA #$E0 / STA $E002 / JMP $E000
  m.loadRam(0x0600, afterPiaSetUp({0xA9, 0xFE, 0x8D, 0x01, 0xD3, 0xA9, 0x4C, 0x8D, 0x00, 0xE0, 0xA9, 0x00,
                                   0x8D, 0x01, 0xE0, 0xA9, 0xE0, 0x8D, 0x02, 0xE0, 0x4C, 0x00, 0xE0}));
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  // Read before the run, while the ROM is still in place. Were this byte already $4C, finding $4C
  // afterwards would prove nothing.
  const uint8_t romByte = m.peek(0xE000);
  ASSERT_TRUE(m.runUntilPC(0xE000, 2).reached());
  EXPECT_EQ(m.peek(0xE000), 0x4C);
  EXPECT_NE(romByte, 0x4C);
  EXPECT_TRUE(m.runFrames(2).reached()) << "code in RAM at $E000 runs";
  m.pokeRam(0xE000, 0x02);
  EXPECT_EQ(m.peek(0xE000), 0x02);
}

// Port B's address reaches its data register or its direction register as
// PBCTL bit 2 says, anywhere in $D300..$D3FF; the lines the memory follows
// are the data register's bits where they are outputs and high (pulled up)
// where they are inputs. Each case runs from power-on, with no OS.
TEST(Machine, PortbLinesFollowPbctlAndTheDirectionRegister) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;  // at $0600, then a loop
    // portb is whatever PORTB currently reaches: the direction register while PBCTL bit 2 is
    // clear, otherwise the data register as seen at the port. After the direction $01 and PBCTL
    // $38 it therefore reads $01, although the lines are $FE.
    uint8_t lines, pbctl, portb;  // port B's lines; PBCTL and PORTB as read
  } cases[] = {
      {"power-on: every line an input, pulled high", {}, 0xFF, 0x00, 0x00},
      {"a store with PBCTL 0 sets the direction register", {0xA9, 0xFE, 0x8D, 0x01, 0xD3}, 0x01, 0x00, 0xFE},
      {"the data register reaches only output lines",
       {0xA9, 0x0F, 0x8D, 0x01, 0xD3, 0xA9, 0x04, 0x8D, 0x03, 0xD3, 0xA9, 0xF0, 0x8D, 0x01, 0xD3}, 0xF0, 0x04,
       0xF0},
      {"set up as the OS does, then the OS ROM off", afterPiaSetUp({0xA9, 0xFE, 0x8D, 0x01, 0xD3}), 0xFE, 0x3C,
       0xFE},
      {"the registers repeat through $D3FF",
       afterPiaSetUp({0xA9, 0xFC, 0x8D, 0xFD, 0xD3, 0xA9, 0x38, 0x8D, 0x07, 0xD3, 0xA9, 0x01, 0x8D, 0x41, 0xD3}),
       0xFE, 0x38, 0x01},
      {"the interrupt flags read 0", {0xA9, 0xFF, 0x8D, 0x03, 0xD3}, 0xFF, 0x3F, 0xFF},
      {"an input line stays high whatever its data bit",
       afterPiaSetUp({0xA9, 0x00, 0x8D, 0x01, 0xD3, 0xA9, 0x38, 0x8D, 0x03, 0xD3, 0xA9, 0xFE, 0x8D, 0x01, 0xD3,
                      0xA9, 0x3C, 0x8D, 0x03, 0xD3}),
       0x01, 0x3C, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    std::vector<uint8_t> code = c.code;
    // The loop is a JMP to itself appended after the case's code, so its address depends on the
    // length: with no code it is $0600, after 5 bytes $0605.
    const uint16_t loop = uint16_t(0x0600 + code.size());
    code.insert(code.end(), {0x4C, uint8_t(loop), uint8_t(loop >> 8)});
    m.loadRam(0x0600, code);
    // Marks the RAM beneath the OS ROM, so that a single read below tells which of the two is
    // visible.
    m.pokeRam(0xE000, 0x5A);
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    ASSERT_TRUE(m.runUntilPC(loop, 1).reached());
    EXPECT_EQ(m.portB(), c.lines);
    EXPECT_EQ(m.peek(atari::PBCTL), c.pbctl);
    EXPECT_EQ(m.peek(atari::PORTB), c.portb);
    // $D301 + $FC = $D3FD; the four registers repeat every 4 bytes.
    EXPECT_EQ(m.peek(uint16_t(atari::PORTB + 0xFC)), c.portb) << "at $D3FD";
    EXPECT_EQ(m.peek(0xE000) == 0x5A, !(c.lines & 0x01)) << "the OS ROM follows bit 0";
  }
}

// A 130XE's extended memory: PORTB bits 2-3 select one of four banks of
// 16 KB at $4000..$7FFF, bit 4 clear shows it to the CPU. The same program
// on the 800XL writes and reads the one RAM there.
TEST(Machine, ExtendedMemoryOnA130xeAndNoneOnThe800xl) {
  std::vector<uint8_t> code;
  auto portb = [&](uint8_t v) { code.insert(code.end(), {0xA9, v, 0x8D, 0x01, 0xD3}); };
  for (uint8_t bank = 0; bank < 4; bank++) {
    portb(uint8_t(0xE3 | bank << 2));  // the bank, to the CPU
    code.insert(code.end(), {0xA9, uint8_t(0x10 + bank), 0x8D, 0x00, 0x40, 0x8D, 0xFF, 0x7F});
  }
  portb(0xFF);  // the main RAM
  code.insert(code.end(), {0xA9, 0x99, 0x8D, 0x00, 0x40});
  for (uint8_t bank = 0; bank < 4; bank++) {
    portb(uint8_t(0xE3 | bank << 2));
    code.insert(code.end(), {0xAD, 0x00, 0x40, 0x8D, uint8_t(bank), 0x07});
  }
  portb(0xFF);
  code.insert(code.end(), {0xAD, 0x00, 0x40, 0x8D, 0x04, 0x07});
  const uint16_t end = uint16_t(0x0600 + kPiaSetUp.size() + code.size());
  code.insert(code.end(), {0x4C, uint8_t(end & 0xFF), uint8_t(end >> 8)});
  for (const bool xe : {true, false}) {
    SCOPED_TRACE(xe ? "130XE" : "800XL");
    Config config;
    config.xe = xe;
    Machine m(config);
    m.loadRam(0x0600, afterPiaSetUp(code));
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    ASSERT_TRUE(m.runUntilPC(end, 2).reached());
    for (int bank = 0; bank < 4; bank++) {
      EXPECT_EQ(m.ram(uint16_t(0x0700 + bank)), xe ? 0x10 + bank : 0x99) << "bank " << bank;
      EXPECT_EQ(m.extendedRam(uint32_t(bank) * 0x4000), xe ? 0x10 + bank : 0);
      EXPECT_EQ(m.extendedRam(uint32_t(bank) * 0x4000 + 0x3FFF), xe ? 0x10 + bank : 0);
    }
    EXPECT_EQ(m.ram(0x0704), 0x99);
    EXPECT_EQ(m.ram(0x4000), 0x99);
    EXPECT_EQ(m.ram(0x7FFF), xe ? 0x00 : 0x13) << "the last bank's store reached the main RAM";
    // A copy has its own extended memory, as it stood.
    Machine copy(m);
    EXPECT_EQ(copy.extendedRam(0x8000), xe ? 0x12 : 0);
  }
}

// PORTB bit 5 clear shows the bank to ANTIC, whatever the CPU sees: a
// display list in the extended bank, another in the main RAM at $4000.
TEST(Machine, AnticSeesTheExtendedBankThroughPortbBitFive) {
  std::vector<uint8_t> code;
  auto portb = [&](uint8_t v) { code.insert(code.end(), {0xA9, v, 0x8D, 0x01, 0xD3}); };
  auto displayList = [&](uint8_t screenHigh) {
    const uint8_t dl[] = {0x70, 0x70, 0x70, 0x42, 0x00, screenHigh, 0x41, 0x00, 0x40};
    for (int i = 0; i < 9; i++) code.insert(code.end(), {0xA9, dl[i], 0x8D, uint8_t(i), 0x40});
  };
  portb(0xE3);  // bank 0 to the CPU
  displayList(0x50);
  portb(0xFF);
  displayList(0x60);
  portb(0xD3);  // bank 0 to ANTIC, the main RAM to the CPU
  code.insert(code.end(), {0xA9, 0x00, 0x8D, 0x02, 0xD4, 0xA9, 0x40, 0x8D, 0x03, 0xD4,  // DLIST $4000
                           0xA9, 0x22, 0x8D, 0x00, 0xD4});                              // DMACTL
  const uint16_t end = uint16_t(0x0600 + kPiaSetUp.size() + code.size());
  code.insert(code.end(), {0x4C, uint8_t(end & 0xFF), uint8_t(end >> 8)});
  for (const bool xe : {true, false}) {
    SCOPED_TRACE(xe ? "130XE" : "800XL");
    Config config;
    config.xe = xe;
    Machine m(config);
    m.loadRam(0x0600, afterPiaSetUp(code));
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    ASSERT_TRUE(m.runFrames(3).reached());
    const std::vector<LineShot> lines = m.displayedLines();
    ASSERT_FALSE(lines.empty());
    const LineShot& first = lines[kFirstDisplayLine + 24];
    EXPECT_EQ(first.mode, 2);
    EXPECT_EQ(first.address, xe ? 0x5000 : 0x6000);
  }
}

// The stand-in OS sets the PIA up at its cold start and at a warm start,
// whatever a program left in it: a cold start reached through the OS ROM
// that a store to PBCTL and PORTB switched back on.
TEST_F(Fixture, TheOsSetsThePiaUpAtAColdStart) {
  LOAD_FIXTURE("start");
  Machine m;
  // A normal start first, so that the cold start below has to undo a changed PIA instead of
  // finding it as at power-on.
  ASSERT_NO_FATAL_FAILURE(startToIdle(m));
  // PBCTL 0 / DDRB 1: port B's bit 0 the only output / PACTL 0 / PBCTL $3C /
  // PORTB $FF: the OS ROM on again / JMP COLDSV
  m.loadRam(0x0600, {0xA9, 0x00, 0x8D, 0x03, 0xD3, 0xA9, 0x01, 0x8D, 0x01, 0xD3, 0xA9, 0x00, 0x8D, 0x02,
                     0xD3, 0xA9, 0x3C, 0x8D, 0x03, 0xD3, 0xA9, 0xFF, 0x8D, 0x01, 0xD3, 0x4C, 0x77, 0xE4});
  // Moves the CPU into the loaded program; RAM and the PIA keep what the cartridge's start left in
  // them.
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  ASSERT_TRUE(m.runUntilEvent(EventKind::CartridgeStart, 10).reached());
  EXPECT_EQ(m.peek(atari::PACTL), atari::PIA_CTL_OS);
  EXPECT_EQ(m.peek(atari::PBCTL), atari::PIA_CTL_OS);
  EXPECT_EQ(m.portB(), 0xFD) << "every line an output again, BASIC on";
  // With the stick pushed up, bit 0 of port A goes low. It shows only if PORTA reaches the port
  // itself and not its direction register, although the program left PACTL at 0.
  m.setStick(0, Direction::Up);
  EXPECT_EQ(m.peek(atari::PORTA), 0xFE) << "port A's lines inputs";
}

// --- vertical blank ----------------------------------------------------

class VerticalBlank : public Fixture {
 protected:
  // Held by pointer because each start() builds a new machine, which lets one test go through
  // several modes. It is null until start() has succeeded.
  std::unique_ptr<Machine> machine_;
  Machine& m() { return *machine_; }
  // Returns false only when the fixture is missing, so the caller can skip. The skip cannot be
  // made here, because GTEST_SKIP returns from a void function only.
  bool start(uint8_t mode) {
    if (!load("vblank")) return false;
    auto image = everyBank(bank_);
    // The label is an address in the window at $A000, so subtracting that gives an offset into
    // bank 0, the bank the program runs from. The other banks keep the assembled mode.
    image[label("mode") - 0xA000] = mode;
    machine_ = std::make_unique<Machine>();
    m().loadImage(image);
    m().powerOn();
    return true;
  }
  uint32_t rtclock() {
    // RTCLOK is stored high byte first, so the three bytes make a 24-bit frame count.
    return (m().ram(atari::RTCLOK) << 16) | (m().ram(atari::RTCLOK + 1) << 8) | m().ram(atari::RTCLOK + 2);
  }
};

TEST_F(VerticalBlank, CopiesTheShadowsWhenCriticIsZero) {
  if (!start(0)) GTEST_SKIP() << "fixture vblank not assembled";
  ASSERT_TRUE(m().runFrames(3).reached());
  EXPECT_EQ(m().dmactl(), 0x21);
  // Only the page is compared; the low byte depends on where the assembler put the display list.
  EXPECT_EQ(m().dlist() & 0xFF00, 0xA000);
  EXPECT_EQ(m().chbase(), 0xA8);
  // The shadows hold $10 to $13 for the four playfield colours and $14 for the background, so a
  // colour copied to the wrong register would show.
  for (int i = 0; i < 4; i++) EXPECT_EQ(m().hardwareColour(atari::COLPF0 + i), 0x10 + i);
  EXPECT_EQ(m().hardwareColour(atari::COLBK), 0x14);
  // The copy is logged where the NMI came.
  const ColourWrite& w = m().colourWrites().back();
  EXPECT_EQ(w.scanLine, kVblankLine);
}

TEST_F(VerticalBlank, ShortFormWithCriticOrMaskedInterruptsOnlyCounts) {
  for (uint8_t mode : {1, 2}) {
    if (!start(mode)) GTEST_SKIP() << "fixture vblank not assembled";
    ASSERT_TRUE(m().runFrames(2).reached());
    // The clock is read only after two frames, so the count covers frames in which the program is
    // already running.
    const uint32_t clock = rtclock();
    ASSERT_TRUE(m().runFrames(5).reached());
    EXPECT_EQ(rtclock() - clock, 5u) << "mode " << int(mode);
    // The display control stays 0 and no colour is written: the clock goes on, but the shadows are
    // not copied.
    EXPECT_EQ(m().dmactl(), 0x00) << "mode " << int(mode);
    EXPECT_TRUE(m().colourWrites().empty()) << "mode " << int(mode);
  }
}

TEST_F(VerticalBlank, FullFormCountsTooAndAFrameHasOneVblank) {
  if (!start(0)) GTEST_SKIP() << "fixture vblank not assembled";
  ASSERT_TRUE(m().runFrames(1).reached());
  const uint32_t clock = rtclock();
  // 300 frames are more than a byte can count, so the low byte of the clock must carry into the
  // next one.
  ASSERT_TRUE(m().runFrames(300).reached());
  EXPECT_EQ(rtclock() - clock, 300u);
}

TEST_F(VerticalBlank, GintlkDifferentFromTrig3IsAFault) {
  if (!start(3)) GTEST_SKIP() << "fixture vblank not assembled";
  RunResult r = m().runFrames(5);
  ASSERT_EQ(r.reason, StopReason::Fault);
  EXPECT_NE(r.text.find("GINTLK"), std::string::npos) << r.text;
  // The fault comes at the vertical blank, where the comparison is made, and not when the program
  // changes the value.
  EXPECT_EQ(m().scanLine(), kVblankLine);
  EXPECT_EQ(m().runFrames(1).reason, StopReason::Refused);
}

// --- faults ------------------------------------------------------------

TEST(Machine, FaultsNameTheAddress) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;  // at $0600
    const char* text;
  } cases[] = {
      {"undocumented opcode", {0xEA, 0x02}, "undocumented opcode $02 at $0601"},
      {"the old cold start address is no OS entry", {0x4C, 0xC8, 0xC2},
       "a jump to $C2C8, an undocumented address of the OS ROM"},
      {"BRK", {0xEA, 0xEA, 0x00}, "BRK at $0602"},
      {"a jump into the stand-in BASIC", afterPiaSetUp({0xA9, 0x02, 0x8D, 0x01, 0xD3, 0xA9, 0x00, 0x8D, 0x01,
                                                        0xD3, 0x4C, 0x00, 0xA0}),
       "execution in the stand-in BASIC at $A000"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.loadRam(0x0600, c.code);
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    RunResult r = m.runFrames(1);
    EXPECT_EQ(r.reason, StopReason::Fault) << c.what;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    ASSERT_FALSE(m.events().empty());
    EXPECT_EQ(m.events().back().kind, EventKind::Fault);
  }
}

TEST(Machine, FaultsSayWhetherTheyAreLimitsOfThisMachine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;  // at $0600
    FaultCause cause;
    bool beyond;
  } cases[] = {
      {"an OS routine the stand-in lacks (SIOV)", {0x20, 0x59, 0xE4}, FaultCause::OsNotProvided, true},
      {"a jump to an undocumented address of the OS ROM", {0x4C, 0x00, 0xF0},
       FaultCause::UndocumentedOsAddress, true},
      {"undocumented opcode", {0x02}, FaultCause::UndocumentedOpcode, true},
      {"BRK", {0x00}, FaultCause::Brk, true},
      {"execution in the I/O area", {0x4C, 0x00, 0xD2}, FaultCause::IoExecution, false},
  };
  for (const Case& c : cases) {
    Machine m;
    m.loadRam(0x0600, c.code);
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    ASSERT_EQ(m.runFrames(1).reason, StopReason::Fault) << c.what;
    const Event& e = m.events().back();
    EXPECT_EQ(e.cause, c.cause) << c.what;
    EXPECT_EQ(beyondStandIn(e.cause), c.beyond) << c.what;
  }
  EXPECT_FALSE(beyondStandIn(FaultCause::OsHang));
}

TEST(Machine, BreakpointsAreLoggedOncePerArrival) {
  // $0600: LDX #3; $0602: DEX; BNE $0602; JMP $0607 (spins there)
  Machine m;
  m.loadRam(0x0600, {0xA2, 0x03, 0xCA, 0xD0, 0xFD, 0x4C, 0x05, 0x06});
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  m.setBreakpoint(0x0602);
  int arrivals = 0;
  // The counter sits last in the condition, so it rises only for arrivals at this breakpoint. The
  // predicate has a side effect and relies on being called once for each event.
  RunResult r = m.runUntil([&](const Event& e) {
    return e.kind == EventKind::Breakpoint && e.value == 0x0602 && ++arrivals == 2;
  }, 1);
  ASSERT_TRUE(r.reached()) << r.text;
  EXPECT_EQ(m.cpu().pc, 0x0602) << "stopped before the instruction";
  // X is 3 at the first arrival and 2 at the second, because the run stops before the second DEX
  // executes.
  EXPECT_EQ(m.cpu().x, 2);
  // Running on from the breakpoint executes it rather than stopping again.
  ASSERT_TRUE(m.runFrames(1).reached());
  size_t logged = 0;
  for (const Event& e : m.events()) logged += e.kind == EventKind::Breakpoint;
  // Three arrivals, with X at 3, 2 and 1. The one the run stopped at is not logged again when the
  // run goes on.
  EXPECT_EQ(logged, 3u);
  m.clearBreakpoints();
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  ASSERT_TRUE(m.runFrames(1).reached());
  // The same program runs again without adding to the log, as no breakpoint is left.
  EXPECT_EQ(m.events().size(), logged);
}

TEST(Machine, WithoutKeptEventsRunsStillStopAtThem) {
  Config c;
  c.keepEvents = false;
  Machine m(c);
  m.loadRam(0x0600, {0xEA, 0x4C, 0x00, 0x06});  // NOP; JMP $0600
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  m.setBreakpoint(0x0601);
  int seen = 0;
  // The predicate must still be shown each event even though none is stored; the third pass
  // through the JMP ends the run.
  RunResult r = m.runUntil([&](const Event& e) { return e.kind == EventKind::Breakpoint && ++seen == 3; }, 1);
  EXPECT_TRUE(r.reached()) << r.text;
  EXPECT_EQ(m.cpu().pc, 0x0601);
  EXPECT_TRUE(m.events().empty());
}

// A program that writes a colour register without end: without kept
// events the log of colour writes stays a few frames long, and the colour
// of the last completed frame's lines is still told right.
TEST(Machine, WithoutKeptEventsTheColourLogStaysSmall) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "events kept" : "events not kept");
    Config c;
    c.keepEvents = keep;
    Machine m(c);
    // COLPF2 set once to $44, then COLBK counts up without end.
    m.loadRam(0x0600, {0xA9, 0x44, 0x8D, 0x18, 0xD0, 0xE8, 0x8E, 0x1A, 0xD0, 0x4C, 0x05, 0x06});
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    ASSERT_TRUE(m.runFrames(120).reached());
    // INX, STX, JMP: a write every 9 cycles.
    const size_t perFrame = size_t(kCyclesPerLine * kLinesNTSC / 9);
    if (keep) {
      EXPECT_GT(m.colourWrites().size(), 100 * perFrame);
    } else {
      // Two or three frames of writes may remain, so the log's size does not grow with the length
      // of the run.
      EXPECT_LE(m.colourWrites().size(), 3 * perFrame + 9);
    }
    // COLPF2 was written only once, in the very first frame. Dropping old writes must not lose the
    // value a register still holds.
    EXPECT_EQ(m.colourOnLine(atari::COLPF2, m.frame() - 1, 100), 0x44);
    const auto& w = m.colourWrites().back();
    EXPECT_EQ(w.reg, atari::COLBK);
    // The newest write is the colour the current line has now.
    EXPECT_EQ(m.colourOnLine(atari::COLBK, m.frame(), m.scanLine()), w.value);
  }
}

// A copy goes on exactly as the original does: the menu brought up once and
// copied, then a letter chosen on the copy and on the original alike, gives
// the same memory, CPU, time, events, colours and picture on both; the copy
// has a cartridge image of its own as soon as either pokes it, no write hook
// of the original's, and outlives nothing of it.
TEST(Machine, ACopyGoesOnAsTheOriginalDoes) {
  const tests::Bytes car = tests::buildCart({{"One", tests::markProgram(1)}, {"Two", tests::markProgram(2)}});
  Machine original;
  std::string error;
  ASSERT_TRUE(original.loadCARBytes(car, &error)) << error;
  original.powerOn();
  ASSERT_TRUE(original.runFrames(60).reached());
  int hooked = 0;
  // Set before the copy is made and removed from the original right after. The original can then
  // no longer count, so any count would come from a hook carried into the copy.
  original.onWrite([&](uint16_t, uint8_t, uint16_t) { hooked++; });
  auto copy = std::make_unique<Machine>(original);
  original.onWrite(nullptr);
  const uint64_t at = original.frame();
  for (Machine* m : {&original, copy.get()}) {
    // Script steps carry absolute frame numbers; both machines stand at the same frame, so one
    // script fits both.
    m->setScript({ScriptStep::key(at, letterKeyCode('B')), ScriptStep::releaseKey(at + 3)});
    ASSERT_TRUE(m->runFrames(120).reached());
  }
  EXPECT_EQ(hooked, 0) << "the copy runs without the original's hook";
  EXPECT_EQ(original.ram(tests::kMarkAddr), 2) << "entry B ran";
  EXPECT_EQ(copy->cycles(), original.cycles());
  EXPECT_EQ(copy->frame(), original.frame());
  EXPECT_EQ(copy->cpu().pc, original.cpu().pc);
  EXPECT_EQ(copy->cpu().s, original.cpu().s);
  EXPECT_EQ(copy->cartridgeOn(), original.cartridgeOn());
  int differing = 0;
  // Differences are added up so that a failure prints one number and not up to 65536 lines.
  for (uint32_t a = 0; a < 0x10000; a++) differing += copy->ram(uint16_t(a)) != original.ram(uint16_t(a));
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(kinds(copy->events()), kinds(original.events()));
  EXPECT_EQ(copy->colourWrites().size(), original.colourWrites().size());
  EXPECT_EQ(copy->render().rgb, original.render().rgb);

  // The image is shared until one of them pokes it.
  copy->pokeCart(3, 0x0010, 0x5A);
  EXPECT_EQ(copy->cartByte(3, 0x0010), 0x5A);
  EXPECT_NE(original.cartByte(3, 0x0010), 0x5A);
  // The reverse direction: after the copy's poke, a poke of the original must not show in the copy
  // either.
  original.pokeCart(4, 0x0010, 0xA5);
  EXPECT_NE(copy->cartByte(4, 0x0010), 0xA5);

  // Each runs on its own clock: RANDOM, which follows the time, reads the
  // same on both only once both have run as far.
  ASSERT_TRUE(copy->runFrames(10).reached());
  const uint8_t random = copy->peek(atari::RANDOM);
  ASSERT_TRUE(original.runFrames(10).reached());
  EXPECT_EQ(original.peek(atari::RANDOM), random);
  // A copy of the copy runs on after the machine it was made from has gone.
  auto last = std::make_unique<Machine>(*copy);
  // The middle machine is destroyed while the one copied from it is still in use, so anything
  // borrowed from it would now be dangling.
  copy.reset();
  last->pressReset();
  EXPECT_TRUE(last->runFrames(30).reached());
  // 120 frames together with the original, 10 for RANDOM and 30 here make 160 since the first
  // copy.
  EXPECT_EQ(last->frame(), at + 160);
}

TEST(Machine, LetterKeysHaveTheirKeyboardCodes) {
  EXPECT_EQ(letterKeyCode('A'), 0x3F);
  // 0 is a real key code, that of L, so it cannot serve to mean no key; $FF does that.
  EXPECT_EQ(letterKeyCode('L'), 0x00);
  EXPECT_EQ(letterKeyCode('Z'), 0x17);
  EXPECT_EQ(letterKeyCode('a'), 0xFF);
  // '@' comes just before 'A' in ASCII and so checks the lower edge of the range.
  EXPECT_EQ(letterKeyCode('@'), 0xFF);
}

TEST(Machine, RunsStopAtTheirFrameLimit) {
  Machine m;
  m.loadRam(0x0600, {0x4C, 0x00, 0x06});
  m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
  // The program never gets to $1234, so only the limit can end this run.
  RunResult r = m.runUntilPC(0x1234, 7);
  EXPECT_EQ(r.reason, StopReason::FrameLimit);
  EXPECT_EQ(m.frame(), 7u);
  r = m.runUntilEvent(EventKind::ColdStart, 3);
  EXPECT_EQ(r.reason, StopReason::FrameLimit);
  // A limit counts from the start of its own run, so the 3 frames are added to the 7 already run.
  EXPECT_EQ(m.frame(), 10u);
}

// --- inputs ------------------------------------------------------------

TEST_F(Fixture, ScriptChangesInputsAtTheStartOfItsFrames) {
  LOAD_FIXTURE("inputs");
  Machine m;
  m.loadImage(everyBank(bank_));
  m.powerOn();
  // Everything is pressed at frame 3 and let go at frame 5, so the frames 2, 4 and 6 checked below
  // fall before, during and after.
  m.setScript({ScriptStep::console(3, true, false, true), ScriptStep::stickTo(3, 0, Direction::Down),
               ScriptStep::stickTo(3, 1, Direction::UpLeft), ScriptStep::fire(3, 1, true),
               ScriptStep::key(3, 0x3F), ScriptStep::console(5, false, false, false),
               ScriptStep::stickTo(5, 0, Direction::None), ScriptStep::stickTo(5, 1, Direction::None),
               ScriptStep::fire(5, 1, false), ScriptStep::releaseKey(5)});
  // The inputs are active low. START and OPTION clear bits 0 and 2 of $07, leaving $02. Stick 0
  // fills the low half of PORTA, where down gives $D, and stick 1 the high half, where up and left
  // give $A, together $AD.
  struct Expect {
    uint64_t frame;
    uint8_t consol, porta, trig0, trig1, skstat;
  } expects[] = {
      {2, 0x07, 0xFF, 1, 1, 0xFF},
      {4, 0x02, 0xAD, 1, 0, 0xFB},  // START and OPTION; stick 1 down; stick 2 up+left; fire 2; a key
      {6, 0x07, 0xFF, 1, 1, 0xFF},
  };
  for (const Expect& e : expects) {
    // The table holds absolute frames while runFrames takes a count, hence the difference.
    ASSERT_TRUE(m.runFrames(int(e.frame - m.frame())).reached());
    ASSERT_TRUE(m.runUntilPC(label("loop"), 1).reached());
    EXPECT_EQ(m.ram(0x80), e.consol) << "frame " << e.frame;
    EXPECT_EQ(m.ram(0x81), e.porta) << "frame " << e.frame;
    EXPECT_EQ(m.ram(0x82), e.trig0) << "frame " << e.frame;
    EXPECT_EQ(m.ram(0x83), e.trig1) << "frame " << e.frame;
    EXPECT_EQ(m.ram(0x84), e.skstat) << "frame " << e.frame;
  }
  EXPECT_EQ(m.ram(0x85), 0x3F) << "KBCODE keeps the last key";
}

TEST(Machine, HeldInputsShowAtOnce) {
  // Up, down, left and right clear bits 0 to 3 of the stick's half of PORTA. Stick 1 up and right
  // therefore leaves $6 in the high half and $F in the low one, $6F.
  struct Case {
    int stick;
    Direction d;
    uint8_t porta;
  } cases[] = {
      {0, Direction::Up, 0xFE},        {0, Direction::Down, 0xFD},
      {0, Direction::Left, 0xFB},      {0, Direction::Right, 0xF7},
      {0, Direction::DownRight, 0xF5}, {1, Direction::Up, 0xEF},
      {1, Direction::Down, 0xDF},      {1, Direction::UpRight, 0x6F},
      {1, Direction::DownLeft, 0x9F},
  };
  for (const Case& c : cases) {
    Machine m;
    // PORTA shows the sticks only once PACTL points it at the port, so the PIA is set up first;
    // the program then spins at $060D.
    m.loadRam(0x0600, afterPiaSetUp({0x4C, 0x0D, 0x06}));
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, 0x0600});
    ASSERT_TRUE(m.runUntilPC(0x060D, 1).reached());
    // No further run follows, so the read must show the new position without waiting for a frame.
    m.setStick(c.stick, c.d);
    EXPECT_EQ(m.peek(atari::PORTA), c.porta);
  }
  // Console keys, triggers and the keyboard do not pass through the PIA, so this machine needs no
  // program.
  Machine m;
  m.setConsole(false, true, false);
  EXPECT_EQ(m.peek(atari::CONSOL), 0x05);
  m.setFire(0, true);
  EXPECT_EQ(m.peek(atari::TRIG0), 0);
  EXPECT_EQ(m.peek(atari::TRIG1), 1);
  m.holdKey(0x15);
  EXPECT_EQ(m.peek(atari::KBCODE), 0x15);
  EXPECT_EQ(m.peek(atari::SKSTAT) & 0x04, 0);
  m.releaseKey();
  // Bit 2 of SKSTAT is low while a key is held, so it must be high again after the release.
  EXPECT_EQ(m.peek(atari::SKSTAT) & 0x04, 0x04);
}

TEST_F(Fixture, RandomFollowsTheSeed) {
  LOAD_FIXTURE("inputs");
  auto randoms = [&](uint32_t seed) {
    Config c;
    c.seed = seed;
    Machine m(c);
    m.loadImage(everyBank(bank_));
    m.powerOn();
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a lambda that returns one.
    EXPECT_TRUE(m.runUntilPC(label("loop"), 2).reached());
    return std::make_pair(m.ram(0x86), m.ram(0x87));
  };
  // Each call builds a new machine, so an equal result can come only from the seed and the same
  // timing.
  EXPECT_EQ(randoms(7), randoms(7));
  EXPECT_NE(randoms(7), randoms(8));
  auto r = randoms(7);
  EXPECT_NE(r.first, r.second) << "each read gives a new byte";
}

TEST_F(Fixture, WriteHookSeesEveryCpuWrite) {
  LOAD_FIXTURE("inputs");
  Machine m;
  m.loadImage(everyBank(bank_));
  std::vector<uint16_t> addresses;
  m.onWrite([&](uint16_t a, uint8_t, uint16_t) { addresses.push_back(a); });
  m.powerOn();
  ASSERT_TRUE(m.runFrames(2).reached());
  ASSERT_FALSE(addresses.empty());
  // The program's own, the cartridge init's bank select, the NMI's pushes
  // and its handler's (A, X and Y) and write to NMIRES.
  for (uint16_t a : addresses)
    EXPECT_TRUE((a >= 0x80 && a <= 0x87) || a == 0xD500 || (a >= 0x01FA && a <= 0x01FF) ||
                a == atari::NMIRES)
        << "stray write to " << a;
  EXPECT_NE(std::count(addresses.begin(), addresses.end(), 0x85), 0);
}

// --- renderer ----------------------------------------------------------

TEST_F(Fixture, RendererDrawsAKnownDisplayList) {
  LOAD_FIXTURE("display");
  Machine m;
  m.loadImage(everyBank(bank_));
  m.powerOn();
  EXPECT_EQ(m.render().width, 0) << "no completed frame yet";
  ASSERT_TRUE(m.runFrames(3).reached());
  Picture p = m.render();
  ASSERT_EQ(p.width, kPictureWidth);
  ASSERT_EQ(p.height, kPictureLines);
  ASSERT_EQ(p.firstLine, 8);
  const uint32_t black = paletteRGB(0x00), bg = paletteRGB(0x94), lit = paletteRGB(0x9E);
  ASSERT_NE(bg, lit);
  ASSERT_NE(bg, black);
  auto row = [&](int line) { return line - p.firstLine; };
  // What each scan line should show inside the narrow playfield (x 64..319),
  // as 8-pixel cells: 'X' lit, '.' background, given for the first 16 px.
  struct Line {
    int line;
    const char* cells;  // 16 pixels
  } lines[] = {
      {15, nullptr},  // blank: border colour everywhere
      {16, "XXXX....XXXX...."},
      {17, "....XXXX....XXXX"},
      {18, "XXXXXXXXXXXX...."},  // characters 1, 2: top of the block
      {21, "XXXXXXXXXXXX...."},
      {22, "........XXXX...."},  // lower half: only the column of character 2
      {25, "........XXXX...."},
      {26, nullptr},
  };
  for (const Line& l : lines) {
    const int y = row(l.line);
    // The narrow playfield is 256 pixels wide, from 64 to 319, so 63 and 320 are the border pixels
    // nearest to it on either side.
    EXPECT_EQ(p.pixel(63, y), black) << "left border, line " << l.line;
    EXPECT_EQ(p.pixel(320, y), black) << "right border, line " << l.line;
    for (int x = 0; x < 16; x++) {
      uint32_t want = !l.cells ? black : l.cells[x] == 'X' ? lit : bg;
      EXPECT_EQ(p.pixel(64 + x, y), want) << "line " << l.line << " x " << x;
      // The pattern repeats every 16 pixels across the line.
      EXPECT_EQ(p.pixel(64 + 240 + x, y), want) << "line " << l.line << " x " << 240 + x;
    }
  }
  // The display lines tell what ANTIC fetched for each scan line.
  const std::vector<LineShot> shots = m.displayedLines();
  // One entry for each scan line of the frame, blank ones included, so the index is the scan line
  // itself and not the picture row.
  ASSERT_EQ(int(shots.size()), m.linesPerFrame());
  EXPECT_EQ(shots[15].kind, LineShot::Blank);
  EXPECT_EQ(shots[16].mode, 15);
  EXPECT_EQ(shots[16].address, 0xA100);
  // Narrow mode 15 fetches 32 bytes a line, so each line starts $20 after the one before.
  EXPECT_EQ(shots[17].address, 0xA120);
  EXPECT_EQ(shots[18].mode, 2);
  EXPECT_EQ(shots[18].address, 0xA140);
  EXPECT_EQ(shots[18].row, 0);
  EXPECT_EQ(shots[22].row, 4);
  EXPECT_EQ(shots[22].pixels[0], 0x00);
  EXPECT_EQ(shots[22].pixels[1], 0xF0);
  // Enlarged, each pixel becomes a square.
  const Picture big = enlarged(p, 2);
  ASSERT_EQ(big.width, 2 * p.width);
  ASSERT_EQ(big.height, 2 * p.height);
  // d runs over the four pixels of each 2 by 2 block: d % 2 is the column and d / 2 the row. The
  // columns 63 and 64 lie on either side of the border's edge, where an offset of one pixel would
  // show.
  for (int y : {row(16), row(22)})
    for (int x : {63, 64, 72, 200})
      for (int d : {0, 1, 2, 3})
        EXPECT_EQ(big.pixel(2 * x + d % 2, 2 * y + d / 2), p.pixel(x, y)) << x << "," << y;
  // The PNG holds the same pixels.
  const std::string path = ::testing::TempDir() + "machine_render.png";
  ASSERT_TRUE(writePNG(p, path));
  png_image img{};
  // libpng's simplified API requires the version to be set, and the rest zeroed, before the first
  // call.
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  // Set between the two calls: the begin call fills in the file's own format, and both the buffer
  // size and the conversion follow the one set here.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(int(img.width), p.width);
  EXPECT_EQ(int(img.height), p.height);
  EXPECT_EQ(back, p.rgb);
  std::remove(path.c_str());
}

TEST(Palette, HueAndLuminanceGiveDistinctColours) {
  std::vector<uint32_t> seen;
  // Steps of 2 leave out bit 0, which gives 16 hues by 8 luminances, 128 values.
  for (int c = 0; c < 256; c += 2) seen.push_back(paletteRGB(uint8_t(c)));
  std::vector<uint32_t> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  // unique finds only neighbouring duplicates, so the copy is sorted first; returning the end
  // means that it removed none.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "128 distinct colours";
  EXPECT_EQ(paletteRGB(0x0F), paletteRGB(0x0E)) << "bit 0 of the luminance is ignored";
  // Hue 0 is grey; luminance brightens.
  for (int l = 0; l < 16; l += 2) {
    uint32_t g = paletteRGB(uint8_t(l));
    // Red and blue are compared as the top and bottom bytes of a 24-bit colour; the top one is
    // shifted down without a mask, so nothing may be set above it.
    EXPECT_EQ(g >> 16, g & 0xFF);
    // The darkest grey has no predecessor; without the check, l - 2 would wrap to the brightest
    // end of the palette.
    if (l) EXPECT_GT(g & 0xFF, paletteRGB(uint8_t(l - 2)) & 0xFF);
  }
}

// --- labels ------------------------------------------------------------

TEST(Labels, ReadsLd65LabelFiles) {
  const std::string path = ::testing::TempDir() + "machine_labels.lbl";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The third line is not in the label format and has to be passed over without ending the
  // reading, as a valid line follows it.
  std::fputs("al 00B000 .start\nal 00BFF4 .cart_init\nbogus line\nal 0001EC .launch\n", f);
  std::fclose(f);
  auto labels = readLabels(path);
  // Checked before the lookups, because [] on a map adds an entry for a name it does not find.
  EXPECT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels["start"], 0xB000);
  EXPECT_EQ(labels["cart_init"], 0xBFF4);
  // The file has six hex digits and a dot before each name; the labels are kept as 16-bit
  // addresses under the bare name.
  EXPECT_EQ(labels["launch"], 0x01EC);
  std::remove(path.c_str());
}

}  // namespace
