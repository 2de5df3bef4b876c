// Cartridge ROMs as entries, on the test machine as a user meets them: an
// 8 KB ROM chosen by its letter, on the first page and on the second among
// programs, starts as when that cartridge alone is plugged in at power-on
// (the state it starts in compared with the stand-in OS's cold start with
// it alone), its flags are the OS's to follow, RESET warm-starts the ROM
// again, and switching off and on brings the menu back. A 16 KB ROM the
// same, against the stand-in OS's cold start with that 16 KB cartridge
// alone, its lower half in RAM, plain and packed; RESET after it brings the
// menu back before anything runs the copy of its lower half.
#include <gtest/gtest.h>

#include "menu.h"

using namespace menutest;
using machine::EventKind;
using machine::Machine;

namespace {

// rom_notes.inc: where the test ROMs note what they saw; rom8.s: its code.
constexpr uint16_t kInitCalls = 0x0680, kSeen = 0x0681, kStarted = 0x0690;
constexpr uint8_t kStartMark = 0xA5;
constexpr uint16_t kRomStart = 0xA000, kRomIdle = 0xA005;

Bytes rom(const std::string& name) { return readFile(std::string(TEST_BUILD_DIR) + "/rom8_" + name + ".rom"); }

// The ROM (8 or 16 KB) alone as a standard cartridge, switched on.
std::unique_ptr<Machine> romAlone(const Bytes& romBytes) {
  auto m = std::make_unique<Machine>();
  m->insertStandardCartridge(romBytes);
  m->powerOn();
  return m;
}

// The menu of `car` up, entry `entry` of `entries` chosen on its page, run
// until the ROM gets to `at` (the 8 KB ROM's idle loop unless said).
std::unique_ptr<Machine> chooseRom(const Bytes& car, int entry, int entries, uint16_t at = kRomIdle) {
  auto m = boot(car);
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  chooseOnItsPage(*m, entry, entries);
  EXPECT_EQ(runToLoader(*m, 600), entry);
  const machine::RunResult r = m->runUntilPC(at, 300);
  EXPECT_TRUE(r.reached()) << r.text;
  return m;
}

// The machine's starts and cartridge entries since event `from`, in order.
std::vector<EventKind> startEvents(const Machine& m, size_t from) {
  std::vector<EventKind> starts;
  for (size_t i = from; i < m.events().size(); i++) {
    const EventKind k = m.events()[i].kind;
    if (k == EventKind::ColdStart || k == EventKind::WarmStart || k == EventKind::CartridgeInit ||
        k == EventKind::CartridgeStart)
      starts.push_back(k);
  }
  return starts;
}

TEST(RomEntries, AnEightKilobyteRomStartsByItsLetterOnEveryPageAsWhenPluggedInAlone) {
  const Bytes romBytes = rom("start");
  // The ROM alone: what the OS gives it.
  auto alone = romAlone(romBytes);
  ASSERT_TRUE(alone->runUntilPC(kRomIdle, 60).reached());

  std::vector<ListEntry> list = markEntries(30);
  list[1] = {"The ROM", romBytes};   // page 1, B
  list[27] = {"The ROM", romBytes};  // page 2, B
  const Bytes car = buildCart(list);
  for (const int entry : {1, 27}) {
    SCOPED_TRACE(entry);
    auto m = chooseRom(car, entry, 30);
    EXPECT_TRUE(m->cartridgeOn());
    EXPECT_EQ(m->ram(kStarted), kStartMark);
    EXPECT_EQ(m->ram(kInitCalls), 1) << "the OS called its init once";
    // What the init saw and what the OS left, as with the ROM alone.
    for (uint16_t a = kSeen; a < kSeen + 6; a++) EXPECT_EQ(m->ram(a), alone->ram(a)) << std::hex << a;
    EXPECT_EQ(m->ram(kSeen), 0xA0) << "RAMTOP";
    EXPECT_EQ(m->ram(kSeen + 2), 1) << "TRAMSZ: a cartridge found";
    const uint16_t compared[] = {atari::RAMTOP, atari::RAMSIZ, atari::TRAMSZ, atari::CARTCK, atari::BASICF,
                                 atari::GINTLK, atari::MEMTOP, atari::MEMTOP + 1, atari::DOSINI, atari::DOSINI + 1,
                                 atari::DOSVEC, atari::DOSVEC + 1, atari::BOOTQ, atari::COLDST};
    for (uint16_t a : compared) EXPECT_EQ(m->ram(a), alone->ram(a)) << std::hex << "OS variable at $" << a;
    EXPECT_EQ(m->portB(), alone->portB());
    // All the RAM the program area spans, the ROM start's bytes at $0600
    // and the menu's screen among it, is as the cold start left it.
    for (uint32_t a = 0x0480; a < 0xA000; a++)
      ASSERT_EQ(m->ram(uint16_t(a)), alone->ram(uint16_t(a))) << std::hex << "RAM at $" << a;
  }
}

TEST(RomEntries, ResetWarmStartsTheRomAndPowerBringsTheMenuBack) {
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom("start")}});
  auto m = chooseRom(car, 1, 2);
  m->pokeRam(kStarted, 0);
  const size_t from = m->events().size();
  m->pressReset();
  ASSERT_TRUE(m->runUntilEvent(EventKind::CartridgeStart, 60).reached());
  ASSERT_TRUE(m->runUntilPC(kRomIdle, 60).reached());
  EXPECT_EQ(startEvents(*m, from), (std::vector<EventKind>{EventKind::WarmStart, EventKind::CartridgeInit,
                                                           EventKind::CartridgeStart}));
  EXPECT_EQ(m->ram(kStarted), kStartMark);
  EXPECT_EQ(m->ram(kInitCalls), 2) << "the warm start called its init again";

  m->powerOn();
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached()) << "off and on: the menu";
}

