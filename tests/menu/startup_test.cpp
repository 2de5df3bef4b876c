// Start-up and hand-over: power-on from any bank, the SELECT escape, the
// machine state the start-up leaves, the menu size, and the way back to the
// menu after a program ends or RESET is pressed.
#include <gtest/gtest.h>

#include "menu.h"

using namespace menutest;
using machine::Config;
using machine::EventKind;
using machine::StopReason;

namespace {

const Bytes& threeEntryCart() {
  static const Bytes car = buildCart(markEntries(3));
  return car;
}

bool logged(const machine::Machine& m, EventKind kind) {
  for (const auto& e : m.events())
    if (e.kind == kind) return true;
  return false;
}

}  // namespace

TEST(StartUp, PowerOnFromAnyTailedBankStartsTheMenuInBankZero) {
  for (int bank : {127, 0, 5, 64}) {
    SCOPED_TRACE("power-on bank " + std::to_string(bank));
    Config c;
    c.powerOnBank = uint8_t(bank);
    auto m = boot(threeEntryCart(), c);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    EXPECT_EQ(m->selectedBank(), 0);
    EXPECT_TRUE(m->cartridgeOn());
    EXPECT_EQ(m->peek(label("MENU_SIZE")), 3);
  }
}

TEST(StartUp, SelectHeldStartsTheMachineWithoutTheCartridge) {
  struct Case {
    const char* name;
    bool start, select, option;
    bool escapes;
  };
  const Case cases[] = {
      {"SELECT", false, true, false, true},
      {"SELECT+START", true, true, false, true},
      {"SELECT+OPTION", false, true, true, true},
      {"all three", true, true, true, true},
      {"OPTION", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = boot(threeEntryCart());
    m->setConsole(c.start, c.select, c.option);
    auto r = m->runUntilPC(label("menu_loop"), 60);
    if (c.escapes) {
      EXPECT_EQ(r.reason, StopReason::StartedWithoutCartridge) << r.text;
      EXPECT_FALSE(m->cartridgeOn());
    } else {
      EXPECT_TRUE(r.reached()) << r.text;
    }
  }
}

TEST(StartUp, LeavesClearedRamTheResetHookAndTheStackAtE0) {
  auto m = boot(threeEntryCart());
  ASSERT_TRUE(m->runUntilPC(label("start")).reached());
  // The power-on pattern must not already be zero where the start-up clears.
  int nonZero = 0;
  for (uint32_t a = 0xA000; a <= 0xBFFF; ++a) nonZero += m->ram(uint16_t(a)) != 0;
  ASSERT_GT(nonZero, 0);
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());

  for (uint32_t a = 0xA000; a <= 0xBFFF; ++a)
    ASSERT_EQ(m->ram(uint16_t(a)), 0) << std::hex << "RAM under the window at $" << a;
  for (uint16_t a = 0x0400; a <= 0x042D; ++a)
    ASSERT_EQ(m->ram(a), 0) << std::hex << "clear stub area at $" << a;
  for (uint16_t i = 0; i < 6; ++i)
    EXPECT_EQ(m->ram(0x0100 + i), m->cartByte(0, 0x1FED + i)) << "reset hook byte " << i;
  EXPECT_EQ(m->ram(0x0100), 0x8D);  // STA $D500: bank 0 on, also from RAM
  EXPECT_EQ(m->cpu().s, 0xE0);
  EXPECT_EQ(m->ram(0x00), 0);  // cursor and input latch
  EXPECT_EQ(m->ram(0x01), 0);

  EXPECT_EQ(m->ram(atari::SDMCTL), 0x22);  // display list DMA, the normal playfield
  // The menu's screen in RAM: its display list and its copy of the font.
  EXPECT_EQ(m->ram(atari::SDLSTL) | m->ram(atari::SDLSTH) << 8, label("SCREEN_DL"));
  EXPECT_EQ(m->ram(atari::CHBAS), label("SCREEN_FONT") >> 8);
  EXPECT_EQ(m->chbase(), label("SCREEN_FONT") >> 8);
  EXPECT_EQ(m->ram(atari::COLOR4), 0x00);
  EXPECT_EQ(m->ram(atari::COLOR0), 0x06);
  EXPECT_EQ(m->ram(0x02C5), 0x0C);
  EXPECT_EQ(m->ram(0x02C6), 0x02);
  EXPECT_TRUE(m->portB() & 0x02) << "BASIC off";
  EXPECT_EQ(m->ram(atari::BASICF), 1);
  EXPECT_EQ(m->ram(atari::MEMTOP) | m->ram(atari::MEMTOP + 1) << 8, 0xBC1F);
  EXPECT_EQ(m->ram(atari::RAMTOP), 0xC0);
  for (uint16_t vec : {atari::DOSVEC, atari::DOSINI, atari::CASINI})
    EXPECT_EQ(m->ram(vec) | m->ram(vec + 1) << 8, 0x0100) << "vector $" << std::hex << vec;
  EXPECT_EQ(m->ram(atari::BOOTQ), 3);
  EXPECT_EQ(m->ram(atari::COLDST), 0);
  EXPECT_EQ(m->ram(atari::CRITIC), 0);
  EXPECT_EQ(m->ram(atari::GINTLK), 1) << "GINTLK follows TRIG3 with the cartridge on";
  for (uint16_t a = 0x01ED; a <= 0x01FF; ++a) EXPECT_EQ(m->ram(a), 0xEA) << "stack reserve";
}

