// The stand-in OS's cold and warm start as a cartridge meets them: the RAM
// it finds and clears, RAMTOP and RAMSIZ, TRAMSZ and CARTCK, the cartridge's
// flags (diagnostic, disk boot, start), and the warm start's call of the
// cartridge's initialisation before its start.
#include <gtest/gtest.h>

#include <vector>

#include "atari.h"
#include "machine.h"

namespace {

using machine::EventKind;
using machine::Machine;

constexpr uint16_t kStart = 0xA000, kInit = 0xA010;

// A cartridge whose power-on bank (127) loops at kStart, returns from
// kInit, and has the given flags in its header.
std::vector<uint8_t> cartridgeWith(uint8_t flags) {
  std::vector<uint8_t> image(0x100000, 0xFF);
  uint8_t* bank = image.data() + 127 * 0x2000;
  const uint8_t loop[] = {0x4C, uint8_t(kStart), uint8_t(kStart >> 8)};
  std::copy(loop, loop + 3, bank);
  bank[kInit - 0xA000] = 0x60;  // RTS
  const uint8_t header[] = {uint8_t(kStart), uint8_t(kStart >> 8), 0x00, flags, uint8_t(kInit),
                            uint8_t(kInit >> 8)};
  std::copy(header, header + 6, bank + 0x1FFA);
  return image;
}

std::vector<EventKind> startEvents(const Machine& m, size_t from = 0) {
  std::vector<EventKind> kinds;
  for (size_t i = from; i < m.events().size(); i++) {
    const EventKind k = m.events()[i].kind;
    if (k == EventKind::ColdStart || k == EventKind::WarmStart || k == EventKind::CartridgeInit ||
        k == EventKind::CartridgeStart || k == EventKind::StartedWithoutCartridge)
      kinds.push_back(k);
  }
  return kinds;
}

// The checksum as the OS takes it: ADC over $BFF0..$BFFF after one CLC.
uint8_t checksum(const Machine& m) {
  unsigned sum = 0;
  for (uint16_t a = atari::CARTCK_FIRST; a <= atari::CARTCK_LAST; a++) sum = (sum & 0xFF) + (sum >> 8) + m.peek(a);
  return uint8_t(sum);
}

TEST(OsStart, TheCartridgesFlagsDecideHowItStarts) {
  using K = EventKind;
  const struct {
    const char* what;
    uint8_t flags;
    std::vector<EventKind> events;
    uint16_t at;  // where the CPU runs after them
  } cases[] = {
      {"start at CARTCS", 0x04, {K::ColdStart, K::CartridgeInit, K::CartridgeStart}, kStart},
      {"disk boot first: no drive answers, then the start", 0x05,
       {K::ColdStart, K::CartridgeInit, K::CartridgeStart}, kStart},
      {"no start: the OS goes on without it", 0x00, {K::ColdStart, K::CartridgeInit, K::StartedWithoutCartridge}, 0},
      {"diagnostic: CARTAD at once, no initialisation", 0x80, {K::ColdStart, K::CartridgeStart}, kInit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    m.loadImage(cartridgeWith(c.flags));
    m.powerOn();
    if (c.at) {
      ASSERT_TRUE(m.runUntilPC(c.at, 2).reached());
    } else {
      m.runFrames(2);
    }
    EXPECT_EQ(startEvents(m), c.events);
    if (c.at) EXPECT_EQ(m.cpu().pc, c.at);
  }
}

TEST(OsStart, TheColdStartSizesAndClearsTheRamItFinds) {
  Machine m;
  m.loadImage(cartridgeWith(0x04));
  m.powerOn();
  ASSERT_TRUE(m.runUntilPC(kStart, 2).reached());
  EXPECT_EQ(m.ram(atari::RAMTOP), 0xA0);
  EXPECT_EQ(m.ram(atari::RAMSIZ), 0xA0);
  EXPECT_EQ(m.ram(atari::TRAMSZ), 1);
  EXPECT_EQ(m.ram(atari::CARTCK), checksum(m));
  // Below the screen editor's display list at $9C20, the RAM the OS does not
  // use is clear, whatever the power-on pattern put there.
  for (uint32_t a = 0x0480; a < 0x9C20; a++) ASSERT_EQ(m.ram(uint16_t(a)), 0) << std::hex << a;

  // Without a cartridge, BASIC ends the RAM at $A000; with OPTION held, BASIC
  // stays off and the RAM goes on to $BFFF.
  for (const bool option : {false, true}) {
    Machine bare;
    bare.setConsole(false, false, option);
    bare.powerOn();
    bare.runFrames(1);
    EXPECT_EQ(bare.ram(atari::RAMTOP), option ? 0xC0 : 0xA0) << option;
    EXPECT_EQ(bare.ram(atari::RAMSIZ), option ? 0xC0 : 0xA0) << option;
    EXPECT_EQ(bare.ram(atari::BASICF), option ? 1 : 0) << option;
    EXPECT_EQ(bare.portB() & 0x02, option ? 0x02 : 0x00) << option;
    EXPECT_EQ(bare.ram(atari::TRAMSZ), 0);
  }
}

TEST(OsStart, AWarmStartInitialisesTheCartridgeAndAnotherOneColdStarts) {
  Machine m;
  m.loadImage(cartridgeWith(0x04));
  m.powerOn();
  ASSERT_TRUE(m.runUntilPC(kStart, 2).reached());
  m.pokeRam(0x4000, 0x5A);
  size_t from = m.events().size();
  m.pressReset();
  ASSERT_TRUE(m.runUntilEvent(EventKind::CartridgeStart, 2).reached());
  EXPECT_EQ(startEvents(m, from),
            (std::vector<EventKind>{EventKind::WarmStart, EventKind::CartridgeInit, EventKind::CartridgeStart}));
  EXPECT_EQ(m.ram(0x4000), 0x5A) << "a warm start keeps the RAM";

  // A checksum that differs from the cartridge's: the OS takes it for
  // another cartridge and starts afresh.
  m.pokeRam(atari::CARTCK, uint8_t(checksum(m) + 1));
  from = m.events().size();
  m.pressReset();
  ASSERT_TRUE(m.runUntilEvent(EventKind::CartridgeStart, 2).reached());
  EXPECT_EQ(startEvents(m, from),
            (std::vector<EventKind>{EventKind::ColdStart, EventKind::CartridgeInit, EventKind::CartridgeStart}));
  EXPECT_EQ(m.ram(0x4000), 0) << "a cold start clears the RAM";
  EXPECT_EQ(m.ram(atari::CARTCK), checksum(m));
}

// A standard 16 KB cartridge alone: its lower half at $8000..$9FFF is no
// RAM, so the cold start sizes the RAM up to $8000, clears it below there
// and opens the screen editor below it; the warm start sizes it the same.
TEST(OsStart, ASixteenKilobyteCartridgeEndsTheRamAtItsLowerHalf) {
  std::vector<uint8_t> rom(0x4000, 0xEA);
  const uint8_t loop[] = {0x4C, 0x00, 0x80};  // $8000: the start, a loop in the lower half
  std::copy(loop, loop + 3, rom.begin());
  rom[0x2010] = 0x60;  // $A010: the init
  const uint8_t header[] = {0x00, 0x80, 0x00, 0x04, 0x10, 0xA0};
  std::copy(header, header + 6, rom.end() - 6);
  Machine m;
  m.insertStandardCartridge(rom);
  m.powerOn();
  ASSERT_TRUE(m.runUntilPC(0x8000, 2).reached());
  EXPECT_EQ(m.ram(atari::RAMTOP), 0x80);
  EXPECT_EQ(m.ram(atari::RAMSIZ), 0x80);
  EXPECT_EQ(m.ram(atari::TRAMSZ), 1);
  EXPECT_EQ(m.ram(atari::CARTCK), checksum(m));
  EXPECT_EQ(m.ram(atari::SAVMSC) | m.ram(atari::SAVMSC + 1) << 8, 0x7C40) << "the screen below $8000";
  for (uint32_t a = 0x0480; a < 0x7C20; a++) ASSERT_EQ(m.ram(uint16_t(a)), 0) << std::hex << a;
  const size_t from = m.events().size();
  m.pressReset();
  ASSERT_TRUE(m.runUntilEvent(EventKind::CartridgeStart, 2).reached());
  EXPECT_EQ(startEvents(m, from),
            (std::vector<EventKind>{EventKind::WarmStart, EventKind::CartridgeInit, EventKind::CartridgeStart}));
  EXPECT_EQ(m.ram(atari::RAMTOP), 0x80);
}

}  // namespace
