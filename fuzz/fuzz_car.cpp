// Fuzz target: any bytes as a cartridge file, through the CAR reader and
// the whole check.

#include <cstddef>

#include "check_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::checkCartridgeFile(std::vector<uint8_t>(data, data + size));
  return 0;
}
