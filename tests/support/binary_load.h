// Binary-load files for the tests: made from segments, the mark program,
// and files taken apart.
#pragma once

#include <cstdint>
#include <vector>

#include "files.h"
#include "pack.h"

namespace tests {

// A segment: its first address and its bytes.
struct Segment {
  uint16_t start;
  Bytes data;
};

// The segment's header (first and last address) and data.
Bytes segmentBytes(const Segment &segment);
// $FF $FF, then each segment.
Bytes xex(const std::vector<Segment> &segments);
// Segments that store RUNAD or INITAD.
Segment runSegment(uint16_t runad);
Segment initSegment(uint16_t initad);

// A segment's bytes (header and data) of `length` data bytes that differ by
// `seed`.
Bytes segmentOfLength(uint16_t start, uint32_t length, uint8_t seed = 0);
// A binary-load file exactly `length` bytes long (at least 13) of segments at
// $2000. With `setsRun` its last segment sets RUNAD, so normalising leaves it
// as it is; without, normalising appends a run segment. The data differ by
// `seed`.
Bytes programOfLength(uint32_t length, uint8_t seed = 1, bool setsRun = true);

// A program that stores `mark` at kMarkAddr and loops: the way the tests
// see which entry was started. Code at kMarkCode, run through RUNAD; `extra`
// segments are loaded between the code and the run segment.
constexpr uint16_t kMarkAddr = 0x0600;
constexpr uint16_t kMarkCode = 0x2000;
Bytes markProgram(uint8_t mark, const std::vector<Segment> &extra = {});
// A mark program of exactly `length` stored bytes: its data in segments of
// 16 KB at most at $4000, each byte (mark ^ $5A).
Bytes markProgramOfLength(uint8_t mark, uint32_t length);

// Data that packs as programs do: instructions from a small set, operands
// that repeat, now and then a stretch of one byte. The same for a seed.
Bytes codeLike(size_t n, uint32_t seed);

// A packed stream written bit by bit, for the damaged and hand-made streams
// the packer never writes.
using StreamWriter = cartridge::PackStreamWriter;

// The mark program's code and run segments after the given ones: the
// program ends up storing `mark` at kMarkAddr and looping at kMarkCode + 5.
Bytes withMark(std::vector<Segment> segments, uint8_t mark = 7);

// A program at $2000 that runs `code` and then loops; an INIT routine at
// $2E00, `init`, called `initCalls` times (none without `init`).
Bytes programWith(const Bytes &code, const Bytes &init = {}, int initCalls = 1);

// The segments of a well-formed binary-load file (inner $FF $FF headers
// dropped, as a DOS reads it); throws std::runtime_error for a damaged one.
std::vector<Segment> parseXex(const Bytes &file);

}  // namespace tests
