/*
 * Makes binary-load files in memory and takes them apart again. The makers gather a list of
 * segments and hand it to xex, which writes one $FF $FF header and lays them end to end, with the
 * run segment last. Those that aim at an exact length count each segment's 4 header bytes as well
 * as its data. parseXex goes the other way through the cartridge reader, and withMark uses it to
 * borrow the mark program's segments.
 */
#include "binary_load.h"

#include <random>
#include <stdexcept>

#include "cartridge.h"
#include "pack.h"

namespace tests {

namespace {

void addWord(Bytes &out, uint16_t w) {
  out.push_back(uint8_t(w));
  out.push_back(uint8_t(w >> 8));
}

Segment segmentFrom(uint16_t start, uint32_t length, uint8_t seed) {
  Bytes data(length);
  // i * 7 alone repeats every 256 bytes; i >> 8 shifts each page by one, so byte 256 is byte 0
  // plus one.
  for (uint32_t i = 0; i < length; i++) data[i] = uint8_t(i * 7 + seed * 31 + (i >> 8));
  return {start, data};
}

}  // namespace

Bytes segmentBytes(const Segment &segment) {
  Bytes out;
  addWord(out, segment.start);
  // The last address is inclusive: 3 bytes at $2000 give the header 00 20 02 20.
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

Bytes segmentOfLength(uint16_t start, uint32_t length, uint8_t seed) {
  return segmentBytes(segmentFrom(start, length, seed));
}

Bytes programOfLength(uint32_t length, uint8_t seed, bool setsRun) {
  if (length < 13) throw std::invalid_argument("program too short");
  const uint32_t most = 0x8000;  // data bytes in one segment
  std::vector<Segment> segments;
  uint32_t rest = length - 2 - (setsRun ? 6 : 0);  // less the $FF $FF header and the run segment
  while (rest > 0) {
    uint32_t data = rest - 4;
    // A full segment must not leave 1 to 4 bytes, too few for another header and a data byte. With
    // rest 32774 a full one would leave 2, so this one takes 32760 and leaves 10: a header and 6
    // bytes.
    if (rest > 4 + most) data = (rest - 4 - most <= 4) ? most - 8 : most;
    segments.push_back(segmentFrom(0x2000, data, uint8_t(seed + segments.size())));
    rest -= 4 + data;
  }
  if (setsRun) segments.push_back(runSegment(0x2000));
  return xex(segments);
}

Bytes markProgram(uint8_t mark, const std::vector<Segment> &extra) {
  // LDA takes 2 bytes and STA 3, so the JMP sits at offset 5 and jumps to itself.
  const uint16_t loop = kMarkCode + 5;
  std::vector<Segment> segments = {{kMarkCode,
                                    {0xA9, mark,                                        // LDA #mark
                                     0x8D, kMarkAddr & 0xFF, kMarkAddr >> 8,            // STA mark address
                                     0x4C, uint8_t(loop & 0xFF), uint8_t(loop >> 8)}}};  // JMP *
  segments.insert(segments.end(), extra.begin(), extra.end());
  segments.push_back(runSegment(kMarkCode));
  return xex(segments);
}

Bytes markProgramOfLength(uint8_t mark, uint32_t length) {
  // Measured from the program itself, 20 bytes as it stands, so a change to its code needs no
  // change here.
  const uint32_t bare = uint32_t(markProgram(mark).size());
  std::vector<Segment> extra;
  uint32_t rest = length - bare;
  while (rest > 0) {
    uint32_t data = std::min<uint32_t>(rest - 4, 0x4000);
    if (rest - 4 - data > 0 && rest - 4 - data < 5) data -= 8;
    extra.push_back({0x4000, Bytes(data, uint8_t(mark ^ 0x5A))});
    rest -= 4 + data;
  }
  Bytes program = markProgram(mark, extra);
  if (program.size() != length) throw std::runtime_error("mark program of the wrong length");
  return program;
}

Bytes codeLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const uint8_t op[] = {0xA9, 0x8D, 0xAD, 0x20, 0x4C, 0xD0, 0x60, 0xE8, 0xC8, 0x00};
    b.push_back(op[rng() % 10]);
    if (rng() % 3) b.push_back(uint8_t(rng() % 16));
    if (rng() % 2) b.push_back(uint8_t(0x20 + rng() % 4));
    if (rng() % 97 == 0) b.insert(b.end(), rng() % 300, uint8_t(rng()));
  }
  b.resize(n);
  return b;
}

Bytes withMark(std::vector<Segment> segments, uint8_t mark) {
  // Parsing drops the $FF $FF header, which xex then writes once for the whole list.
  const std::vector<Segment> tail = parseXex(markProgram(mark));
  segments.insert(segments.end(), tail.begin(), tail.end());
  return xex(segments);
}

Bytes programWith(const Bytes &code, const Bytes &init, int initCalls) {
  Bytes main = code;
  // The address of the JMP itself, just after the code. With an init routine the code must stay
  // within 3581 bytes, or the segment at $2E00 loads over its end.
  const uint16_t loop = uint16_t(0x2000 + main.size());
  main.insert(main.end(), {0x4C, uint8_t(loop & 0xFF), uint8_t(loop >> 8)});
  std::vector<Segment> segments = {{0x2000, main}};
  if (!init.empty()) {
    segments.push_back({0x2E00, init});
    // These come after the routine's own segment: INITAD is called as soon as it is loaded, so the
    // routine must already be in memory.
    for (int i = 0; i < initCalls; i++) segments.push_back(initSegment(0x2E00));
  }
  segments.push_back(runSegment(0x2000));
  return xex(segments);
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
