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
  const cartridge::StreamReading reading = cartridge::readFile(file.data(), uint32_t(file.size()));
  if (reading.end != cartridge::StreamEnd::clean)
    throw std::runtime_error("damaged binary-load file");
  std::vector<Segment> segments;
  for (const cartridge::Segment &s : reading.segments)
    segments.push_back({s.first, Bytes(file.begin() + s.data(), file.begin() + s.data() + s.bytes)});
  return segments;
}

}  // namespace tests
