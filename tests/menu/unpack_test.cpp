// The loader's decoder of packed segments, run on the test machine: packed
// programs into plain RAM, under the window, into zero page and page 1,
// across bank ends, with INIT calls; damaged streams ending in a cold
// start; the loader's stack depth while it decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "pack.h"
#include "programs.h"
#include "menu.h"

using namespace menutest;
using machine::EventKind;

namespace {

Bytes noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// The stored bytes of entry k.
Bytes storedEntry(Bytes& car, int k) {
  const uint32_t start = carSlotOffset(car, uint32_t(k)), end = carSlotOffset(car, uint32_t(k + 1));
  return Bytes(&imageByte(car, start), &imageByte(car, start) + (end - start));
}

// A cart built with --pack all whose entry 1 is `program`, stored packed
// from `offset` bytes before the end of bank 1; entry 0, of noise, stays
// plain and pads up to it.
Bytes packedSecondAt(uint32_t offset, const Bytes& program, Bytes* stored = nullptr) {
  const uint32_t pad = cartridge::bankSize - offset;
  Bytes car = buildCart({{"Padding", withMark({{0x4000, noise(pad - 24, offset)}}, 1)}, {"Packed", program}},
                        {"--pack", "all"});
  EXPECT_EQ(carSlotOffset(car, 1), 2 * cartridge::bankSize - offset);
  const Bytes s = storedEntry(car, 1);
  const cartridge::StreamReading reading = cartridge::readStored(s.data(), uint32_t(s.size()));
  EXPECT_TRUE(std::any_of(reading.segments.begin(), reading.segments.end(),
                          [](const cartridge::Segment& seg) { return seg.packed; }));
  if (stored) *stored = s;
  return car;
}

TEST(Unpack, PackedProgramsLoadByteForByteWhereverTheyGo) {
  const struct {
    const char* name;
    std::vector<Segment> segments;
    bool packedLast = false;
  } cases[] = {
      {"plain RAM, 8 KB", {{0x3000, codeLike(0x2000, 1)}}},
      {"plain RAM, a run of 12 KB", {{0x3000, Bytes(0x3000, 0x55)}}},
      {"under the window, 8 KB", {{0xA000, codeLike(0x2000, 2)}}},
      {"across $A000, split", {{0x9000, codeLike(0x2000, 3)}}},
      {"zero page and page 1 below the loader's area", {{0x0080, Bytes(0x130, 0)}}},
      {"several segments, plain and packed", {{0x3000, codeLike(0x300, 4)}, {0x5000, {1, 2, 3}},
                                              {0xB000, codeLike(0x800, 5)}, {0x6000, codeLike(0x1000, 6)}}},
      {"a run of the window's 8 KB", {{0xA000, Bytes(0x2000, 0xC3)}}},
      {"the last segment packed, its stream ending at the entry's end", {{0x3000, codeLike(0x700, 7)}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes program = withMark(c.segments);
    if (c.packedLast) {  // the mark program first, the packed segment after it
      std::vector<Segment> mark = parseXex(markProgram(7));
      mark.insert(mark.end(), c.segments.begin(), c.segments.end());
      program = xex(mark);
    }
    auto m = loadByLetter(packedSecondAt(0x300, program), 1);
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 600).reached());
    EXPECT_EQ(m->ram(kMarkAddr), 7);
    for (const Segment& s : c.segments) EXPECT_EQ(ramAt(*m, s.start, s.data.size()), s.data) << std::hex << s.start;
  }
}

}  // namespace

namespace {

// The stored packed program runs across the end of bank 1 at every kind of
// place: in the header, in the stream's first bytes, deep inside it.
TEST(Unpack, StreamsRunOnAcrossABankEnd) {
  const Bytes data = codeLike(0x1800, 7);
  for (uint16_t start : {uint16_t(0x3000), uint16_t(0xA400)}) {  // plain RAM, under the window
    const Bytes program = withMark({{start, data}});
    for (uint32_t offset : {1u, 3u, 6u, 7u, 8u, 40u, 0x400u, 0x1000u}) {
      char where[64];
      std::snprintf(where, sizeof where, "%u bytes before the bank's end, to $%04X", offset, start);
      SCOPED_TRACE(where);
      auto m = loadByLetter(packedSecondAt(offset, program), 1);
      ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 600).reached());
      EXPECT_EQ(ramAt(*m, start, data.size()), data);
    }
  }
}

