// Stored programs read segment by segment, as the menu's loader reads them.
#include "cartridge.h"

#include <vector>

#include "pack.h"

namespace cartridge {

ProgramLayout readSegments(const uint8_t *program, uint32_t length) {
  ProgramLayout layout;
  if (length < binaryLoadHeaderLength || program[0] != binaryLoadMark ||
      program[1] != binaryLoadMark) {
    layout.end = ProgramEnd::noHeader;
    return layout;
  }
  uint32_t at = binaryLoadHeaderLength;
  do {
    if (length - at < segmentHeaderLength) {
      layout.end = ProgramEnd::cutInHeader;
      layout.endAt = at;
      return layout;
    }
    Segment segment;
    segment.header = at;
    segment.first = uint16_t(program[at] | program[at + 1] << 8);
    segment.last = uint16_t(program[at + 2] | program[at + 3] << 8);
    if (segment.last < segment.first) {
      // Packed: sound when its range may be packed and its stream fills it.
      const Segment swapped{segment.last, segment.first, at, true, 0};
      if (packableRange(swapped.first, swapped.last)) {
        std::vector<uint8_t> out(uint32_t(swapped.last - swapped.first) + 1);
        const uint32_t from = at + segmentHeaderLength;
        if (auto taken = unpackSegment(program + from, length - from, out.data(), out.size())) {
          layout.segments.push_back(swapped);
          layout.segments.back().stored = uint32_t(*taken);
          at = from + uint32_t(*taken);
          continue;
        }
      }
      layout.segments.push_back(segment);
      layout.end = ProgramEnd::endBelowStart;
      layout.endAt = at;
      return layout;
    }
    layout.segments.push_back(segment);
    at += segmentHeaderLength;
    const uint32_t data = uint32_t(segment.last - segment.first) + 1;
    layout.segments.back().stored = data;
    if (length - at < data) {
      layout.end = ProgramEnd::cutInData;
      layout.endAt = length;
      return layout;
    }
    at += data;
  } while (at < length);
  return layout;
}

}  // namespace cartridge
