// CAR files: a 16-byte header ("CART", type, checksum, four unused bytes;
// numbers big-endian) and the cartridge image. The machine takes type 42,
// 128 banks of 8 KB; the checksum is the sum of the image's bytes.
#include <string>

#include "impl.h"

namespace machine {

static uint32_t bigEndian(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool parseCAR(const std::vector<uint8_t>& file, std::vector<uint8_t>* image, std::string* error) {
  if (file.size() < 16 || file[0] != 'C' || file[1] != 'A' || file[2] != 'R' || file[3] != 'T') {
    *error = "not a CAR file: it does not start with \"CART\"";
    return false;
  }
  const uint32_t type = bigEndian(&file[4]);
  if (type != 42) {
    *error = "CAR type " + std::to_string(type) + " is not type 42";
    return false;
  }
  if (file.size() != 16 + kImageSize) {
    *error = "CAR file of type 42 has " + std::to_string(file.size() - 16) +
             " image bytes, not " + std::to_string(kImageSize);
    return false;
  }
  uint32_t sum = 0;
  for (size_t i = 16; i < file.size(); i++) sum += file[i];
  const uint32_t stored = bigEndian(&file[8]);
  if (sum != stored) {
    char b[96];
    std::snprintf(b, sizeof b, "CAR checksum mismatch: header says %08X, image sums to %08X", stored,
                  sum);
    *error = b;
    return false;
  }
  image->assign(file.begin() + 16, file.end());
  return true;
}

}  // namespace machine
