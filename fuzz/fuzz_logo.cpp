// Fuzz target: a logo file of any length and content.

#include "fuzz_support.h"
#include "tarvolin.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  fuzz::serveFile("logo.bin", std::vector<uint8_t>(data, data + size));

  // The image is the same before every execution: the checks below make
  // sure that only the logo area changed, and it is put back at the end.
  static uint8_t before[imageLength];
  static uint8_t image[imageLength];
  static bool prepared = false;
  if (!prepared) {
    fuzz::prepareImage(before);
    memcpy(image, before, imageLength);
    prepared = true;
  }
  addLogo(image, "logo.bin", logoInputLength, logoPixelsPerByte);

  // Pixel x of row r is file byte 256 r + x; a short file repeats its last
  // byte, an empty one is all background; any byte but 0 is foreground.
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
                           imageLength - logoArea - logoAreaLength) == 0,
                "the logo packer writes the logo area only");
  memcpy(image + logoArea, before + logoArea, logoAreaLength);
  return 0;
}