TEST(Unpack, AnInitRoutineRunsRightAfterItsPackedSegment) {
  // The INIT routine copies the first byte of the packed segment to $0601.
  const Bytes init = {0xAD, 0x00, 0x30, 0x8D, 0x01, 0x06, 0x60};
  const Bytes data = codeLike(0x800, 8);
  const Bytes program = withMark({{0x2100, init}, {0x3000, data}, initSegment(0x2100), {0x3000, {0x99}}});
  auto m = loadByLetter(packedSecondAt(0x200, program), 1);
  ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 600).reached());
  EXPECT_EQ(m->ram(0x0601), data[0]);
  EXPECT_EQ(m->ram(0x3000), 0x99);
  EXPECT_EQ(ramAt(*m, 0x3001, data.size() - 1), Bytes(data.begin() + 1, data.end()));
}

// Damage to a packed segment, made by editing the stored program, below
// the window and under it: each ends in a cold start, never in a hang or
// a write outside the segment; bytes of the stream changed at random end
// in a cold start or in a program that starts, with the same guarantee.
TEST(Unpack, DamagedStreamsEndInAColdStart) {
  for (const uint16_t first : {uint16_t(0x3000), uint16_t(0xA400)}) {
    const uint16_t end = uint16_t(first + 0x600);
    SCOPED_TRACE(first == 0x3000 ? "below the window" : "under the window");
    const Bytes program = withMark({{first, codeLike(0x600, 9)}});
    Bytes stored;
    const Bytes built = packedSecondAt(0x100, program, &stored);
    const uint32_t start = carSlotOffset(built, 1);
    ASSERT_FALSE(stored.empty());
    const cartridge::StreamReading reading = cartridge::readStored(stored.data(), uint32_t(stored.size()));
    ASSERT_TRUE(reading.segments[0].packed);
    const uint32_t stream = reading.segments[0].data(), streamEnd = stream + reading.segments[0].stored;
    auto header = [&](Bytes& car, uint16_t from, uint16_t last) {  // as stored: last, first
      imageByte(car, start + 2) = uint8_t(last), imageByte(car, start + 3) = uint8_t(last >> 8);
      imageByte(car, start + 4) = uint8_t(from), imageByte(car, start + 5) = uint8_t(from >> 8);
    };
    auto cut = [&](Bytes& car, uint32_t length) {
      for (int k = 2; k <= int(cartridge::writtenLayout.pageRows); ++k)
        setSlot(&imageByte(car, 0), uint32_t(k), start + length, true);
    };
    struct Case {
      std::string name;
      std::function<void(Bytes& car)> damage;
      bool mayStart;  // changed bytes may still make a sound stream
    };
    std::vector<Case> cases = {
        {"cut after the header", [&](Bytes& car) { cut(car, stream); }, false},
        {"cut after the stream's first byte", [&](Bytes& car) { cut(car, stream + 1); }, false},
        {"cut inside the stream", [&](Bytes& car) { cut(car, (stream + streamEnd) / 2); }, false},
        {"cut one byte short of its end", [&](Bytes& car) { cut(car, streamEnd - 1); }, false},
        {"the segment one byte longer than the stream fills",
         [&](Bytes& car) { header(car, first, uint16_t(first + 0x600)); }, false},
        {"the segment one byte shorter: the stream overfills it",
         [&](Bytes& car) { header(car, first, uint16_t(first + 0x5FE)); }, false},
        {"across $A000", [&](Bytes& car) { header(car, 0x9C00, 0xA1FF); }, false},
        {"into the loader's area", [&](Bytes& car) { header(car, 0x0100, 0x06FF); }, false},
    };
    for (uint32_t seed = 1; seed <= 24; ++seed)
      cases.push_back({"stream bytes changed, seed " + std::to_string(seed), [&, seed](Bytes& car) {
                         std::mt19937 rng(seed);
                         for (uint32_t k = 0; k <= seed % 3; ++k)
                           imageByte(car, start + stream + uint32_t(rng() % (streamEnd - stream))) ^= uint8_t(1 + rng() % 255);
                       },
                       true});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Bytes car = built;
      c.damage(car);
      fixChecksum(car);
      auto m = loadByLetter(car, 1);
      std::vector<uint16_t> outside;
      m->onWrite([&outside, first, end](uint16_t addr, uint8_t, uint16_t pc) {
        const bool stub = pc >= cartridge::loaderAreaStart && pc <= cartridge::loaderAreaEnd;
        const bool inSegment = addr >= first && addr < end;
        if (stub && !inSegment && (addr < 0x0100 || (addr >= end && addr < 0xD000))) outside.push_back(addr);
      });
      m->setBreakpoint(kMarkCode + 5);
      bool coldStart = false;
      const auto stop = m->runUntil(
          [&coldStart](const machine::Event& e) {
            if (e.kind == EventKind::ColdStart) coldStart = true;
            return coldStart || (e.kind == EventKind::Breakpoint && e.value == kMarkCode + 5);
          },
          300);
      ASSERT_TRUE(stop.reached()) << "neither a cold start nor the program's start: " << stop.text;
      EXPECT_TRUE(c.mayStart || coldStart) << "the damage went unseen";
      EXPECT_TRUE(outside.empty()) << "a write at $" << std::hex << outside.front();
      if (coldStart) EXPECT_EQ(m->selectedBank(), 0);
    }
  }
}