TEST(StartUp, HandOverPutsBackTheDisplayStateTheOsHadSetUp) {
  const uint16_t saved[] = {0x00, 0x01, atari::SDMCTL, atari::SDLSTL, atari::SDLSTH, atari::COLOR4,
                            atari::COLOR0, 0x02C5, 0x02C6, atari::CHBAS};
  auto m = boot(threeEntryCart());
  ASSERT_TRUE(m->runUntilPC(label("start")).reached());
  uint8_t value = 0x31;
  for (uint16_t a : saved) m->pokeRam(a, value += 7);  // distinct values to come back
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  // Pushed in this order right below the stack reserve.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m->ram(0x01EA - i), uint8_t(0x31 + 7 * (i + 1)));

  m->holdKey(0x15);  // B
  ASSERT_TRUE(m->runUntilPC(label("handover")).reached());
  releaseInputs(*m);
  // Back before the screen editor is opened again, which sets the display
  // shadows its own way.
  ASSERT_TRUE(m->runUntilPC(label("open_screen")).reached());
  value = 0x31;
  for (uint16_t a : saved) EXPECT_EQ(m->ram(a), value += 7) << "location $" << std::hex << a;
  EXPECT_EQ(m->ram(atari::CRITIC), 1);
  EXPECT_EQ(m->dmactl(), 0);
  ASSERT_TRUE(m->runUntilPC(label("load_entry")).reached());
  EXPECT_EQ(m->cpu().a, 1);
  EXPECT_EQ(m->ram(0x00), 0x31 + 7) << "zero page is the OS's again";
  EXPECT_EQ(m->ram(0x01), 0x31 + 14);
  EXPECT_EQ(m->cpu().s, 0xEA - 2) << "only the loader's return address below the reserve";
}

TEST(StartUp, OneEntryIsStartedWithoutShowingTheMenu) {
  auto m = boot(buildCart(markEntries(1)));
  auto r = m->runUntilPC(label("raster_kernel"), 30);
  EXPECT_EQ(r.reason, StopReason::FrameLimit) << "the menu screen ran";
  EXPECT_EQ(m->ram(kMarkAddr), 1);
  EXPECT_EQ(m->cpu().pc, kMarkCode + 5);
}

// The menu offers every placed program: a line without one takes no entry.
TEST(StartUp, MenuSizeIsThePlacedPrograms) {
  struct Case {
    const char* name;
    int entries;
    int emptyAt;  // -1: none
    int size;     // on the first page
    int total;
  };
  const Case cases[] = {
      {"26 entries", 26, -1, 26, 26},
      {"2 entries", 2, -1, 2, 2},
      {"empty third of five", 5, 2, 4, 4},
      {"empty last of four", 4, 3, 3, 3},
      {"empty first of 27", 27, 0, 26, 26},
      {"40 entries", 40, -1, 26, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = markEntries(c.entries);
    if (c.emptyAt >= 0) entries[c.emptyAt] = {"Gone", {}, true};
    auto m = boot(buildCart(entries));
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    EXPECT_EQ(m->peek(label("MENU_SIZE")), c.size);
    EXPECT_EQ(m->ram(label("PAGES")), (c.total + 25) / 26);
  }
}

TEST(StartUp, CartridgeWithoutAnyProgramStartsTheMachineWithoutIt) {
  auto m = boot(buildCart({{"Nothing", {}, true}}));
  auto r = m->runFrames(60);
  EXPECT_EQ(r.reason, StopReason::StartedWithoutCartridge) << r.text;
  EXPECT_FALSE(logged(*m, EventKind::PageOneJsr)) << "nothing was launched";
}

// Every way out of a program that is not a program's own business leads to
// a cold start and the menu again.
TEST(StartUp, TheMenuComesBack) {
  // Returns from its RUNAD routine at once.
  const Bytes returns = xex({{0x2000, {0x60}}, runSegment(0x2000)});
  struct Case {
    const char* name;
    Bytes program;
    bool resetAfterStart;
  };
  const Case cases[] = {
      {"program returns", returns, false},
      {"RESET while a program runs", markProgram(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = boot(buildCart({{"First", c.program}, {"Second", markProgram(2)}}));
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    m->holdKey(machine::letterKeyCode('A'));
    ASSERT_TRUE(m->runUntilPC(0x2000).reached());
    m->releaseKey();
    if (c.resetAfterStart) {
      ASSERT_TRUE(m->runFrames(3).reached());
      EXPECT_FALSE(m->cartridgeOn()) << "the program runs with the cartridge off";
      m->pressReset();
    }
    size_t before = m->events().size();
    ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached());
    EXPECT_TRUE(happenedSince(*m, before, EventKind::ColdStart));
    EXPECT_EQ(m->selectedBank(), 0);
  }
}

TEST(StartUp, ResetDuringTheMenuBringsTheMenuBack) {
  auto m = boot(threeEntryCart());
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  m->setConsole(false, true, false);  // SELECT: a step, so the cursor is 1
  ASSERT_TRUE(m->runFrames(2).reached());
  ASSERT_EQ(m->ram(0x00), 1);
  m->setConsole(false, false, false);
  m->pressReset();
  size_t before = m->events().size();
  ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached());
  EXPECT_TRUE(happenedSince(*m, before, EventKind::ColdStart));
  EXPECT_EQ(m->ram(0x00), 0) << "a fresh menu";
}
