// The menu's cold start after a load that went wrong, when the data loaded
// before had switched the OS ROM off through the PIA: the loader puts the
// OS ROM back on before it jumps to COLDSV, so the menu comes back, plain
// or packed, on each of its ways to a cold start; and so it does for a
// program that switched the ROM off and returns.
#include <gtest/gtest.h>

#include <algorithm>

#include "menu.h"

using namespace menutest;
using machine::EventKind;

namespace {

// What a program's data store into the PIA before the load goes wrong,
// each switching the OS ROM off; the vertical blank is switched off first,
// as a program that switches the OS off does, so no interrupt meets the
// RAM under the ROM.
struct PiaStores {
  const char* name;
  Segment segment;
};
const PiaStores kPiaStores[] = {
    {"PORTB $FE", {0xD301, {0xFE}}},
    // The registers as they repeat at $D3F8: PORTB $FE, PACTL and PBCTL 0,
    // which put the direction registers at the ports' addresses, then port
    // B's direction $01: its bit 0 the one output, low. A store of $FF to
    // PORTB alone would now set the direction register, and the ROM stay off.
    {"across the PIA's registers, PBCTL 0", {0xD3F8, {0x00, 0xFE, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}}},
};

// How the load goes wrong after those stores.
enum class Ending { CutInData, RefusedSegment, NoRunAddress };
struct EndingCase {
  const char* name;
  Ending ending;
};
const EndingCase kEndings[] = {
    {"cut short inside the next segment's data", Ending::CutInData},
    {"a segment into the loader's area", Ending::RefusedSegment},
    {"no run address", Ending::NoRunAddress},
};

Bytes program(const PiaStores& pia, Ending ending) {
  std::vector<Segment> segments = {{0xD40E, {0x00}}, pia.segment, {0x3000, codeLike(0x400, 7)}};
  if (ending == Ending::RefusedSegment) segments.push_back({0x01C0, {1, 2, 3}});
  if (ending == Ending::NoRunAddress) segments.push_back({atari::RUNAD, {0xFF, 0xFF}});
  else segments.push_back(runSegment(0x3000));
  return xex(segments);
}

// Entry 1 of a cart holds the program; with `cut` its end moves into the
// middle of the data (or the stream) of its segment at $3000.
Bytes cart(const Bytes& file, bool packed, bool cut) {
  std::vector<std::string> options;
  if (packed) options = {"--pack", "all"};
  Bytes car = buildCart({{"Other", markProgram(1)}, {"Damaged", file}}, options);
  const uint32_t start = carSlotOffset(car, 1), end = carSlotOffset(car, 2);
  const Bytes stored(&imageByte(car, start), &imageByte(car, start) + (end - start));
  const cartridge::StreamReading reading = cartridge::readStored(stored.data(), uint32_t(stored.size()));
  const auto data = std::find_if(reading.segments.begin(), reading.segments.end(),
                                 [](const cartridge::Segment& s) { return s.first == 0x3000; });
  EXPECT_NE(data, reading.segments.end());
  EXPECT_EQ(data->packed, packed) << "the segment at $3000 stored as asked";
  if (cut) {
    for (uint32_t k = 2; k <= cartridge::writtenLayout.pageRows; ++k)
      setSlot(&imageByte(car, 0), k, start + data->data() + data->stored / 2, true);
    fixChecksum(car);
  }
  return car;
}

// Each case on its own machine; a case that fails stops only itself.
void coldStartsIntoTheMenu(const PiaStores& pia, const EndingCase& e, bool packed) {
  SCOPED_TRACE(std::string(pia.name) + "; " + e.name + (packed ? "; packed" : "; plain"));
  auto m = loadByLetter(cart(program(pia, e.ending), packed, e.ending == Ending::CutInData), 1);
  bool romWentOff = false;
  m->onWrite([&](uint16_t, uint8_t, uint16_t) { romWentOff |= !(m->portB() & 0x01); });
  ASSERT_TRUE(m->runUntilPC(atari::COLDSV, 300).reached());
  m->onWrite(nullptr);
  EXPECT_TRUE(romWentOff) << "the data switched the OS ROM off";
  EXPECT_TRUE(m->portB() & 0x01) << "the OS ROM on at the jump to COLDSV";
  EXPECT_EQ(m->peek(atari::PBCTL), atari::PIA_CTL_OS) << "PORTB the data register";
  EXPECT_TRUE(m->portB() & atari::PORTB_BASIC_OFF) << "BASIC off";
  EXPECT_EQ(m->selectedBank(), 0);
  const size_t before = m->events().size();
  const machine::RunResult back = m->runUntilPC(label("menu_loop"), 300);
  ASSERT_TRUE(back.reached()) << back.text;
  EXPECT_TRUE(happenedSince(*m, before, EventKind::ColdStart));
}
}  // namespace

TEST(ColdStart, AfterTheOsRomWasSwitchedOffTheMenuComesBack) {
  for (const PiaStores& pia : kPiaStores)
    for (const EndingCase& e : kEndings)
      for (const bool packed : {false, true}) coldStartsIntoTheMenu(pia, e, packed);
}

TEST(ColdStart, AProgramThatSwitchedTheOsRomOffAndReturnsBringsTheMenuBack) {
  const struct {
    const char* name;
    Bytes code;  // at $2000, after LDA #0 / STA NMIEN, then RTS
  } cases[] = {
      {"PORTB $FE", {0xA9, 0xFE, 0x8D, 0x01, 0xD3}},
      // PORTB $FC, then PBCTL $38 and port B's direction $01: bit 0 the one
      // output, low, and PORTB's address at the direction register.
      {"PBCTL left at the direction register",
       {0xA9, 0xFC, 0x8D, 0x01, 0xD3, 0xA9, 0x38, 0x8D, 0x03, 0xD3, 0xA9, 0x01, 0x8D, 0x01, 0xD3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes code = {0xA9, 0x00, 0x8D, 0x0E, 0xD4};
    code.insert(code.end(), c.code.begin(), c.code.end());
    code.push_back(0x60);
    const Bytes file = xex({{0x2000, code}, runSegment(0x2000)});
    auto m = loadByLetter(buildCart({{"Other", markProgram(1)}, {"Returns", file}}), 1);
    ASSERT_TRUE(runToProgramStart(*m).reached());
    ASSERT_TRUE(m->runUntilPC(uint16_t(0x2000 + code.size() - 1), 2).reached());
    EXPECT_FALSE(m->portB() & 0x01) << "the program switched the OS ROM off";
    ASSERT_TRUE(m->runUntilPC(atari::COLDSV, 2).reached());
    EXPECT_TRUE(m->portB() & 0x01) << "the OS ROM on at the jump to COLDSV";
    const size_t before = m->events().size();
    const machine::RunResult back = m->runUntilPC(label("menu_loop"), 300);
    ASSERT_TRUE(back.reached()) << back.text;
    EXPECT_TRUE(happenedSince(*m, before, EventKind::ColdStart));
  }
}