TEST(RomEntries, TheRomsFlagsAreTheOsesToFollow) {
  const struct {
    const char* name;
    uint16_t at;       // where the CPU goes
    int initCalls;     // calls of its init when it gets there
  } cases[] = {
      {"boot", kRomIdle, 1},        // no drive answers: started all the same
      {"diagnostic", 0xA008, 0},    // CARTAD at once, as a diagnostic cartridge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom(c.name)}});
    auto m = boot(car);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    chooseOnItsPage(*m, 1, 2);
    ASSERT_EQ(runToLoader(*m, 600), 1);
    ASSERT_TRUE(m->runUntilPC(c.at, 300).reached());
    EXPECT_EQ(m->ram(kInitCalls), c.initCalls);
  }
  // No start: the init runs, then the OS goes on without the cartridge.
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom("nostart")}});
  auto m = boot(car);
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  chooseOnItsPage(*m, 1, 2);
  ASSERT_EQ(runToLoader(*m, 600), 1);
  EXPECT_EQ(m->runUntilEvent(EventKind::StartedWithoutCartridge, 300).reason,
            machine::StopReason::StartedWithoutCartridge);
  EXPECT_EQ(m->ram(kInitCalls), 1);
  EXPECT_NE(m->ram(kStarted), kStartMark);
}

}  // namespace

// --- 16 KB ROMs ------------------------------------------------------------------------

namespace {

// rom16.s: its init in the lower half, its start in the upper.
constexpr uint16_t kLowerSeen = 0x0691;
constexpr uint8_t kStartEarly = 0x5A, kLowerMark = 0xC3;
constexpr uint16_t kRom16Init = 0x8000, kRom16Idle = 0xA011;

Bytes rom16(const std::string& name) {
  return readFile(std::string(TEST_BUILD_DIR) + "/rom16_" + name + ".rom");
}

// The stored bank's checksum, which the start gives CARTCK: the ROM's upper
// half with its init address the menu's reset hook.
uint8_t storedChecksum(const Bytes& romBytes) {
  Bytes upper(cartridge::bankSize);
  cartridge::writeStoredUpperHalf(upper.data(), romBytes.data());
  return cartridge::cartridgeChecksum(upper.data() + cartridge::bankSize - 16);
}

}  // namespace

