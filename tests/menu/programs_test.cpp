// Real programs: the example cartridge's programs and programs built with
// cc65's Atari target load with every segment's bytes in RAM and start at
// their run address.
#include <gtest/gtest.h>

#include <map>

#include "menu.h"

using namespace menutest;
using machine::EventKind;

namespace {

// What a binary-load file leaves in RAM once loaded: the last byte stored at
// each address. INITAD is left out: the loader resets it after each call.
std::map<uint16_t, uint8_t> loadedBytes(const std::vector<Segment>& segments) {
  std::map<uint16_t, uint8_t> bytes;
  for (const Segment& s : segments)
    for (size_t i = 0; i < s.data.size(); ++i) {
      uint16_t a = uint16_t(s.start + i);
      if (a != atari::INITAD && a != atari::INITAD + 1) bytes[a] = s.data[i];
    }
  return bytes;
}

// The run address: the one the file stores last, or, when it stores neither
// RUNAD nor INITAD, the start of its first segment (the builder adds that).
uint16_t runAddress(const std::vector<Segment>& segments) {
  auto bytes = loadedBytes(segments);
  if (bytes.count(atari::RUNAD) && bytes.count(atari::RUNAD + 1))
    return uint16_t(bytes[atari::RUNAD] | bytes[atari::RUNAD + 1] << 8);
  return segments.front().start;
}

struct Program {
  std::string name;
  std::string path;
};

// Loads entry `entry` of the cart by its letter and checks the RAM at the
// moment the program is called, then lets it run for a while.
void checkLoads(const Bytes& car, int entry, const std::string& path) {
  const auto segments = parseXex(readFile(path));
  const uint16_t run = runAddress(segments);
  auto m = boot(car);
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  m->holdKey(machine::letterKeyCode(char('A' + entry)));
  ASSERT_GE(runToLoader(*m), 0);
  auto r = runToProgramStart(*m);
  ASSERT_TRUE(r.reached()) << r.text;
  EXPECT_EQ(m->cpu().pc, run);
  EXPECT_FALSE(m->cartridgeOn());
  int wrong = 0;
  for (auto [addr, value] : loadedBytes(segments)) {
    if (m->ram(addr) != value && ++wrong <= 5)
      ADD_FAILURE() << std::hex << "$" << addr << " holds $" << int(m->ram(addr)) << ", not $" << int(value);
  }
  EXPECT_EQ(wrong, 0);
  r = m->runFrames(30);
  EXPECT_TRUE(r.reached()) << r.text;
}

}  // namespace

TEST(RealPrograms, TheExampleCartridgesProgramsLoadAndStart) {
  const Bytes car = readFile(std::string(EXAMPLES_DIR) + "/examples.car");
  const char* programs[] = {"hello", "initdemo", "undercart", "rainbow"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(programs[k]);
    checkLoads(car, k, std::string(EXAMPLES_DIR) + "/" + programs[k] + ".xex");
  }
}

TEST(RealPrograms, Cc65ProgramsLoadWithTheirInitSegmentsAndRun) {
  const std::string counter = std::string(TEST_BUILD_DIR) + "/cc65_counter.xex";
  const std::string segments = std::string(TEST_BUILD_DIR) + "/cc65_segments.xex";
  const Bytes car = buildCart({{"Counter in C", readFile(counter)}, {"Segments", readFile(segments)}});
  {
    SCOPED_TRACE("counter.c");
    checkLoads(car, 0, counter);
  }
  {
    SCOPED_TRACE("segments.s");
    checkLoads(car, 1, segments);
  }
  // Both count at $0600 once started; segments.s's INIT routines saw the
  // table and the block under the window as soon as each was in.
  for (int entry : {0, 1}) {
    auto m = boot(car);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    m->holdKey(machine::letterKeyCode(char('A' + entry)));
    ASSERT_GE(runToLoader(*m), 0);
    m->releaseKey();
    ASSERT_TRUE(m->runFrames(20).reached());
    int counts = 0;
    m->onWrite([&counts](uint16_t addr, uint8_t, uint16_t) { counts += addr == 0x0600; });
    ASSERT_TRUE(m->runFrames(2).reached());
    m->onWrite(nullptr);
    EXPECT_GT(counts, 100) << "entry " << entry << " is not counting";
    if (entry == 1) {
      const Bytes table = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(m->ram(0x0620 + i), table[i]);
      EXPECT_EQ(m->ram(0x0630), 0xC3);
      EXPECT_EQ(m->ram(0x0631), 0xA5);
    }
  }
}
