// 8 KB cartridges as cc65 builds them with its own atari-cart.cfg, chosen
// from the menu: the C runtime's start-up and main run from the ROM's bank
// and write on the screen the OS opened, with the start flag alone and with
// the disk-boot flag beside it; with the configuration's default flags
// ($01) the OS calls the init only and goes on without the cartridge, as
// with that cartridge alone. Built as a 16 KB cartridge, its lower half
// loaded into RAM, it runs from the menu as it does plugged in alone.
#include <gtest/gtest.h>

#include "menu.h"

using namespace menutest;
using machine::EventKind;
using machine::Machine;

namespace {

// cc65cart.c: where main notes that it ran and what it found.
constexpr uint16_t kResult = 0x0680;
constexpr uint8_t kMainRan = 0xC6;

Bytes cc65Cart(const std::string& flags) {
  return readFile(std::string(TEST_BUILD_DIR) + "/cc65cart_" + flags + ".rom");
}

// Text row `row` of the screen the OS opened (SAVMSC), in ATASCII, trailing
// blanks dropped.
std::string screenRow(const Machine& m, int row) {
  const uint16_t screen = ramWord(m, atari::SAVMSC);
  std::string text;
  for (int col = 0; col < 40; col++)
    text += char(cartridge::internalToAtascii(m.ram(uint16_t(screen + row * 40 + col))));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Cc65Cartridges, ACartridgeBuiltWithTheStartFlagRunsItsMainFromTheMenu) {
  for (const char* flags : {"4", "5"}) {
    SCOPED_TRACE(std::string("flags ") + flags);
    const Bytes car = buildCart({{"Program", markProgram(1)}, {"The cc65 cartridge", cc65Cart(flags)}});
    auto m = loadByLetter(car, 1);
    for (int frame = 0; frame < 120 && m->ram(kResult) != kMainRan; frame++) m->runFrames(1);
    ASSERT_EQ(m->ram(kResult), kMainRan) << "main ran";
    EXPECT_EQ(m->ram(kResult + 1), 0) << "its uninitialised data cleared";
    EXPECT_EQ(m->ram(kResult + 2), 'C') << "its initialised data copied to RAM";
    EXPECT_EQ(screenRow(*m, 1), "  CC65 CARTRIDGE");
    EXPECT_TRUE(m->cartridgeOn()) << "it runs from its bank";
    EXPECT_FALSE(happenedSince(*m, 0, EventKind::Fault));
  }
}

TEST(Cc65Cartridges, TheDefaultFlagsCallTheInitAndStartNothing) {
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The cc65 cartridge", cc65Cart("default")}});
  auto m = loadByLetter(car, 1);
  const machine::RunResult r = m->runUntilEvent(EventKind::StartedWithoutCartridge, 300);
  EXPECT_EQ(r.reason, machine::StopReason::StartedWithoutCartridge) << r.text;
  EXPECT_TRUE(happenedSince(*m, 0, EventKind::CartridgeInit));
  EXPECT_NE(m->ram(kResult), kMainRan);
}

TEST(Cc65Cartridges, ASixteenKilobyteCartridgeRunsItsMainFromTheMenuAsPluggedInAlone) {
  const Bytes rom = readFile(std::string(TEST_BUILD_DIR) + "/cc65cart16.rom");
  ASSERT_EQ(rom.size(), cartridge::romBytes16k);
  auto runMain = [](Machine& m) {
    for (int frame = 0; frame < 120 && m.ram(kResult) != kMainRan; frame++) m.runFrames(1);
  };
  Machine alone;
  alone.insertStandardCartridge(rom);
  alone.powerOn();
  runMain(alone);
  ASSERT_EQ(alone.ram(kResult), kMainRan) << "main ran with the cartridge alone";

  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The cc65 cartridge", rom}});
  auto m = loadByLetter(car, 1);
  runMain(*m);
  ASSERT_EQ(m->ram(kResult), kMainRan) << "main ran";
  EXPECT_EQ(m->ram(kResult + 1), 0) << "its uninitialised data cleared";
  EXPECT_EQ(m->ram(kResult + 2), 'C') << "its initialised data copied to RAM";
  EXPECT_EQ(screenRow(*m, 1), "  CC65 CARTRIDGE");
  EXPECT_EQ(screenRow(*m, 1), screenRow(alone, 1));
  EXPECT_EQ(ramWord(*m, atari::SAVMSC), ramWord(alone, atari::SAVMSC)) << "the screen below $8000";
  EXPECT_TRUE(m->cartridgeOn()) << "it runs from its bank";
  EXPECT_FALSE(happenedSince(*m, 0, EventKind::Fault));
}

}  // namespace
