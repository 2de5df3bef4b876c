// loader_cost: the program loader's cost per data byte on the test machine,
// from its call to its return, over 32 KB of data: headers, the INIT tests
// and each run's and each bank's overhead included. Three programs:
//   - one 32 KB segment into plain RAM, $2000..$9FFF;
//   - 32 KB into RAM under the cartridge window: the window holds 8 KB, so
//     four segments of $A000..$BFFF;
//   - the 32 KB segment into plain RAM again, stored from 3 bytes before a
//     bank's end, so that its header straddles the bank boundary and no
//     source page starts where a destination page does.
// And the compressed figures: a program of real code (real_code.c, much of
// cc65's runtime library, about 32 KB in one segment) stored packed, its
// size beside that of the densest parse of the same stream (the packer
// weighing bits alone) and its cycles per byte loaded; and the same code
// packed under the window, for comparison.
// Each program ends with its run segment. The display is off during the
// load, so ANTIC takes no cycles; the vertical blank's short form (CRITIC 1)
// runs once a frame and is counted too.
#include <cstdio>
#include <stdexcept>

#include "menu.h"
#include "pack.h"
#include "programs.h"

using namespace menutest;

namespace {

constexpr uint32_t kData = 32768;
// A few per cent: the packed program may store at most this share of the
// bytes that the densest parse of the same stream stores.
constexpr double kDensestShare = 1.05;

Bytes data(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

// The loader's cycles for the program as entry 0, or as entry 1 behind a
// padding entry of `padding` stored bytes.
uint64_t loadCycles(const Bytes& program, uint32_t padding = 0, bool packed = false) {
  std::vector<ListEntry> entries;
  if (padding) entries.push_back({"Padding", xex({{0x4000, Bytes(padding - 12, 0)}, runSegment(0x4000)})});
  entries.push_back({"Load", program});
  const Bytes car = packed ? buildCart(entries, {"--pack", "all"}) : buildCart(entries);
  auto m = boot(car);
  if (padding) {
    if (!m->runUntilPC(label("menu_loop")).reached()) throw std::runtime_error("the menu did not come up");
    m->holdKey(0x15);  // B
  }
  if (runToLoader(*m) < 0) throw std::runtime_error("the loader was not called");
  const uint16_t ret = loaderReturn(*m);
  const uint64_t start = m->cycles();
  if (!m->runUntilPC(ret, 300).reached()) throw std::runtime_error("the loader did not return");
  return m->cycles() - start;
}

void report(const char* what, uint64_t cycles, int target, uint32_t bytes = kData) {
  const double perByte = double(cycles) / bytes;
  std::printf("  %-52s %6.2f  (target: at most %d)%s\n", what, perByte, target, perByte > target ? "  MISSED" : "");
}

}  // namespace

int main() {
  try {
    const Bytes plain = xex({{0x2000, data(kData)}, runSegment(0x2000)});
    std::vector<Segment> windowSegments;
    for (int i = 0; i < 4; ++i) windowSegments.push_back({0xA000, data(kData / 4)});
    windowSegments.push_back(runSegment(0xA000));
    const Bytes window = xex(windowSegments);

    std::printf("loader: CPU cycles per data byte over 32 KB, from its call to its return\n");
    report("into plain RAM, $2000..$9FFF", loadCycles(plain), 16);
    report("into RAM under the window, 4 x $A000..$BFFF", loadCycles(window), 24);
    report("into plain RAM, stored across a bank boundary", loadCycles(plain, cartridge::bankSize - 3), 16);

    const Bytes real = readFile(REAL_CODE_XEX);
    const cartridge::StreamReading reading = cartridge::readStored(real.data(), uint32_t(real.size()));
    Bytes code;  // the bytes the program loads, in their order
    for (const cartridge::Segment& s : reading.segments)
      code.insert(code.end(), &real[s.data()], &real[s.data()] + s.length());
    const size_t stored = cartridge::packProgram(real.data(), real.size()).bytes.size();
    const size_t densest =
        cartridge::packProgram(real.data(), real.size(), cartridge::PackCosts::densest()).bytes.size();
    std::printf("compressed: %zu bytes of real code in %zu stored bytes: %zu packed (%.1f%%), %zu in the densest "
                "parse (%.1f%%)\n",
                code.size(), real.size(), stored, 100.0 * double(stored) / double(real.size()), densest,
                100.0 * double(densest) / double(real.size()));
    const double overDensest = double(stored) / double(densest);
    std::printf("  %-52s %6.3f  (target: at most %.2f)%s\n", "stored bytes over the densest parse's", overDensest,
                kDensestShare, overDensest > kDensestShare ? "  MISSED" : "");
    std::printf("compressed: CPU cycles per byte loaded\n");
    report("packed, into plain RAM", loadCycles(real, 0, true), 60, uint32_t(code.size()));

    // The same code under the window: four segments of its first 32 KB.
    std::vector<Segment> underWindow;
    for (uint32_t at = 0; at + 0x2000 <= code.size() && underWindow.size() < 4; at += 0x2000)
      underWindow.push_back({0xA000, Bytes(code.begin() + at, code.begin() + at + 0x2000)});
    const uint32_t underBytes = uint32_t(underWindow.size()) * 0x2000;
    underWindow.push_back(runSegment(0xA000));
    const double perByte = double(loadCycles(xex(underWindow), 0, true)) / underBytes;
    std::printf("  %-52s %6.2f  (no target)\n", "packed, into RAM under the window", perByte);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loader_cost: %s\n", e.what());
    return 1;
  }
  return 0;
}