// Streams made by hand for a 4-byte segment at $3000: the copy's offset
// reaches before the segment's start, a number too long, the end mark
// early.
TEST(Unpack, WrongOffsetsAndNumbersEndInAColdStart) {
  using Writer = tests::StreamWriter;
  const struct {
    const char* name;
    std::function<void(Writer&)> write;
    bool sound;
  } cases[] = {
      {"sound: literal 2, match offset 2 length 2",
       [](Writer& w) { w.number(2), w.out.push_back(1), w.out.push_back(2), w.bit(true), w.number(1), w.out.push_back(1), w.number(1), w.bit(true), w.number(256); },
       true},
      {"an offset of 3 after 2 bytes",
       [](Writer& w) { w.number(2), w.out.push_back(1), w.out.push_back(2), w.bit(true), w.number(1), w.out.push_back(2), w.number(1), w.bit(true), w.number(256); },
       false},
      {"an offset of 257 after 2 bytes",
       [](Writer& w) { w.number(2), w.out.push_back(1), w.out.push_back(2), w.bit(true), w.number(2), w.out.push_back(0), w.number(1), w.bit(true), w.number(256); },
       false},
      {"a repeat past the end",
       [](Writer& w) { w.number(2), w.out.push_back(1), w.out.push_back(2), w.bit(false), w.number(3), w.bit(true), w.number(256); },
       false},
      {"a number of 17 bits", [](Writer& w) { w.number(0x10000); }, false},
      {"the end mark after 3 bytes",
       [](Writer& w) { w.number(3), w.out.push_back(1), w.out.push_back(2), w.out.push_back(3), w.bit(true), w.number(256); },
       false},
      {"a high number of 257", [](Writer& w) { w.number(2), w.out.push_back(1), w.out.push_back(2), w.bit(true), w.number(257); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Writer w;
    c.write(w);
    // A plain 4-byte segment, stored, then its data replaced by the stream.
    Bytes car = buildCart({{"Padding", withMark({{0x4000, Bytes(0x100, 0)}}, 1)},
                           {"Hand-made", withMark({{0x3000, Bytes(w.out.size() < 4 ? 4 : w.out.size(), 0)}})}});
    const uint32_t start = carSlotOffset(car, 1);
    Bytes stored = {0xFF, 0xFF, 0x03, 0x30, 0x00, 0x30};
    stored.insert(stored.end(), w.out.begin(), w.out.end());
    const Bytes mark = markProgram(7);
    stored.insert(stored.end(), mark.begin() + 2, mark.end());
    for (size_t i = 0; i < stored.size(); ++i) imageByte(car, uint32_t(start + i)) = stored[i];
    for (int k = 2; k <= int(cartridge::writtenLayout.pageRows); ++k)
      setSlot(&imageByte(car, 0), uint32_t(k), uint32_t(start + stored.size()), true);
    fixChecksum(car);
    EXPECT_EQ(cartridge::readStored(stored.data(), uint32_t(stored.size())).refused.has_value(), !c.sound);
    auto m = loadByLetter(car, 1);
    if (c.sound) {
      ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 300).reached());
      EXPECT_EQ(ramAt(*m, 0x3000, 4), (Bytes{1, 2, 1, 2}));
    } else {
      ASSERT_TRUE(m->runUntilPC(atari::COLDSV, 300).reached());
    }
  }
}

