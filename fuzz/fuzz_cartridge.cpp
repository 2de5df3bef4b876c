// Fuzz target: a valid CAR container of type 42 whose image starts with the
// input: the menu bank (entry table, logo, titles, the menu's code) and the
// program banks after it are what is mutated; the rest of the image is as a
// build leaves it (fill and bank tails), and the header's checksum is right.

#include <algorithm>

#include "cartridge.h"
#include "check_support.h"
#include "stages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cartridge;
  static std::vector<uint8_t> file(cartridge::writtenCarLength);
  uint8_t* image = file.data() + carHeaderLength;
  builder::writeEmptyImage(image);
  std::copy(data, data + std::min<size_t>(size, cartridge::writtenProfile.imageLength()), image);
  writeCarHeader(file.data(), imageChecksum(image, cartridge::writtenProfile.imageLength()));
  fuzz::checkCartridgeFile(file);
  return 0;
}
