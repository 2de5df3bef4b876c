// The program loader: segments across bank boundaries, RAM under the window,
// INIT calls as their segments arrive, the entry index, and the cold start
// that every damaged or cut-short stored program ends in.
#include <gtest/gtest.h>

#include <numeric>

#include "support.h"

using namespace menutest;
using machine::EventKind;

namespace {

Bytes pattern(size_t n, uint8_t first) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

// The mark program's code and run segments after the given ones: the
// program ends up storing `mark` at $0600 and looping at $2005.
Bytes withMark(std::vector<Segment> segments, uint8_t mark = 7) {
  auto tail = parseXex(markProgram(mark));
  segments.insert(segments.end(), tail.begin(), tail.end());
  return xex(segments);
}

// A stored program of exactly `length` bytes (at least 25): the mark program
// with a padding segment at $4000 in front.
Bytes sizedProgram(uint32_t length, uint8_t mark) {
  return withMark({{0x4000, Bytes(length - 24, 0x00)}}, mark);
}

// A cart whose entry 1 is `program`, starting `offset` bytes before the end
// of bank 1; entry 0 pads up to it.
Bytes cartWithSecondAt(uint32_t offset, const Bytes& program) {
  return buildCart({{"Padding", sizedProgram(cartridge::bankSize - offset, 1)}, {"Under test", program}});
}

// Runs a menu of the cart and chooses entry `entry` by its letter; stops
// when the loader is called.
std::unique_ptr<machine::Machine> loadByLetter(const Bytes& car, int entry) {
  static const uint8_t letters[] = {0x3F, 0x15, 0x12};
  auto m = boot(car);
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  m->holdKey(letters[entry]);
  EXPECT_EQ(runToLoader(*m), entry);
  m->releaseKey();
  return m;
}

// The targets of the JSRs from page 1 (the launch stub's calls) from event
// number `from` on.
std::vector<uint16_t> pageOneCalls(const machine::Machine& m, size_t from) {
  std::vector<uint16_t> targets;
  for (size_t i = from; i < m.events().size(); ++i)
    if (m.events()[i].kind == EventKind::PageOneJsr) targets.push_back(m.events()[i].value);
  return targets;
}

bool selectedBank(const machine::Machine& m, int bank, size_t fromEvent = 0) {
  const auto& ev = m.events();
  for (size_t i = fromEvent; i < ev.size(); ++i)
    if (ev[i].kind == EventKind::BankSelect && ev[i].value == bank) return true;
  return false;
}

Bytes ramAt(const machine::Machine& m, uint16_t addr, size_t n) {
  Bytes b;
  for (size_t i = 0; i < n; ++i) b.push_back(m.ram(uint16_t(addr + i)));
  return b;
}

}  // namespace

