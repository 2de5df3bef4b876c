// Packed segments: round trips of the packer and the decoder on data of
// every shape, damaged streams refused, and stored programs packed where it
// pays and read back as the loader reads them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "binary_load.h"
#include "pack.h"
#include "programs.h"

namespace {

using namespace cartridge;
using Bytes = std::vector<uint8_t>;
using tests::codeLike;
using tests::StreamWriter;

// The standard fixes the sequence of mt19937 for a given seed, so the data are the same on every
// platform and the size bounds below cannot fail by chance.
Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &x : b) x = uint8_t(rng());
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// Gives nothing when the decoder refuses the stream. The decoder must fill exactly the given
// length, and the bytes it took from the stream are passed out so that a test can see where it
// stopped.
std::optional<Bytes> unpack(const Bytes &stream, size_t length, size_t *taken = nullptr) {
  Bytes out(length);
  auto n = unpackSegment(stream.data(), stream.size(), out.data(), length);
  if (!n) return std::nullopt;
  if (taken) *taken = *n;
  return out;
}

TEST(Pack, EveryShapeOfDataComesBackByteForByte) {
  const Bytes block = randomBytes(64, 7);
  // The bounds show that the expected matches were really found. The two random halves of 2 KB
  // come from the same seed, so they are equal and the second must cost next to nothing. In the
  // row with the largest offset the data are packMaxOffset + 64 bytes long, and a bound of
  // packMaxOffset + 32 holds only if the last block is packed as a match.
  const struct {
    const char *what;
    Bytes data;
    size_t atMost;  // the stream's largest acceptable size, 0: no bound
  } cases[] = {
      {"1 byte", {0x42}, 0},
      {"2 bytes", {0x42, 0x42}, 0},
      {"a run of 256 zeros", Bytes(256, 0), 8},
      {"a run of 10,000 bytes", Bytes(10000, 0xEA), 12},
      {"a run of 40,960 bytes", Bytes(40960, 0x00), 14},
      {"incompressible, 4 KB", randomBytes(4096, 1), 0},
      {"incompressible, 255 bytes", randomBytes(255, 2), 0},
      {"code-like, 8 KB", codeLike(8192, 3), 8192 * 3 / 4},
      {"a long match: 2 KB twice", concat({randomBytes(2048, 4), randomBytes(2048, 4)}), 2048 + 16},
      {"a match at the largest offset",
       concat({block, randomBytes(packMaxOffset - block.size(), 5), block}), packMaxOffset + 32},
      {"a repeat after a literal", concat({block, {1}, block, {2}, block}), 64 + 16},
      {"alternating two bytes", {1, 2, 1, 2, 1, 2, 1}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The builder's parse and the densest one: both streams decode, and
    // weighing the loader's time never makes the stream shorter.
    const PackCosts costs[] = {PackCosts::fastLoading(), PackCosts::densest()};
    size_t sizes[2] = {};
    for (int k = 0; k < 2; ++k) {
      const Bytes stream = packSegment(c.data.data(), c.data.size(), costs[k]);
      size_t taken = 0;
      const auto back = unpack(stream, c.data.size(), &taken);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, c.data);
      // No length is stored beside the stream, so the decoder has to find the end by itself.
      // Taking fewer bytes than there are would leave the loader in the wrong place for the next
      // segment.
      EXPECT_EQ(taken, stream.size()) << "the stream ends itself";
      if (c.atMost) EXPECT_LE(stream.size(), c.atMost);
      sizes[k] = stream.size();
    }
    // Index 0 is the parse that weighs loading time, index 1 the densest one.
    EXPECT_LE(sizes[1], sizes[0]);
  }
}

// Segment sizes around page and bank ends, of data that packs and data
// that does not.
TEST(Pack, SizesAroundPageAndBankEnds) {
  for (size_t n : {255, 256, 257, 511, 512, 513, 8191, 8192, 8193}) {
    // The size is also the seed, so each length has data of its own.
    for (const Bytes &data : {codeLike(n, uint32_t(n)), randomBytes(n, uint32_t(n))}) {
      SCOPED_TRACE(n);
      const Bytes stream = packSegment(data.data(), data.size());
      const auto back = unpack(stream, n);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, data);
    }
  }
}

