// loader_cost: the program loader's cost per data byte on the test machine.
// Two carts each hold one program: a 32 KB segment, and a 1-byte segment of
// the same shape. The cycles from the loader's call to its return differ by
// the data bytes alone, so their difference over 32,767 bytes is the cost of
// one byte through the read stub, the write stub, the tests and advances.
// The display is off during the load, so ANTIC takes no cycles; the vertical
// blank's short form (CRITIC 1) runs once a frame and is counted too.
#include <cstdio>
#include <stdexcept>

#include "support.h"

using namespace menutest;

static uint64_t loadCycles(size_t segmentLength) {
  Bytes data(segmentLength);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  auto m = boot(buildCart({{"Load", xex({{0x3000, data}, runSegment(0x3000)})}}));
  if (!m->runUntilPC(label("load_entry")).reached()) throw std::runtime_error("the loader was not called");
  const uint16_t ret = loaderReturn(*m);
  uint64_t start = m->cycles();
  if (!m->runUntilPC(ret, 200).reached()) throw std::runtime_error("the loader did not return");
  return m->cycles() - start;
}

int main() {
  try {
    const size_t big = 32768;
    uint64_t full = loadCycles(big), one = loadCycles(1);
    std::printf("loader: %.2f CPU cycles per data byte (%zu-byte segment, %llu cycles in all)\n",
                double(full - one) / double(big - 1), big, static_cast<unsigned long long>(full));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loader_cost: %s\n", e.what());
    return 1;
  }
  return 0;
}