TEST(Loader, StoredProgramRunsOnAcrossABankBoundary) {
  const Bytes data = pattern(64, 0x40);
  const Bytes program = withMark({{0x5000, data}});
  // Where the boundary falls: offset within the stored program of the first
  // byte in the next bank.
  const struct {
    const char* where;
    uint32_t offset;
  } cases[] = {{"inside the $FF $FF header", 1}, {"after the header", 2}, {"inside the start", 3},
               {"inside the end", 5},           {"before the data", 6}, {"inside the data", 6 + 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto m = loadByLetter(cartWithSecondAt(c.offset, program), 1);
    ASSERT_TRUE(m->runUntilPC(kMarkCode).reached());
    EXPECT_EQ(ramAt(*m, 0x5000, data.size()), data);
    EXPECT_TRUE(selectedBank(*m, 2));
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
    EXPECT_EQ(m->ram(kMarkAddr), 7);
  }
}

TEST(Loader, ProgramLongerThanABankIsReadToItsEnd) {
  // Its end position, bank 2 $A064, has the address of a byte it passes in
  // bank 1: only the bank tells them apart.
  auto m = loadByLetter(buildCart({{"Long", sizedProgram(cartridge::bankSize + 0x64, 1)}, {"Next", markProgram(2)}}), 0);
  ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
  EXPECT_EQ(m->ram(kMarkAddr), 1);
}

TEST(Loader, ProgramEndingAtTheEndOfABankReadsNothingOfTheNext) {
  // Entry 0 fills bank 1 to $BFFF; entry 1 lies in bank 2.
  const Bytes car = buildCart({{"Full bank", sizedProgram(cartridge::bankSize, 1)}, {"Next", markProgram(2)}});
  ASSERT_EQ(slotOffset(car, 1), 2 * cartridge::bankSize);  // entry 0 ends at bank 2, $A000
  auto m = loadByLetter(car, 0);
  size_t from = m->events().size();
  ASSERT_TRUE(m->runUntilPC(kMarkCode).reached());
  EXPECT_FALSE(selectedBank(*m, 2, from)) << "bank 2 was read";
  EXPECT_TRUE(selectedBank(*m, 1, from));
  ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
  EXPECT_EQ(m->ram(kMarkAddr), 1);
}

// Init routines that record, when they run, what segment data is in and the
// state they run in.
TEST(Loader, InitRoutinesRunInSegmentOrderBeforeTheNextSegmentIsRead) {
  const Bytes init1 = {0xAD, 0x00, 0x30,  // LDA $3000
                       0x8D, 0x01, 0x06,  // STA $0601
                       0xAD, 0x13, 0xD0,  // LDA TRIG3
                       0x8D, 0x03, 0x06,  // STA $0603
                       0xA5, 0x42,        // LDA CRITIC
                       0x8D, 0x04, 0x06,  // STA $0604
                       0x08, 0x68,        // PHP, PLA
                       0x8D, 0x05, 0x06,  // STA $0605
                       0xBA,              // TSX
                       0x8E, 0x06, 0x06,  // STX $0606
                       0x60};
  const Bytes init2 = {0xAD, 0x00, 0x30, 0x8D, 0x02, 0x06, 0x60};  // $3000 to $0602
  const Bytes program = withMark({{0x3000, {0x11}},
                                  {0x2100, init1},
                                  initSegment(0x2100),
                                  {0x3000, {0x22}},
                                  {0x2200, init2},
                                  initSegment(0x2200),
                                  {0x3000, {0x33}}});
  auto m = loadByLetter(buildCart({{"Inits", program}, {"Other", markProgram(2)}}), 0);
  const size_t loading = m->events().size();
  ASSERT_TRUE(m->runUntilPC(kMarkCode).reached());
  EXPECT_EQ(m->ram(0x0601), 0x11) << "first INIT saw the data of its own segments";
  EXPECT_EQ(m->ram(0x0602), 0x22) << "second INIT ran before the last segment was read";
  EXPECT_EQ(m->ram(0x3000), 0x33);
  EXPECT_EQ(m->ram(0x0603), 0) << "INIT runs with the cartridge off";
  EXPECT_EQ(m->ram(0x0604), 0) << "INIT runs with CRITIC 0";
  EXPECT_EQ(m->ram(0x0605) & 0x04, 0) << "INIT runs with interrupts enabled";
  // Below the stack reserve, the loader's calls take LOADER_STACK bytes to
  // the INIT routine's first instruction, its deepest point.
  EXPECT_EQ(m->ram(0x0606), 0xFF - label("STACK_RESERVE") - label("LOADER_STACK"))
      << "the stack pointer the INIT routine starts with";
  // The program itself is entered through the start wait.
  EXPECT_EQ(pageOneCalls(*m, loading), (std::vector<uint16_t>{0x2100, 0x2200, label("start_wait")}));
}

TEST(Loader, AfterAnInitCallTheLoaderReturnsWithTheCartridgeRecordedAsPresent) {
  const Bytes init = {0x60};  // RTS
  const Bytes program = withMark({{0x2100, init}, initSegment(0x2100), {0x5000, {1}}});
  auto m = loadByLetter(buildCart({{"Init", program}, {"Other", markProgram(2)}}), 0);
  ASSERT_TRUE(m->runUntilPC(loaderReturn(*m)).reached());
  EXPECT_EQ(m->ram(machine::os::GINTLK), 1) << "GINTLK follows TRIG3 with the cartridge on";
  EXPECT_EQ(m->ram(machine::os::INITAD) & m->ram(machine::os::INITAD + 1), 0xFF);
  EXPECT_EQ(m->ram(machine::os::CRITIC), 1);
  EXPECT_EQ(m->dmactl(), 0);
  EXPECT_EQ(m->cpu().p & 0x04, 0) << "interrupts enabled again";
  EXPECT_EQ(m->selectedBank(), 0);
  EXPECT_TRUE(m->cartridgeOn());
}

TEST(Loader, ProgramEndingInAnInitSegmentStartsAtItsRunAddressOrColdStarts) {
  const Bytes init = {0xA9, 0x5A, 0x8D, 0x06, 0x06, 0x60};  // $5A to $0606
  struct Case {
    const char* name;
    std::vector<Segment> segments;
    bool runs;
    bool dataAfterInit = false;  // $5000 holds 1, 2, 3 at the cold start
  };
  Segment both{machine::os::RUNAD, {0x00, 0x20, 0x00, 0x21}};  // RUNAD $2000, INITAD $2100
  const Case cases[] = {
      {"INIT only", {{0x2100, init}, initSegment(0x2100)}, false},
      {"INIT segment after RUNAD", {{0x2100, init}, runSegment(kMarkCode), initSegment(0x2100)}, true},
      {"RUNAD and INITAD in one segment", {{0x2100, init}, both}, true},
      {"INIT then a data segment, no RUNAD", {{0x2100, init}, initSegment(0x2100), {0x5000, {1, 2, 3}}},
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto segments = c.segments;
    auto mark = parseXex(markProgram(3));
    segments.insert(segments.begin(), mark[0]);  // the mark code, without its RUNAD
    auto m = loadByLetter(buildCart({{"Init last", xex(segments)}, {"Other", markProgram(2)}}), 0);
    m->pokeRam(0x0606, 0);
    const size_t from = m->events().size();
    if (c.runs) {
      ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
      EXPECT_EQ(m->ram(kMarkAddr), 3);
    } else {
      ASSERT_TRUE(m->runUntilPC(machine::kCOLDSV).reached());
      EXPECT_EQ(m->ram(machine::os::RUNAD) & m->ram(machine::os::RUNAD + 1), 0xFF);
      if (c.dataAfterInit) EXPECT_EQ(ramAt(*m, 0x5000, 3), (Bytes{1, 2, 3}));
      ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 200).reached()) << "the menu came back";
    }
    EXPECT_EQ(m->ram(0x0606), 0x5A) << "the INIT routine ran";
    EXPECT_EQ(pageOneCalls(*m, from).size(), c.runs ? 2u : 1u);
  }
}