TEST(RomEntries, ASixteenKilobyteRomStartsByItsLetterOnEveryPageAsWhenPluggedInAlone) {
  const Bytes romBytes = rom16("start");
  auto alone = romAlone(romBytes);
  ASSERT_TRUE(alone->runUntilPC(kRom16Idle, 60).reached());
  ASSERT_EQ(alone->ram(kSeen), 0x80) << "the stand-in OS's cold start with the ROM alone: RAMTOP $80";
  ASSERT_EQ(alone->ram(kStarted), kStartMark);

  for (const bool packed : {false, true}) {
    std::vector<ListEntry> list = markEntries(30);
    list[1] = {"The ROM", romBytes};   // page 1, B
    list[27] = {"The ROM", romBytes};  // page 2, B
    const Bytes car = buildCart(list, {"--pack", packed ? "all" : "none"});
    for (const int entry : {1, 27}) {
      SCOPED_TRACE(std::to_string(entry) + (packed ? " packed" : " plain"));
      auto m = chooseRom(car, entry, 30, kRom16Idle);
      EXPECT_TRUE(m->cartridgeOn());
      EXPECT_EQ(m->ram(kStarted), kStartMark) << "started after its init";
      EXPECT_EQ(m->ram(kLowerSeen), kLowerMark);
      EXPECT_EQ(m->ram(kInitCalls), 1) << "its init called once";
      // What the init saw, as with the ROM alone, but CARTCK: the stored
      // bank's, whose init address is the reset hook.
      for (uint16_t a = kSeen; a < kSeen + 6; a++)
        if (a != kSeen + 3) EXPECT_EQ(m->ram(a), alone->ram(a)) << std::hex << a;
      EXPECT_EQ(m->ram(kSeen + 3), storedChecksum(romBytes));
      const uint16_t compared[] = {
          atari::RAMTOP,     atari::RAMSIZ,     atari::TRAMSZ, atari::BASICF,     atari::GINTLK,
          atari::MEMTOP,     atari::MEMTOP + 1, atari::DOSINI, atari::DOSINI + 1, atari::CASINI,
          atari::CASINI + 1, atari::BOOTQ,      atari::COLDST, atari::WARMST,     atari::SAVMSC,
          atari::SAVMSC + 1, atari::SDLSTL,     atari::SDLSTH, atari::ROWCRS,     atari::COLCRS,
          atari::LMARGN,     atari::RMARGN,     atari::CH,     atari::POKMSK,     atari::SDMCTL,
          atari::CHBAS,      atari::COLOR1,     atari::COLOR2, atari::COLOR4};
      for (uint16_t a : compared) EXPECT_EQ(m->ram(a), alone->ram(a)) << std::hex << "OS variable at $" << a;
      EXPECT_EQ(ramWord(*m, atari::DOSVEC), cartridge::resetHook) << "DOS leads to the menu";
      EXPECT_EQ(m->portB(), alone->portB());
      // The RAM below the lower half, the screen editor's screen at its top
      // and the menu's traces among it, as the cold start left it; the
      // lower half in place.
      for (uint32_t a = 0x0080; a < 0x0100; a++)
        ASSERT_EQ(m->ram(uint16_t(a)), alone->ram(uint16_t(a))) << std::hex << "RAM at $" << a;
      for (uint32_t a = 0x0480; a < 0x8000; a++)
        if (a != kSeen + 3u)
          ASSERT_EQ(m->ram(uint16_t(a)), alone->ram(uint16_t(a))) << std::hex << "RAM at $" << a;
      EXPECT_EQ(ramAt(*m, 0x8000, 0x2000), Bytes(romBytes.begin(), romBytes.begin() + 0x2000));
    }
  }
}

TEST(RomEntries, ResetAfterASixteenKilobyteRomBringsTheMenuBackWithoutRunningTheDamagedCopy) {
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom16("start")}, {"Other", markProgram(3)}});
  // RESET as the OS takes it: a warm start, which calls the stored init, the
  // reset hook; and where the OS took the cartridge for another (its
  // checksum not CARTCK), a cold start, which the stored flags' diagnostic
  // bit sends to the hook before it clears anything.
  const struct {
    const char* what;
    bool otherChecksum;
    std::vector<EventKind> starts;
  } cases[] = {
      {"warm start", false,
       {EventKind::WarmStart, EventKind::CartridgeInit, EventKind::ColdStart, EventKind::CartridgeInit}},
      {"cold start", true,
       {EventKind::ColdStart, EventKind::CartridgeStart, EventKind::ColdStart, EventKind::CartridgeInit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = chooseRom(car, 1, 3, kRom16Idle);
    if (c.otherChecksum) m->pokeRam(atari::CARTCK, uint8_t(m->ram(atari::CARTCK) + 1));
    // Nothing may run the lower half's copy from the reset on: the warm
    // start's screen lies over its top.
    for (uint32_t a = 0x8000; a < 0xA000; a++) m->setBreakpoint(uint16_t(a));
    m->setBreakpoint(label("menu_loop"));
    const size_t from = m->events().size();
    m->pressReset();
    ASSERT_TRUE(m->runUntilEvent(EventKind::Breakpoint, 120).reached());
    EXPECT_EQ(m->cpu().pc, label("menu_loop")) << "RESET: the menu, before anything ran the lower half's copy";
    m->clearBreakpoints();
    std::vector<EventKind> starts = startEvents(*m, from);
    starts.resize(std::min<size_t>(starts.size(), 4));
    EXPECT_EQ(starts, c.starts) << "the OS enters the reset hook, which cold-starts the menu";
    EXPECT_EQ(m->ram(kInitCalls), 0) << "the ROM's own init not called again";
    // And the menu starts the entries again, the ROM among them.
    chooseOnItsPage(*m, 1, 3);
    ASSERT_EQ(runToLoader(*m, 600), 1);
    EXPECT_TRUE(m->runUntilPC(kRom16Idle, 300).reached());
  }
  auto m = chooseRom(car, 1, 3, kRom16Idle);
  m->powerOn();
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached()) << "off and on: the menu";
}

