// The program loader: segments across bank boundaries, RAM under the window,
// INIT calls as their segments arrive, the entry index, and the cold start
// that every damaged or cut-short stored program ends in.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <numeric>
#include <ostream>
#include <stdexcept>

#include "menu.h"

using namespace menutest;
using machine::EventKind;

namespace {

Bytes pattern(size_t n, uint8_t first) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

// A stored program of exactly `length` bytes (at least 25): the mark program
// with a padding segment at $4000 in front.
Bytes sizedProgram(uint32_t length, uint8_t mark) {
  if (length < 25) throw std::invalid_argument("a sized program has at least 25 bytes");
  return withMark({{0x4000, Bytes(length - 24, 0x00)}}, mark);
}

// A cart whose entry 1 is `program`, starting `offset` bytes before the end
// of bank 1; entry 0 pads up to it.
Bytes cartWithSecondAt(uint32_t offset, const Bytes& program) {
  return buildCart({{"Padding", sizedProgram(cartridge::bankSize - offset, 1)}, {"Under test", program}});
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

// A byte of a segment as the loader stores it: where, what, and by which of
// its store instructions.
struct DataWrite {
  uint16_t addr;
  uint8_t value;
  uint16_t pc;
  size_t event;  // the number of events logged before it
  bool operator==(const DataWrite& o) const { return addr == o.addr && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const DataWrite& w) {
  char s[24];
  std::snprintf(s, sizeof s, "$%02X at $%04X", w.value, w.addr);
  return os << s;
}

// From now on, every byte the loader stores for a segment, in order: the
// stores of the read stub and of the run stubs, less an interrupt's pushes
// (logged with the instruction before it, at the stack pointer's byte).
std::shared_ptr<std::vector<DataWrite>> recordDataWrites(machine::Machine& m) {
  auto writes = std::make_shared<std::vector<DataWrite>>();
  const uint16_t stores[] = {label("byte_store"), label("window_store"), label("plain_store")};
  m.onWrite([&m, writes, stores](uint16_t addr, uint8_t value, uint16_t pc) {
    if (addr == (0x0100 | m.cpu().s)) return;
    for (uint16_t store : stores)
      if (pc == store) writes->push_back({addr, value, pc, m.events().size()});
  });
  return writes;
}

// The bytes of the program's segments, in the order a loader stores them.
std::vector<DataWrite> segmentBytes(const Bytes& program) {
  std::vector<DataWrite> bytes;
  for (const Segment& s : parseXex(program))
    for (size_t i = 0; i < s.data.size(); ++i) bytes.push_back({uint16_t(s.start + i), s.data[i], 0, 0});
  return bytes;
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
  ASSERT_EQ(carSlotOffset(car, 1), 2 * cartridge::bankSize);  // entry 0 ends at bank 2, $A000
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
  EXPECT_EQ(m->ram(atari::GINTLK), 1) << "GINTLK follows TRIG3 with the cartridge on";
  EXPECT_EQ(m->ram(atari::INITAD) & m->ram(atari::INITAD + 1), 0xFF);
  EXPECT_EQ(m->ram(atari::CRITIC), 1);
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
  Segment both{atari::RUNAD, {0x00, 0x20, 0x00, 0x21}};  // RUNAD $2000, INITAD $2100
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
      EXPECT_EQ(m->ram(0x0606), 0x5A) << "the INIT routine ran";
    } else {
      ASSERT_TRUE(m->runUntilPC(atari::COLDSV).reached());
      EXPECT_EQ(m->ram(atari::RUNAD) & m->ram(atari::RUNAD + 1), 0xFF);
      if (c.dataAfterInit) EXPECT_EQ(ramAt(*m, 0x5000, 3), (Bytes{1, 2, 3}));
      // Before the cold start clears the RAM.
      EXPECT_EQ(m->ram(0x0606), 0x5A) << "the INIT routine ran";
      ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 200).reached()) << "the menu came back";
    }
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

// The whole index selects the entry's position, on every page.
TEST(Loader, TheIndexSelectsTheEntrysPosition) {
  static const Bytes car = buildCart(markEntries(255));
  for (int index : {0, 1, 25, 26, 63, 64, 65, 128, 200, 254}) {
    const int entry = index;
    SCOPED_TRACE("index " + std::to_string(index));
    auto m = boot(car);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    const uint16_t load = label("load_entry");
    // LDA #index; JSR load_entry; loop: JMP loop (at $0685)
    m->loadRam(0x0680, {0xA9, uint8_t(index), 0x20, uint8_t(load & 0xFF), uint8_t(load >> 8),
                        0x4C, 0x85, 0x06});
    machine::Cpu cpu = m->cpu();
    cpu.pc = 0x0680;
    m->setCpu(cpu);
    m->pokeRam(atari::CRITIC, 1);
    ASSERT_TRUE(m->runUntilPC(0x0685).reached());
    EXPECT_EQ(m->ram(kMarkCode + 1), entry + 1) << "the mark of the loaded program";
    EXPECT_EQ(m->ram(atari::RUNAD) | m->ram(atari::RUNAD + 1) << 8, kMarkCode);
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
    const uint32_t start = carSlotOffset(car, 0);
    if (c.patchAt >= 0) imageByte(car, start + c.patchAt) = 0x00;
    if (c.cutAt >= 0) {
      setSlot(&imageByte(car, 0), 1, start + c.cutAt, true);
    }
    fixChecksum(car);
    auto m = boot(car);
    ASSERT_EQ(runToLoader(*m), 0);
    const size_t loading = m->events().size();
    for (uint16_t a = 0x5000; a < 0x5110; ++a) m->pokeRam(a, 0);
    ASSERT_TRUE(m->runUntilPC(atari::COLDSV).reached());
    EXPECT_EQ(m->selectedBank(), 0);
    EXPECT_EQ(m->ram(atari::CRITIC), 1);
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

// Runs end at the first of a source page's end, a bank's end, the entry's
// end position, the segment's end and the end of a memory region; each
// segment's bytes must arrive once each, in order, wherever its runs end.
// The segment's first data byte lies `inBank1` bytes before the end of
// bank 1, at $C000 - inBank1 in the window.
TEST(Loader, SegmentsLoadEveryByteOnceInOrderWhereverTheirRunsEnd) {
  const struct {
    const char* name;
    uint16_t start;
    uint32_t length, inBank1;
  } cases[] = {
      {"a run ends with its source page only", 0x3010, 0x40, 0x120},
      {"the data cross a destination page only", 0x30F8, 0x10, 0x80},
      {"a run ends with its bank only", 0x3010, 0x40, 0x20},
      {"a run ends with its segment only", 0x3010, 0x20, 0x100},
      {"source page and destination page end together", 0x3080, 0x100, 0x180},
      {"source page and segment end together", 0x3010, 0x80, 0x180},
      {"destination page and segment end together", 0x30F0, 0x10, 0x80},
      {"bank and segment end together", 0x3010, 0x30, 0x30},
      {"bank, destination page and segment end together", 0x30C0, 0x40, 0x40},
      {"source and destination pages in step across a bank", 0x3000, 0x200, 0x100},
      {"one byte, the bank's last", 0x3000, 1, 1},
      {"one byte, a page's first", 0x3000, 1, 0x100},
      {"one byte in the middle of a page", 0x3055, 1, 0x1234},
      {"256 bytes, a whole page, the bank's last", 0x3000, 0x100, 0x100},
      {"256 bytes across a source page", 0x3080, 0x100, 0x1F40},
      {"257 bytes, the last in the next bank", 0x3000, 0x101, 0x100},
      {"257 bytes across two source pages", 0x3080, 0x101, 0x1F40},
      {"straddling $9FFF/$A000, into the window", 0x9F80, 0x100, 0x1040},
      {"straddling $9FFF/$A000, pages in step", 0x9F00, 0x200, 0x100},
      {"straddling $BFFF/$C000, out of the window", 0xBF80, 0x100, 0x1040},
      {"the whole window and beyond it on both sides", 0x9FF0, 0x2020, 0x1F00},
      {"straddling $CFFF/$D000, into the hardware", 0xCFF8, 0x10, 0x1040},
      {"straddling $D7FF/$D800, out of the hardware", 0xD7F8, 0x10, 0x1040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes program = withMark({{c.start, pattern(c.length, uint8_t(c.start))}});
    auto m = loadByLetter(cartWithSecondAt(c.inBank1 + 6, program), 1);
    const auto writes = recordDataWrites(*m);
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
    EXPECT_EQ(m->ram(kMarkAddr), 7);
    EXPECT_EQ(*writes, segmentBytes(program));
    for (const DataWrite& w : *writes)
      if (w.addr >= 0xD000 && w.addr <= 0xD7FF)
        EXPECT_EQ(w.pc, label("byte_store")) << "a byte into the hardware, at " << w;
  }
}

// A stored program cut short inside a segment's data: the run that meets
// the end position stops there, the bytes before it are written, and the
// machine cold-starts.
TEST(Loader, DataCutShortEndsTheRunAtTheEndPosition) {
  const Bytes data = pattern(9000, 0x21);
  const Bytes built = buildCart({{"Cut", withMark({{0x3000, data}})}});  // its data start at $A006
  const struct {
    const char* name;
    uint32_t stored;  // the stored length the program is cut to
  } cases[] = {
      {"after its first byte", 6 + 1},
      {"inside the first source page", 6 + 0x50},
      {"at the end of the first source page", 0x100},
      {"one byte into the second source page", 0x101},
      {"at the end of the bank", cartridge::bankSize},
      {"one byte into the next bank", cartridge::bankSize + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes car = built;
    setSlot(&imageByte(car, 0), 1, carSlotOffset(car, 0) + c.stored, true);
    fixChecksum(car);
    auto m = boot(car);
    ASSERT_EQ(runToLoader(*m), 0);
    const size_t loading = m->events().size();
    const auto writes = recordDataWrites(*m);
    ASSERT_TRUE(m->runUntilPC(atari::COLDSV).reached());
    std::vector<DataWrite> expected;
    for (uint32_t i = 0; i < c.stored - 6; ++i) expected.push_back({uint16_t(0x3000 + i), data[i], 0, 0});
    EXPECT_EQ(*writes, expected);
    EXPECT_TRUE(pageOneCalls(*m, loading).empty()) << "something was launched";
    EXPECT_EQ(m->selectedBank(), 0);
  }
}

// Programs that store into the hardware while they load, as some do from
// disk: NMIEN and PORTB to switch the OS ROM off and load into the RAM
// under it, and the cartridge's own control bytes. Each byte into
// $D000..$D7FF is written alone, and the data bank is selected again before
// the next byte is read, so the load goes on as from disk.
TEST(Loader, SegmentsIntoTheHardwareAreWrittenAByteAtATimeAndTheLoadGoesOn) {
  const Bytes underRom = pattern(300, 0x5C);
  const Bytes program = withMark({{0xD40E, {0x00}},          // NMIEN: no vertical blank
                                  {0xD301, {0xFE}},          // PORTB: the OS ROM off
                                  {0xE000, underRom},        // into the RAM under it
                                  {0xD57F, {0x11, 0x22}},    // select bank $7F, then the cartridge off
                                  {0x3000, pattern(20, 1)},  // read from the data bank all the same
                                  {0xD500, {0x33}},          // select bank 0
                                  {0x3100, pattern(20, 2)},
                                  {0xD301, {0xFF}},          // PORTB as it was
                                  {0xD40E, {0x40}}});        // NMIEN as it was
  auto m = loadByLetter(cartWithSecondAt(0x200, program), 1);
  ASSERT_EQ(m->portB(), 0xFF);
  const auto writes = recordDataWrites(*m);
  ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
  EXPECT_EQ(m->ram(kMarkAddr), 7);
  EXPECT_EQ(*writes, segmentBytes(program));
  EXPECT_EQ(ramAt(*m, 0xE000, underRom.size()), underRom) << "the RAM under the OS ROM";
  EXPECT_EQ(ramAt(*m, 0x3000, 20), pattern(20, 1));
  EXPECT_EQ(ramAt(*m, 0x3100, 20), pattern(20, 2));
  EXPECT_EQ(m->portB(), 0xFF);
  EXPECT_EQ(m->nmien() & 0x40, 0x40);

  // Between a byte written into the cartridge's control area and the next
  // byte written, the read stub selects a data bank again for the read.
  const auto& ev = m->events();
  int controlWrites = 0;
  for (size_t k = 0; k + 1 < writes->size(); ++k) {
    const DataWrite& w = (*writes)[k];
    if ((w.addr & 0xFF00) != 0xD500) continue;
    ++controlWrites;
    bool reselected = false;
    for (size_t i = w.event; i < (*writes)[k + 1].event; ++i)
      reselected |= ev[i].kind == EventKind::BankSelect && ev[i].value >= 1 && ev[i].pc == label("read_byte");
    EXPECT_TRUE(reselected) << "after " << w;
  }
  EXPECT_EQ(controlWrites, 3);
}

// An INIT routine may use 150 bytes of stack, below its start at $01DF:
// they run over the run stubs at the foot of the loader's area, which the
// loader copies again before it reads on.
TEST(Loader, InitRoutinesMayUse150BytesOfStack) {
  // LDX #150 / LDA #0 / PHA / DEX / BNE -3 / LDX #150 / PLA / DEX / BNE -3 / RTS
  const Bytes deep = {0xA2, 150, 0xA9, 0x00, 0x48, 0xCA, 0xD0, 0xFC, 0xA2, 150, 0x68, 0xCA, 0xD0, 0xFC, 0x60};
  const Bytes window = pattern(0x2000, 0x31), plain = pattern(0x1234, 0x77);
  const Bytes program = withMark({{0x2100, deep},
                                  initSegment(0x2100),
                                  {0x9F00, pattern(0x100, 0x44)},
                                  {0xA000, window},
                                  initSegment(0x2100),
                                  {0x4000, plain}});
  auto m = loadByLetter(cartWithSecondAt(0x180, program), 1);
  uint16_t deepest = 0x01FF;
  m->onWrite([&deepest](uint16_t addr, uint8_t value, uint16_t pc) {
    // The PHA's pushes, not an interrupt's (which never pushes 0).
    if (pc == 0x2104 && value == 0 && addr < deepest) deepest = addr;
  });
  ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
  EXPECT_EQ(m->ram(kMarkAddr), 7);
  EXPECT_EQ(deepest, 0x01DF - 149) << "the INIT routine's 150 bytes of stack";
  EXPECT_EQ(ramAt(*m, 0x9F00, 0x100), pattern(0x100, 0x44));
  EXPECT_EQ(ramAt(*m, 0xA000, window.size()), window);
  EXPECT_EQ(ramAt(*m, 0x4000, plain.size()), plain);
}

// While the loader copies a program's bytes, its calls take RUN_STACK bytes
// below the stack reserve at most, so that what interrupts push stays above
// the run stubs (the test machine's vertical blank pushes 6 bytes: the
// NMI's 3, and A, X and Y).
TEST(Loader, WhileCopyingTheLoadersStackStaysWithinItsRunStack) {
  const Bytes program = withMark({{0x3000, pattern(0x3000, 0x10)}, {0xA000, pattern(0x900, 0x20)},
                                  {0xD000, {1, 2}}, {0x0140, pattern(0x40, 0x30)}});
  auto m = loadByLetter(cartWithSecondAt(0x300, program), 1);
  const auto stack = watchStack(*m);
  ASSERT_TRUE(m->runUntilPC(loaderReturn(*m)).reached());
  EXPECT_GT(stack->pushes, 100);
  EXPECT_GE(stack->deepest, 0x0100 + 0xFF - label("STACK_RESERVE") - label("RUN_STACK") - 6 + 1);
  EXPECT_EQ(ramAt(*m, 0x3000, 0x3000), pattern(0x3000, 0x10));
}
