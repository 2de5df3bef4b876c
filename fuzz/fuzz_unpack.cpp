// Fuzz target: the decoder of packed segments on arbitrary streams, and the
// packer's round trip on arbitrary data. The first two bytes are the
// segment's length; the rest is the stream, and also the data packed.

#include "fuzz_support.h"
#include "pack.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t length = 1 + ((data[0] | data[1] << 8) & 0x3FFF);
  const uint8_t* rest = data + 2;
  const size_t restSize = size - 2;

  // The stream exactly as large as the input, so a read past it is caught.
  std::vector<uint8_t> stream(rest, rest + restSize), out(length);
  if (auto taken = cartridge::unpackSegment(stream.data(), stream.size(), out.data(), out.size())) {
    fuzz::require(*taken <= stream.size(), "the decoder takes no more than the stream");
    std::vector<uint8_t> again(length);
    fuzz::require(cartridge::unpackSegment(stream.data(), *taken, again.data(), length) == taken,
                  "the stream ends itself: its bytes alone decode it");
    fuzz::require(again == out, "decoding is repeatable");
  }

  if (restSize) {
    const std::vector<uint8_t> packed = cartridge::packSegment(rest, restSize);
    std::vector<uint8_t> back(restSize);
    const auto taken = cartridge::unpackSegment(packed.data(), packed.size(), back.data(), back.size());
    fuzz::require(taken && *taken == packed.size(), "a packed stream decodes to its end");
    fuzz::require(back == std::vector<uint8_t>(rest, rest + restSize), "the data come back");
    fuzz::require(packed.size() <= restSize + restSize / 256 + 8, "a stream is at most a little longer than its data");
  }
  return 0;
}