// A hand-made stream of some two thousand random but sound tokens, whose
// numbers (literal, repeat and match lengths, offsets' high numbers) take
// every size from 1 bit to 17 at every place in the decoder's bit buffer:
// the loader fills the segment as the format's own decoder does, its
// tables for the numbers' bits included.
TEST(Unpack, NumbersOfEverySizeAtEveryBitPositionDecodeAsTheFormatSays) {
  constexpr uint16_t kStart = 0x2100;
  constexpr size_t kMost = 0x7000;  // the segment stays below $9100
  std::mt19937 rng(12);
  auto number = [&rng](uint32_t most) {  // a size of 0..8 bits above the 1, a wide one now and then
    const int size = rng() % 40 == 0 ? 8 : int(rng() % 6);
    return std::min<uint32_t>(most, (1u << size) | (uint32_t(rng()) & ((1u << size) - 1)));
  };
  tests::StreamWriter w;
  size_t done = 0;
  bool afterLiteral = false;
  for (bool first = true; done < kMost - 600; first = false) {
    const bool literal = !first && !afterLiteral && rng() % 2;
    if (first || literal) {
      if (!first) w.bit(false);
      const uint32_t n = number(500);
      w.number(n);
      for (uint32_t k = 0; k < n; ++k) w.byte(uint8_t(rng()));
      done += n;
      afterLiteral = true;
    } else if (afterLiteral && rng() % 3 == 0) {  // a repeat at the last offset
      w.bit(false);
      const uint32_t n = number(500);
      w.number(n);
      done += n;
      afterLiteral = false;
    } else {
      w.bit(true);
      const uint32_t offset = 1 + uint32_t(rng()) % std::min<uint32_t>(uint32_t(done), rng() % 2 ? 256 : 0x6000);
      w.number((offset - 1) / 256 + 1);
      w.byte(uint8_t((offset - 1) & 0xFF));
      const uint32_t n = 1 + number(500);
      w.number(n - 1);
      done += n;
      afterLiteral = false;
    }
  }
  w.end();
  Bytes expected(done);
  ASSERT_EQ(cartridge::unpackSegment(w.out.data(), w.out.size(), expected.data(), done), w.out.size());

  // The stream as a packed segment (its header's end below its start), after
  // a plain entry that pads entry 1 to a new bank, then the mark program.
  Bytes stored = {0xFF, 0xFF, uint8_t((kStart + done - 1) & 0xFF), uint8_t((kStart + done - 1) >> 8),
                  uint8_t(kStart & 0xFF), uint8_t(kStart >> 8)};
  stored.insert(stored.end(), w.out.begin(), w.out.end());
  const Bytes mark = markProgram(7);
  stored.insert(stored.end(), mark.begin() + 2, mark.end());
  Bytes car = buildCart({{"Padding", withMark({{0x4000, Bytes(0x100, 0)}}, 1)},
                         {"Hand-made", withMark({{0x2000, Bytes(stored.size(), 0)}})}});
  const uint32_t start = carSlotOffset(car, 1);
  for (size_t i = 0; i < stored.size(); ++i) imageByte(car, uint32_t(start + i)) = stored[i];
  for (int k = 2; k <= int(cartridge::writtenLayout.pageRows); ++k)
    setSlot(&imageByte(car, 0), uint32_t(k), uint32_t(start + stored.size()), true);
  fixChecksum(car);
  auto m = loadByLetter(car, 1);
  ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 600).reached());
  EXPECT_EQ(ramAt(*m, kStart, done), expected);
}

// While it decodes, the loader's calls stay within RUN_STACK below the
// stack reserve, as they do while it copies plain data; an interrupt there
// (the OS ROM's handler pushes registers of its own) takes INTERRUPT_ROOM
// below that at most.
TEST(Unpack, WhileDecodingTheLoadersStackStaysWithinItsRunStack) {
  const Bytes program = withMark({{0x3000, codeLike(0x3000, 10)}, {0xA000, codeLike(0x900, 11)},
                                  {0x0140, Bytes(0x40, 0x30)}});
  auto m = loadByLetter(packedSecondAt(0x2F0, program), 1);
  const auto stack = watchStack(*m);
  ASSERT_TRUE(m->runUntilPC(loaderReturn(*m), 600).reached());
  EXPECT_GT(stack->pushes, 100);
  EXPECT_GE(stack->deepest,
            0x0100 + 0xFF - label("STACK_RESERVE") - label("RUN_STACK") - label("INTERRUPT_ROOM") + 1);
  EXPECT_EQ(ramAt(*m, 0x3000, 0x3000), codeLike(0x3000, 10));
}

}  // namespace