TEST(Loader, SegmentsFillTheRamUnderTheWindowAndZeroPage) {
  const Bytes low = pattern(256, 0x10), high = pattern(16, 0xC0), after = pattern(8, 0x70);
  const Bytes zp = pattern(16, 0x90);
  const Bytes program = withMark({{0xA000, low}, {0xBFF0, high}, {0x0080, zp}, {0x5000, after}});
  const Bytes car = buildCart({{"Under", program}, {"Other", markProgram(2)}});
  auto m = loadByLetter(car, 0);
  ASSERT_TRUE(m->runUntilPC(kMarkCode).reached());
  EXPECT_EQ(ramAt(*m, 0xA000, low.size()), low);
  EXPECT_EQ(ramAt(*m, 0xBFF0, high.size()), high);
  EXPECT_EQ(ramAt(*m, 0x0080, zp.size()), zp);
  EXPECT_EQ(ramAt(*m, 0x5000, after.size()), after) << "read on from the cartridge after $BFFF";
  EXPECT_EQ(m->cartByte(0, 0x1FF4), 0xA9) << "the cartridge is unchanged";
  EXPECT_EQ(m->ram(0xA100), 0) << "the rest stays cleared";
}

// The OS ROM lies over $FFFC..$FFFF, so its bytes go nowhere; what counts is
// that the segment completes and the next one is read and lands.
TEST(Loader, SegmentEndingAtFFFFCompletesWithoutWrapping) {
  const Bytes top = {0xD1, 0xD2, 0xD3, 0xD4}, after = {0x61, 0x62};
  const Bytes program = withMark({{0xFFFC, top}, {0x5000, after}});
  auto m = loadByLetter(buildCart({{"Top", program}, {"Other", markProgram(2)}}), 0);
  m->pokeRam(0x0000, 0x5E);
  ASSERT_TRUE(m->runUntilPC(kMarkCode).reached());
  EXPECT_EQ(ramAt(*m, 0x5000, 2), after);
  EXPECT_EQ(m->ram(0x0000), 0x5E) << "the destination wrapped to $0000";
}