// The match at offset packMaxOffset + 1 cannot be taken: the block comes
// out as literals, and the data still come back.
TEST(Pack, NoMatchBeyondTheLargestOffset) {
  const Bytes block = randomBytes(64, 9);
  // The filler is one byte longer than in the case at the largest offset above, which puts the
  // second block exactly one byte out of reach.
  const Bytes data = concat({block, randomBytes(packMaxOffset + 1 - block.size(), 10), block});
  const Bytes stream = packSegment(data.data(), data.size());
  // Random bytes do not pack, and the control bits come on top, so the stream is longer than the
  // data. A match for the last 64 bytes would have made it shorter.
  EXPECT_GT(stream.size(), data.size());
  EXPECT_EQ(unpack(stream, data.size()), data);
}

TEST(Pack, DamagedStreamsAreRefused) {
  const Bytes data = codeLike(3000, 11);
  const Bytes good = packSegment(data.data(), data.size());
  ASSERT_EQ(unpack(good, data.size()), data);

  // Every shorter length is tried, from the empty stream to one byte less than the whole. The
  // assertion stops at the first one accepted, as one is enough to show the error.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    const Bytes truncated(good.begin(), good.begin() + cut);
    ASSERT_FALSE(unpack(truncated, data.size())) << "cut to " << cut << " bytes";
  }
  EXPECT_FALSE(unpack(good, data.size() - 1)) << "the stream overfills a shorter segment";
  EXPECT_FALSE(unpack(good, data.size() + 1)) << "the stream ends short of a longer segment";

  // Hand-made streams for a 4-byte segment.
  struct Case {
    const char *what;
    std::function<void(StreamWriter &)> write;
    bool sound;
  };
  // A stream starts with a literal: its length, then its bytes. Bit 1 begins a match with a new
  // offset: a high number counted from 1, the low byte of the offset less 1, and the length less
  // 1. In the first row, 1, 1 and 1 thus mean offset 2 and length 2. Bit 0 repeats the last
  // offset, which is 1 before any match. The first row writes out the end mark, bit 1 and the
  // number 256, so the high number 257 lies beyond it.
  const Case cases[] = {
      {"literal 2, match offset 2 length 2", [](StreamWriter &w) {
         w.number(2), w.byte(1), w.byte(2), w.bit(true), w.number(1), w.byte(1), w.number(1), w.bit(true), w.number(256);
       }, true},
      {"literal 2, repeat 2 at offset 1", [](StreamWriter &w) {
         w.number(2), w.byte(1), w.byte(2), w.bit(false), w.number(2), w.end();
       }, true},
      {"a match offset before the segment's start", [](StreamWriter &w) {
         w.number(2), w.byte(1), w.byte(2), w.bit(true), w.number(1), w.byte(2), w.number(1), w.end();
       }, false},
      {"a literal longer than the segment", [](StreamWriter &w) {
         w.number(5);
         for (int i = 0; i < 5; ++i) w.byte(uint8_t(i));
         w.end();
       }, false},
      {"a match past the segment's end", [](StreamWriter &w) {
         w.number(2), w.byte(1), w.byte(2), w.bit(true), w.number(1), w.byte(0), w.number(2), w.end();
       }, false},
      {"the end before the segment is full", [](StreamWriter &w) { w.number(3), w.byte(1), w.byte(2), w.byte(3), w.end(); },
       false},
      {"an offset's high number of 257", [](StreamWriter &w) {
         w.number(2), w.byte(1), w.byte(2), w.bit(true), w.number(257), w.byte(0), w.number(1), w.end();
       }, false},
      {"a number of 17 bits", [](StreamWriter &w) { w.number(0x10000), w.byte(1); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StreamWriter w;
    c.write(w);
    // Four bytes is the length that the two sound streams fill exactly. Each of the others breaks
    // one rule for that length or for the numbers.
    EXPECT_EQ(unpack(w.out, 4).has_value(), c.sound);
  }
}

// --- Stored programs -----------------------------------------------------------

Bytes program(const std::vector<std::pair<uint16_t, Bytes>> &segments) {
  Bytes p = {0xFF, 0xFF};
  for (const auto &[start, data] : segments) {
    // The end address is inclusive, so a segment needs at least one byte: empty data would give an
    // end below the start.
    const uint16_t end = uint16_t(start + data.size() - 1);
    p.insert(p.end(), {uint8_t(start), uint8_t(start >> 8), uint8_t(end), uint8_t(end >> 8)});
    p.insert(p.end(), data.begin(), data.end());
  }
  return p;
}

// The memory a loader fills from a plain or packed stored program, with
// each INIT point (the number of segments in before it) it sees.
std::map<uint32_t, uint8_t> loaded(const Bytes &p) {
  std::map<uint32_t, uint8_t> memory;
  // Packed segments are unpacked first, so the same reading serves both forms and the two maps can
  // be compared directly.
  const auto plain = unpackProgram(p.data(), p.size());
  EXPECT_TRUE(plain.has_value());
  // A function that returns a value cannot use the ASSERT macros, so the failure is recorded above
  // and the empty map is returned by hand.
  if (!plain) return memory;
  const StreamReading reading = readStored(plain->data(), uint32_t(plain->size()));
  for (const Segment &s : reading.segments) {
    EXPECT_FALSE(s.packed);
    // The address is wider than 16 bits so that the loop also ends for a segment up to $FFFF,
    // where a 16-bit counter would wrap to 0. A later segment overwrites an earlier one, as it
    // does in memory.
    for (uint32_t a = s.first; a <= s.last; ++a) memory[a] = (*plain)[s.data() + a - s.first];
  }
  return memory;
}

// What a test expects of one stored segment: its inclusive range and whether it is packed. The
// comparison lets whole lists be checked at once, and the output operator below makes a mismatch
// readable.
struct Range {
  uint16_t first, last;
  bool packed;
  bool operator==(const Range &o) const { return first == o.first && last == o.last && packed == o.packed; }
};
std::ostream &operator<<(std::ostream &os, const Range &r) {
  return os << std::hex << r.first << ".." << r.last << (r.packed ? " packed" : " plain");
}

std::vector<Range> ranges(const Bytes &p) {
  std::vector<Range> r;
  for (const Segment &s : readStored(p.data(), uint32_t(p.size())).segments) r.push_back({s.first, s.last, s.packed});
  return r;
}

TEST(PackProgram, SegmentsPackWhereTheyMayAndWhereItPays) {
  const Bytes code = codeLike(0x800, 12), zeros(0x800, 0), noise = randomBytes(0x100, 13);
  // A segment may come out as two: $9C00 and 0x800 bytes reach $A3FF, so it is cut at $A000 and
  // both parts are packed. Noise stays plain because packing would not shorten it. The last row
  // must not be cut, although it crosses $A000: its first bytes set the INIT vector, so a loader
  // would call the routine after the first part, before the rest is in memory.
  const struct {
    const char *what;
    Bytes program;
    std::vector<Range> stored;
  } cases[] = {
      {"code into plain RAM, noise, a run segment",
       program({{0x2000, code}, {0x3000, noise}, {0x02E0, {0x00, 0x20}}}),
       {{0x2000, 0x27FF, true}, {0x3000, 0x30FF, false}, {0x02E0, 0x02E1, false}}},
      {"across $A000: split", program({{0x9C00, zeros}}), {{0x9C00, 0x9FFF, true}, {0xA000, 0xA3FF, true}}},
      {"across $C000: the part under the window packed, the rest plain", program({{0xBC00, zeros}}),
       {{0xBC00, 0xBFFF, true}, {0xC000, 0xC3FF, false}}},
      {"into the hardware and the OS ROM area: plain", program({{0xD000, Bytes(0x100, 0)}, {0xE000, zeros}}),
       {{0xD000, 0xD0FF, false}, {0xE000, 0xE7FF, false}}},
      {"into zero page and page 1 below the loader's area", program({{0x0000, Bytes(loaderAreaStart, 0)}}),
       {{0x0000, loaderAreaStart - 1, true}}},
      {"into the loader's area: left as it is", program({{0x0100, Bytes(0x100, 0)}}), {{0x0100, 0x01FF, false}}},
      {"storing into INITAD and across $A000: whole, plain",
       program({{0x02E2, concat({{0x00, 0x30}, Bytes(0xA000 - 0x02E4 + 0x10, 0)})}}), {{0x02E2, 0xA00F, false}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const PackedProgram packed = packProgram(c.program.data(), c.program.size());
    EXPECT_EQ(ranges(packed.bytes), c.stored);
    uint32_t count = 0;
    for (const Range &r : c.stored) count += r.packed;
    EXPECT_EQ(packed.packedSegments, count);
    EXPECT_EQ(readStored(packed.bytes.data(), uint32_t(packed.bytes.size())).end, StreamEnd::clean);
    // This is the rule that matters most: however the segments are split and packed, memory must
    // end up the same as from the program as given.
    EXPECT_EQ(loaded(packed.bytes), loaded(c.program));
    // Packing must pay as soon as one segment is packed. If none is, the program comes back byte
    // for byte.
    if (count) EXPECT_LT(packed.bytes.size(), c.program.size());
    else EXPECT_EQ(packed.bytes, c.program);
  }
}

TEST(PackProgram, DamagedProgramsPackOnlyBeforeTheDamage) {
  Bytes cut = program({{0x2000, Bytes(0x400, 0)}, {0x3000, Bytes(0x400, 0)}});
  // The second segment loses 10 of its 1024 bytes while its header still promises them all.
  cut.resize(cut.size() - 10);
  const PackedProgram packed = packProgram(cut.data(), cut.size());
  EXPECT_EQ(packed.packedSegments, 1u);
  const StreamReading layout = readStored(packed.bytes.data(), uint32_t(packed.bytes.size()));
  EXPECT_EQ(layout.end, StreamEnd::cutInData);
  ASSERT_EQ(layout.segments.size(), 2u);
  EXPECT_TRUE(layout.segments[0].packed);
  EXPECT_FALSE(layout.segments[1].packed);
  // The damaged segment is carried over as it is, so its remaining 1014 bytes are the end of the
  // packed program, and a reader meets the same cut as in the original.
  EXPECT_EQ(Bytes(packed.bytes.end() - (0x400 - 10), packed.bytes.end()), Bytes(0x400 - 10, 0));

  // Without the two opening 0xFF bytes this is no program that could be packed, and it is handed
  // back unchanged.
  const Bytes none = {0x12, 0x34, 0x56};
  EXPECT_EQ(packProgram(none.data(), none.size()).bytes, none);
}

TEST(PackProgram, TheReaderRefusesADamagedPackedSegment) {
  const Bytes plain = program({{0x2000, Bytes(0x400, 0)}, {0x02E0, {0x00, 0x20}}});
  const Bytes packed = packProgram(plain.data(), plain.size()).bytes;
  const StreamReading sound = readStored(packed.data(), uint32_t(packed.size()));
  ASSERT_EQ(sound.end, StreamEnd::clean);
  EXPECT_EQ(sound.run, 0x2000);
  EXPECT_EQ(sound.segments[0].unpacked, Bytes(0x400, 0));
  ASSERT_TRUE(sound.segments[0].packed);
  // The size adds up from the packed data, the 4 bytes of its header, the 6 bytes of the run
  // segment (header and address) and the 2 opening bytes. So nothing else, such as a length, is
  // stored with a packed segment.
  EXPECT_EQ(sound.segments[0].stored + 4 + 6 + 2, packed.size());

  // This keeps the opening bytes, the first header and all but the last byte of the packed data.
  // The run segment is gone as well.
  Bytes cut(packed.begin(), packed.begin() + 2 + 4 + sound.segments[0].stored - 1);
  const StreamReading cutReading = readStored(cut.data(), uint32_t(cut.size()));
  // A packed segment that cannot be unpacked has no end code of its own. It is reported in the
  // same way as a header that allows no packed segment, which the last two checks cover.
  EXPECT_EQ(cutReading.end, StreamEnd::endBelowStart) << "stream cut short";
  EXPECT_EQ(cutReading.refused, 0u);
  EXPECT_FALSE(unpackProgram(cut.data(), cut.size()).has_value());

  Bytes across = packed;  // first $9FFF, last $2000: across $A000, never packed
  across[2] = 0xFF, across[3] = 0x9F, across[4] = 0x00, across[5] = 0x20;
  EXPECT_EQ(readStored(across.data(), uint32_t(across.size())).end, StreamEnd::endBelowStart);
  across[2] = 0x00, across[3] = 0xC0, across[4] = 0x00, across[5] = 0xBC;  // $BC00..$C000
  EXPECT_EQ(readStored(across.data(), uint32_t(across.size())).end, StreamEnd::endBelowStart);
}

}  // namespace
