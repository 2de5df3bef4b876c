// Binary-load streams read segment by segment, in file form and in the
// stored form the menu's loader reads.
#include "programs.h"

#include "pack.h"

namespace cartridge {

namespace {

enum class Form { file, stored };

uint16_t word(const uint8_t *at) { return uint16_t(at[0] | at[1] << 8); }

// RUNAD..INITAD+1 as a loader leaves them segment by segment.
struct Vectors {
  uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  static_assert(atari::INITAD == atari::RUNAD + 2, "RUNAD and INITAD are one block of four bytes");

  uint16_t get(uint16_t vector) const { return word(bytes + (vector - atari::RUNAD)); }
  // The bytes of a segment's data that land in the block.
  void store(const Segment &s, const uint8_t *data) {
    const uint32_t last = uint32_t(s.first) + s.bytes;  // one past
    for (uint32_t a = s.first > atari::RUNAD ? s.first : atari::RUNAD;
         a < last && a <= atari::INITAD + 1u; a++)
      bytes[a - atari::RUNAD] = data[a - s.first];
  }
  // The INIT call after a complete segment, if INITAD asks for one.
  std::optional<uint16_t> takeInit() {
    const uint16_t init = get(atari::INITAD);
    if (init == noVector) return {};
    bytes[2] = bytes[3] = 0xFF;
    return init;
  }
};

// A segment whose end lies below its start, taken as packed: its first and
// last address swapped back, and its stream decoded, when it is sound.
void unpack(Segment &s, const uint8_t *stream, uint32_t length) {
  const uint16_t first = s.last, last = s.first;
  if (!packableRange(first, last)) return;
  std::vector<uint8_t> data(uint32_t(last - first) + 1);
  const uint32_t from = s.header + segmentHeaderLength;
  const auto taken = unpackSegment(stream + from, length - from, data.data(), data.size());
  if (!taken) return;
  s.first = first;
  s.last = last;
  s.packed = true;
  s.unpacked = std::move(data);
  s.bytes = s.length();
  s.stored = uint32_t(*taken);
}

StreamReading read(const uint8_t *stream, uint32_t length, Form form) {
  StreamReading r;
  if (length < binaryLoadHeaderLength || stream[0] != binaryLoadMark ||
      stream[1] != binaryLoadMark) {
    r.end = StreamEnd::noHeader;
    return r;
  }
  Vectors vectors;
  uint32_t at = binaryLoadHeaderLength;
  r.kept = at;
  do {
    if (form == Form::file && length - at >= 2 && stream[at] == binaryLoadMark &&
        stream[at + 1] == binaryLoadMark) {
      r.droppedHeaders.push_back(at);
      at += binaryLoadHeaderLength;
    }
    if (length - at < segmentHeaderLength) {
      r.end = StreamEnd::cutInHeader;
      break;
    }
    Segment s;
    s.header = at;
    s.first = word(stream + at);
    s.last = word(stream + at + 2);
    if (form == Form::stored && s.endBelowStart()) unpack(s, stream, length);
    if (form == Form::stored && !r.refused &&
        (s.endBelowStart() || reachesLoaderArea(s.first, s.last)))
      r.refused = r.segments.size();
    if (s.endBelowStart()) {
      r.segments.push_back(s);
      r.end = StreamEnd::endBelowStart;
      break;
    }
    at += segmentHeaderLength;
    const uint32_t room = length - at;
    if (!s.packed) s.bytes = s.stored = s.length() < room ? s.length() : room;
    if (setsVector(s.first, s.last, atari::RUNAD)) r.coversRun = true;
    if (setsVector(s.first, s.last, atari::INITAD)) r.coversInit = true;
    if (!r.refused) {
      vectors.store(s, s.packed ? s.unpacked.data() : stream + at);
      if (s.bytes == s.length()) s.init = vectors.takeInit();
    }
    at += s.stored;
    r.kept = at;
    r.segments.push_back(s);
    if (s.bytes < s.length()) {
      r.end = StreamEnd::cutInData;
      break;
    }
  } while (at < length);
  if (vectors.get(atari::RUNAD) != noVector) r.run = vectors.get(atari::RUNAD);
  return r;
}

}  // namespace

std::vector<uint16_t> StreamReading::initCalls() const {
  std::vector<uint16_t> calls;
  for (const Segment &s : segments)
    if (s.init) calls.push_back(*s.init);
  return calls;
}

StreamReading readFile(const uint8_t *stream, uint32_t length) {
  return read(stream, length, Form::file);
}

StreamReading readStored(const uint8_t *stream, uint32_t length) {
  return read(stream, length, Form::stored);
}

void writeRunSegment(uint8_t *out, uint16_t address) {
  using atari::RUNAD;
  const uint8_t segment[runSegmentLength] = {uint8_t(RUNAD),      uint8_t(RUNAD >> 8),
                                             uint8_t(RUNAD + 1),  uint8_t((RUNAD + 1) >> 8),
                                             uint8_t(address),    uint8_t(address >> 8)};
  for (uint32_t i = 0; i < runSegmentLength; i++) out[i] = segment[i];
}

}  // namespace cartridge