TEST(RomEntries, ASixteenKilobyteRomsFlagsAreTreatedAsTheOsTreatsThem) {
  const struct {
    const char* name;
    uint16_t at;    // where the CPU goes
    int initCalls;  // calls of its init when it gets there
  } cases[] = {
      {"boot", kRom16Idle, 1},        // no drive answers: started all the same
      {"diagnostic", kRom16Init, 0},  // its init at once, as a diagnostic cartridge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto alone = romAlone(rom16(c.name));
    ASSERT_TRUE(alone->runUntilPC(c.at, 60).reached());
    auto m = chooseRom(buildCart({{"Program", markProgram(1)}, {"The ROM", rom16(c.name)}}), 1, 2, c.at);
    EXPECT_EQ(m->ram(kInitCalls), c.initCalls);
    EXPECT_EQ(m->cpu().s, alone->cpu().s) << "entered with the stack the OS leaves";
    EXPECT_TRUE(m->cartridgeOn());
  }
  // No start: the init runs, and then, where the ROM alone would leave the
  // machine to the OS without a cartridge, the menu comes back.
  auto m = chooseRom(buildCart({{"Program", markProgram(1)}, {"The ROM", rom16("nostart")}}), 1, 2,
                     label("menu_loop"));
  EXPECT_EQ(m->ram(kInitCalls), 0) << "the cold start that brings the menu back clears it";
  EXPECT_NE(m->ram(kStarted), kStartMark);
}

// 8 KB and 16 KB ROMs among programs, one started after the other on one
// machine: each as a cartridge, RESET after the 16 KB one bringing the
// menu back for the next, a power cycle after the 8 KB one.
TEST(RomEntries, EightAndSixteenKilobyteRomsAndProgramsOnOneCartridge) {
  const Bytes car = buildCart({{"Program", markProgram(1)},
                               {"Sixteen", rom16("start")},
                               {"Eight", rom("start")},
                               {"Another", markProgram(4)},
                               {"Sixteen too", rom16("boot")}});
  auto m = chooseRom(car, 1, 5, kRom16Idle);
  EXPECT_EQ(m->ram(kInitCalls), 1);
  m->pressReset();
  ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 120).reached()) << "RESET after the 16 KB ROM: the menu";
  chooseOnItsPage(*m, 2, 5);
  ASSERT_EQ(runToLoader(*m, 600), 2);
  ASSERT_TRUE(m->runUntilPC(kRomIdle, 300).reached()) << "the 8 KB ROM";
  EXPECT_EQ(m->ram(kSeen), 0xA0) << "RAMTOP with the 8 KB ROM";
  m->powerOn();
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  chooseOnItsPage(*m, 4, 5);
  ASSERT_EQ(runToLoader(*m, 600), 4);
  ASSERT_TRUE(m->runUntilPC(kRom16Idle, 300).reached()) << "the second 16 KB ROM";
  EXPECT_EQ(m->ram(kSeen), 0x80) << "RAMTOP with the 16 KB ROM";
  EXPECT_EQ(m->ram(kLowerSeen), kLowerMark);
  m->pressReset();
  ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 120).reached());
  chooseOnItsPage(*m, 3, 5);
  ASSERT_EQ(runToLoader(*m, 600), 3);
  EXPECT_TRUE(runToProgramStart(*m).reached()) << "a program after them";
}
