/*
 * Makes the inputs for builder tests, runs the real program on them and cuts its results into
 * comparable pieces. buildCartridge writes the menu list and program files into the test's folder,
 * runs tarvolin there and keeps status, output and the resulting file together. The Cartridge
 * accessors then read parts of that file, and messages() strips the banner from the output.
 */
#include "support.h"

#include <stdexcept>

namespace {

Segment segmentFrom(uint16_t start, uint32_t length, uint8_t seed) {
  Bytes data(length);
  // i * 7 repeats every 256 bytes; adding i >> 8 makes neighbouring pages differ, so data that
  // lands a page off shows.
  for (uint32_t i = 0; i < length; i++) data[i] = uint8_t(i * 7 + seed * 31 + (i >> 8));
  return {start, data};
}

}  // namespace

Bytes segmentOfLength(uint16_t start, uint32_t length, uint8_t seed) {
  return segmentBytes(segmentFrom(start, length, seed));
}

Bytes programOfLength(uint32_t length, uint8_t seed, bool setsRun) {
  // 13 is the smallest file with a run segment: 2 header bytes, 4 + 1 for one data byte, 6 for the
  // run segment.
  if (length < 13) throw std::invalid_argument("program too short");
  const uint32_t most = 0x8000;  // data bytes in one segment
  std::vector<Segment> segments;
  uint32_t rest = length - 2 - (setsRun ? 6 : 0);  // less the $FF $FF header and the run segment
  while (rest > 0) {
    uint32_t data = rest - 4;
    // A remainder of 1 to 4 bytes could not hold a segment header and data, so this segment gives
    // up 8 bytes. With rest = 32774 a full segment would leave 2; taking 32760 leaves 10, a header
    // and 6 data bytes.
    if (rest > 4 + most) data = (rest - 4 - most <= 4) ? most - 8 : most;
    segments.push_back(segmentFrom(0x2000, data, uint8_t(seed + segments.size())));
    rest -= 4 + data;
  }
  if (setsRun) segments.push_back(runSegment(0x2000));
  return xex(segments);
}

Bytes Cartridge::slot(uint32_t k) const { return bytes(cartridge::slotAt(k), slotSize); }
Bytes Cartridge::row(uint32_t k) const { return bytes(cartridge::rowAt(k), titleRowLength); }
Bytes Cartridge::bytes(uint32_t offset, uint32_t length) const {
  // Gives empty Bytes, not a shortened range, when the file is too short or the range ends past
  // the image.
  if (car.size() < carLength || offset + length > imageLength) return {};
  return Bytes(image() + offset, image() + offset + length);
}

Bytes position(bool flagged, uint32_t offset) {
  Bytes slot(slotSize);
  cartridge::encodeSlot(slot.data(), offset, flagged);
  return slot;
}

std::string tarvolinProgram() { return TARVOLIN_PROGRAM; }

RunResult runTarvolin(const TempDir &dir, const std::vector<std::string> &args) {
  RunOptions options;
  options.workingDir = dir.path();
  return runProgram(tarvolinProgram(), args, options);
}

Build buildCartridge(const TempDir &dir, const std::string &menu,
                     const std::vector<std::pair<std::string, Bytes>> &files) {
  writeText(dir / "menu.txt", menu);
  for (const auto &file : files) writeFile(dir / file.first, file.second);
  Build build;
  RunResult run = runTarvolin(dir, {"menu.txt", "out.car"});
  build.status = run.status;
  build.output = run.output;
  build.cart.car = readFile(dir / "out.car");
  return build;
}

std::string messages(const std::string &output) {
  const std::string banner = "Tarvolin - ver: ";
  size_t lineEnd = output.find('\n');
  // The shortest valid output is the banner line and one empty line, which gives "". Other output
  // returns a marker text, so a comparison with "" fails too.
  if (output.compare(0, banner.size(), banner) != 0 || lineEnd == std::string::npos ||
      output.size() < lineEnd + 2 || output.back() != '\n')
    return "<no banner>";
  return output.substr(lineEnd + 1, output.size() - lineEnd - 2);
}
