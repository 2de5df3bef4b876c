#include "binary_load.h"

#include <stdexcept>

#include "cartridge.h"

namespace tests {

namespace {
void addWord(Bytes &out, uint16_t w) {
  out.push_back(uint8_t(w));
  out.push_back(uint8_t(w >> 8));
}
}  // namespace

Bytes segmentBytes(const Segment &segment) {
  Bytes out;
  addWord(out, segment.start);
  addWord(out, uint16_t(segment.start + segment.data.size() - 1));
  out.insert(out.end(), segment.data.begin(), segment.data.end());
  return out;
}

Bytes xex(const std::vector<Segment> &segments) {
  Bytes out{cartridge::binaryLoadMark, cartridge::binaryLoadMark};
  for (const Segment &s : segments) {
    const Bytes bytes = segmentBytes(s);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

Segment runSegment(uint16_t runad) { return {cartridge::RUNAD, {uint8_t(runad), uint8_t(runad >> 8)}}; }

Segment initSegment(uint16_t initad) {
  return {cartridge::INITAD, {uint8_t(initad), uint8_t(initad >> 8)}};
}

std::vector<Segment> parseXex(const Bytes &file) {
  std::vector<Segment> segments;
  size_t i = 0;
  auto word = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
  while (i + cartridge::segmentHeaderLength <= file.size()) {
    if (word(i) == 0xFFFF) {
      i += cartridge::binaryLoadHeaderLength;
      continue;
    }
    const uint16_t start = word(i), end = word(i + 2);
    i += cartridge::segmentHeaderLength;
    const size_t n = size_t(end - start) + 1;
    if (end < start || i + n > file.size()) throw std::runtime_error("damaged binary-load file");
    segments.push_back({start, Bytes(file.begin() + i, file.begin() + i + n)});
    i += n;
  }
  return segments;
}

}  // namespace tests
