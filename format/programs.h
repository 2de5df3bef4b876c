// Binary-load streams (the programs), read once for everyone: the builder's
// normaliser, tarvolin-check, the tests and the fuzzers.
//
// A stream is $FF $FF, then segments back to back, each its first and last
// address (little-endian) and the bytes between. A segment that covers both
// bytes of RUNAD ($02E0) sets the run address; of INITAD ($02E2), an
// initialisation routine that a loader calls as soon as that segment is in.
//
// It is read in one of two forms:
//   file form    a program file as a DOS loads it: a later $FF $FF pair in
//                front of a segment is a header again, and is dropped (one
//                pair per segment; a second pair right behind it is read as
//                a first address of $FFFF). The builder's normaliser brings
//                a file into the stored form by this reading.
//   stored form  a stored program, as the menu's loader reads it from its
//                slot's position to the next slot's: the $FF $FF header once,
//                then segments back to back; a later $FF $FF is a first
//                address of $FFFF. The loader refuses a segment whose end
//                lies below its start, and one that reaches into its own
//                area at the top of the stack page, before writing any of
//                it: the menu cold-starts instead.
//                A stored segment may be packed (the stream is pack.h's):
//                its header then holds its last address first and its
//                first address second, so that it reads as an end below
//                its start, which no plain stored segment has; the stream
//                follows and ends itself. A packed segment lies wholly in
//                $0000..$9FFF or wholly in $A000..$BFFF. The loader refuses
//                one elsewhere, and cold-starts on a stream that is cut
//                short or does not fill its segment exactly, writing what
//                it decoded up to there.
// Either way reading stops at the end of the bytes, at a header cut short
// and at a segment whose end lies below its start.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "atari.h"

namespace cartridge {

constexpr uint8_t binaryLoadMark = 0xFF;  // a stream starts with two of them
constexpr uint32_t binaryLoadHeaderLength = 2;
constexpr uint32_t segmentHeaderLength = 4;  // first address, last address
constexpr uint32_t runSegmentLength = segmentHeaderLength + 2;
// The two vectors of the standard are the OS's (atari.h), named here too.
using atari::INITAD;
using atari::RUNAD;
constexpr uint16_t noVector = 0xFFFF;  // RUNAD or INITAD as the loader presets them

// Whether a segment from `start` to `end` stores both bytes of the vector at
// `vector` (RUNAD or INITAD).
constexpr bool setsVector(uint32_t start, uint32_t end, uint16_t vector) {
  return start <= vector && end > vector;
}
// The 6 bytes of a segment that sets RUNAD to `address`.
void writeRunSegment(uint8_t *out, uint16_t address);

// The loader keeps its code, its state and the stack it uses at the top of
// the stack page while it loads (LOADER_AREA in menu/page1.inc).
constexpr uint16_t loaderAreaStart = 0x01B0;
constexpr uint16_t loaderAreaEnd = 0x01FF;
constexpr bool reachesLoaderArea(uint16_t first, uint16_t last) {
  return first <= loaderAreaEnd && last >= loaderAreaStart;
}

// A segment as read. Offsets count from the start of the stream.
struct Segment {
  uint16_t first = 0;
  uint16_t last = 0;
  uint32_t header = 0;  // where its four header bytes start
  uint32_t bytes = 0;   // the data bytes the stream holds of it: all of them,
                        // fewer for the one the stream ends in, none for one
                        // whose end lies below its start
  // The INIT call made once the segment is complete: INITAD as its bytes
  // left it, when that is not $FFFF (the loader then sets it to $FFFF again).
  std::optional<uint16_t> init;
  // Stored form: packed, its data decoded from the stream here.
  bool packed = false;
  std::vector<uint8_t> unpacked;
  // The bytes after its header that the stream holds of it: `bytes`, or
  // its stream's length when packed.
  uint32_t stored = 0;

  uint32_t data() const { return header + segmentHeaderLength; }
  // Its length by its addresses (its end not below its start).
  uint32_t length() const { return uint32_t(last - first) + 1; }
  bool endBelowStart() const { return last < first; }
};

// How the stream ends. Anything but `clean` is damaged data to the loader.
enum class StreamEnd {
  clean,         // right after a segment's last byte
  noHeader,      // it does not start with $FF $FF (or is shorter)
  cutInHeader,   // it ends inside a segment header, or right after a $FF $FF
  cutInData,     // it ends inside the last segment's data
  endBelowStart  // the last segment's end lies below its start (stored
                 // form: and it is no sound packed segment)
};

struct StreamReading {
  // Every segment whose header is read in full, in stream order; the last
  // is the one the stream ends in when it ends in data or below its start.
  std::vector<Segment> segments;
  StreamEnd end = StreamEnd::clean;
  // One past the last byte of the last segment read (its data as far as the
  // stream holds it); 2 when none is. What follows is the header cut short
  // or the segment that ends below its start.
  uint32_t kept = 0;
  // File form: where each $FF $FF pair that is dropped starts.
  std::vector<uint32_t> droppedHeaders;
  // Stored form: the index of the first segment the loader refuses (its end
  // below its start, or it reaches into the loader's area); the loader
  // cold-starts there, and the vectors below stop there.
  std::optional<size_t> refused;
  // Whether a segment read, by its addresses, covers both bytes of RUNAD or
  // of INITAD, also when the stream ends in its data (the normaliser's rule;
  // one whose end lies below its start does not count).
  bool coversRun = false;
  bool coversInit = false;
  // RUNAD as the segments loaded leave it, when that is not $FFFF.
  std::optional<uint16_t> run;

  // A binary-load program: the header and at least one segment read whole-
  // headed with its end not below its start.
  bool isProgram() const { return !segments.empty() && !segments.front().endBelowStart(); }
  // The builder adds a run segment to a file that sets neither vector.
  bool needsRunSegment() const { return isProgram() && !coversRun && !coversInit; }
  // The INIT calls the loader makes, in order.
  std::vector<uint16_t> initCalls() const;
};

StreamReading readFile(const uint8_t *stream, uint32_t length);
StreamReading readStored(const uint8_t *stream, uint32_t length);

}  // namespace cartridge
