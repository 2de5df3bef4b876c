// Packed segments: the LZ77 stream a stored program may hold in place of a
// segment's data (the stored form is in cartridge.h), its packer and its
// decoder. The menu's loader decodes the same stream on the Atari
// (menu/unpack.s); this decoder is the one the builder's round trips, the
// checker and the tests trust.
//
// The stream. Bits are taken from the stream a byte at a time as they are
// needed, each byte's bit 7 first; the bytes of literal runs and the low
// bytes of offsets are taken whole, at the point the decoder needs them, so
// bit bytes and data bytes interleave in the order the decoder reads them.
//
//   number   Elias gamma, interlaced: v = 1; while a bit 1 comes, v = 2v +
//            the next bit. 1 is "0", 2 is "100", 3 is "110", 4 is "10100".
//   literal  a number n, then n bytes copied from the stream
//   repeat   a number n: n bytes copied from the output, at the offset of the
//            last match (1 before any)
//   match    a number h, 1..255; a byte b: the offset is (h - 1) * 256 + b + 1;
//            then a number n: n + 1 bytes copied from the output at that
//            offset. A number h of 256 ends the stream.
//
// The stream starts with a literal. After a literal a bit says what follows:
// 0 a repeat, 1 a match. After a repeat or a match: 0 a literal, 1 a match.
// A stream is sound when its end comes exactly as the segment is full, no
// copy reaches before the segment's first byte, and no number has more
// than 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cartridge.h"

namespace cartridge {

// Where a packed segment may load: below the window, or under it where the
// cartridge's type lets the menu decode one there (Profile::packsUnderWindow).
constexpr bool packableRange(uint32_t first, uint32_t last, bool underWindow = true) {
  return first < last && (last < windowStart || (underWindow && first >= windowStart && last <= windowEnd));
}

// The largest offset and number a stream holds.
constexpr uint32_t packMaxOffset = 255 * 256;
constexpr uint32_t packMaxNumber = 0xFFFF;
constexpr uint32_t packEndNumber = 256;  // as the h of a match: the end

// Writes a stream's parts: bits into a byte of their own (the first bit in
// bit 7), numbers (1 or more) as interlaced Elias gamma codes, bytes as they
// come, and the end mark. The packer writes its streams with it, and the
// tests their hand-made and damaged ones.
class PackStreamWriter {
 public:
  void bit(bool b);
  void number(uint32_t v);
  void byte(uint8_t b) { out.push_back(b); }
  void end();  // the end mark: a match whose offset's high number is packEndNumber
  std::vector<uint8_t> out;

 private:
  size_t at_ = 0;    // the byte that takes the next bits
  int bitsLeft_ = 0;  // bits left in it
};

// What the packer's parse weighs besides the stream's bits, in eighths of
// a bit: each token, and each pair of bits past the first in one of its
// numbers. The loader's decoder spends far more time on a token than on a
// byte it copies (its set-up, against some 15 cycles a byte), a match the
// most (its offset's number and byte, the check of its offset), and some
// 25 cycles on each pair of a number's bits that its tables do not give at
// once; weighing them trades a little density for fewer, longer tokens.
struct PackCosts {
  uint32_t literal = 0, repeat = 0, match = 0, numberPair = 0;

  // The builder's: on real code (the loader benchmark's) some 4 % more
  // bytes than the densest parse, which load nearly a quarter faster.
  static constexpr PackCosts fastLoading() { return {12, 24, 28, 6}; }
  // The densest parse of the stream: its bits alone.
  static constexpr PackCosts densest() { return {}; }
};

// The stream for `length` bytes (1 or more), as short as the packer finds
// for those costs.
std::vector<uint8_t> packSegment(const uint8_t *data, size_t length,
                                 const PackCosts &costs = PackCosts::fastLoading());

// Decodes a stream for a segment of `length` bytes from the `available`
// bytes at `stream` into `out` (length bytes). Returns how many stream
// bytes it took, or nothing when the stream is damaged: it ends before its
// end mark, overfills the segment or ends short of it, reaches before the
// segment's start, or holds a number too large.
std::optional<size_t> unpackSegment(const uint8_t *stream, size_t available, uint8_t *out, size_t length);

// How much packSegment's streams saved, for the builder's report.
struct PackedProgram {
  std::vector<uint8_t> bytes;  // the stored program
  uint32_t packedSegments = 0;
};

// A stored program (as the normaliser leaves it) with every segment that can
// be packed and gets shorter so stored packed; segments across $A000 and
// $C000 are split where a part then packs. Segments after damage, into the
// hardware, the OS ROM area or the loader's area, and those that store into
// INITAD, stay as they are; so do those under the window unless
// `underWindow` (Profile::packsUnderWindow).
PackedProgram packProgram(const uint8_t *program, size_t length,
                          const PackCosts &costs = PackCosts::fastLoading(), bool underWindow = true);

// The stored program with every packed segment decoded into a plain one;
// nothing when a packed segment is damaged.
std::optional<std::vector<uint8_t>> unpackProgram(const uint8_t *program, size_t length);

}  // namespace cartridge
