// Stored programs read segment by segment, as the menu's loader reads them.
#include "cartridge.h"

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
    layout.segments.push_back(segment);
    if (segment.last < segment.first) {
      layout.end = ProgramEnd::endBelowStart;
      layout.endAt = at;
      return layout;
    }
    at += segmentHeaderLength;
    const uint32_t data = uint32_t(segment.last - segment.first) + 1;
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
