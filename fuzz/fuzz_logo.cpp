// Fuzz target: a logo of any length and content, through a build of an
// empty menu list in memory.

#include <cstring>

#include "fuzz_support.h"
#include "stages.h"

using namespace cartridge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cartridge of the same list without a logo: only the logo area may
  // differ from it.
  static builder::BuildInput input;
  static builder::BuildResult without;
  if (without.car.empty()) {
    without = builder::buildCartridge(input);
    fuzz::require(without.writable(), "an empty list builds");
  }
  // The program hands the build no more than the logo's pixels.
  input.logo = std::vector<uint8_t>(data, data + (size < builder::logoPixels ? size : builder::logoPixels));
  static builder::BuildResult result;
  builder::buildCartridge(input, result);
  input.logo.reset();
  fuzz::require(result.writable() && result.messages.empty(), "a logo gives no message");
  const uint8_t* image = result.image();
  const uint8_t* before = without.image();

  // Pixel x of row r is byte 256 r + x; a short logo repeats its last byte,
  // an empty one is all background; any byte but 0 is foreground.
  for (uint32_t i = 0; i < logoAreaLength; i++) {
    uint8_t expected = 0;
    for (uint32_t bit = 0; bit < 8; bit++) {
      size_t pixel = size_t(i) * 8 + bit;
      uint8_t value = pixel < size ? data[pixel] : size > 0 ? data[size - 1] : 0;
      if (value != 0) expected |= uint8_t(0x80 >> bit);
    }
    fuzz::require(image[logoArea + i] == expected, "the logo area holds the picture's bits");
  }
  fuzz::require(memcmp(image, before, logoArea) == 0 &&
                    memcmp(image + logoArea + logoAreaLength, before + logoArea + logoAreaLength,
                           writtenProfile.imageLength() - logoArea - logoAreaLength) == 0,
                "the logo packer writes the logo area only");
  return 0;
}