TEST(Loader, OnlyFourTimesTheIndexModulo256SelectsTheSlot) {
  for (auto [index, entry] : {std::pair<int, int>{0x80, 0}, {0x41, 1}, {0xC2, 2}}) {
    SCOPED_TRACE("index $" + std::to_string(index));
    auto m = boot(buildCart(markEntries(3)));
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    const uint16_t load = label("load_entry");
    // LDA #index; JSR load_entry; loop: JMP loop (at $0685)
    m->loadRam(0x0680, {0xA9, uint8_t(index), 0x20, uint8_t(load & 0xFF), uint8_t(load >> 8),
                        0x4C, 0x85, 0x06});
    machine::Cpu cpu = m->cpu();
    cpu.pc = 0x0680;
    m->setCpu(cpu);
    m->pokeRam(machine::os::CRITIC, 1);
    ASSERT_TRUE(m->runUntilPC(0x0685).reached());
    EXPECT_EQ(m->ram(kMarkCode + 1), entry + 1) << "the mark of the loaded program";
    EXPECT_EQ(m->ram(machine::os::RUNAD) | m->ram(machine::os::RUNAD + 1) << 8, kMarkCode);
    EXPECT_EQ(m->selectedBank(), 0);
  }
}

// Damaged stored programs, made by editing the built image: each ends in a
// cold start, with what was read before the damage written and nothing after.
TEST(Loader, DamagedOrCutShortProgramsEndInAColdStart) {
  const Bytes first = pattern(10, 0xA1), second = pattern(4, 0xB1);
  const Bytes program = withMark({{0x5000, first}, {0x5100, second}});
  const Bytes built = buildCart({{"Damaged", program}});  // one entry: loads at once
  struct Case {
    const char* name;
    int patchAt;     // offset in the stored program to overwrite with $00, or -1
    int cutAt;       // stored length to cut the program to, or -1
    size_t first;   // bytes of the first segment in RAM
    size_t second;  // bytes of the second segment in RAM
  };
  const Case cases[] = {
      {"first byte not $FF", 0, -1, 0, 0},
      {"second byte not $FF", 1, -1, 0, 0},
      {"ends after its first byte", -1, 1, 0, 0},
      {"ends right after the header", -1, 2, 0, 0},
      {"ends after one address byte", -1, 3, 0, 0},
      {"ends after two address bytes", -1, 4, 0, 0},
      {"ends after three address bytes", -1, 5, 0, 0},
      {"ends after all four address bytes", -1, 6, 0, 0},
      {"ends inside the data", -1, 6 + 4, 4, 0},
      {"ends after the first segment, no RUNAD", -1, 6 + 10, 10, 0},
      {"ends inside the second segment's addresses", -1, 6 + 10 + 3, 10, 0},
      {"ends inside the second segment's data", -1, 6 + 10 + 4 + 2, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes car = built;
    const uint32_t start = slotOffset(car, 0);
    if (c.patchAt >= 0) imageByte(car, start + c.patchAt) = 0x00;
    if (c.cutAt >= 0) {
      setSlot(&imageByte(car, 0), 1, start + c.cutAt, true);
    }
    fixChecksum(car);
    auto m = boot(car);
    ASSERT_EQ(runToLoader(*m), 0);
    const size_t loading = m->events().size();
    for (uint16_t a = 0x5000; a < 0x5110; ++a) m->pokeRam(a, 0);
    ASSERT_TRUE(m->runUntilPC(machine::kCOLDSV).reached());
    EXPECT_EQ(m->selectedBank(), 0);
    EXPECT_EQ(m->ram(machine::os::CRITIC), 1);
    EXPECT_EQ(m->dmactl(), 0);
    auto written = [](const Bytes& segment, size_t n) {
      Bytes b(segment.begin(), segment.begin() + n);
      b.resize(segment.size(), 0);
      return b;
    };
    EXPECT_EQ(ramAt(*m, 0x5000, first.size()), written(first, c.first));
    EXPECT_EQ(ramAt(*m, 0x5100, second.size()), written(second, c.second));
    EXPECT_TRUE(pageOneCalls(*m, loading).empty()) << "something was launched";
  }
}
