// Numbers written as messages and reports write them (numbers.h).
#include "numbers.h"

#include <cstdio>

namespace numbers {

std::string hex(uint32_t value, int digits) {
  char text[16];
  // `digits` is a minimum width: hex(0x12345, 4) keeps all five digits and gives "$12345".
  std::snprintf(text, sizeof text, "$%0*X", digits, unsigned(value));
  return text;
}

std::string hexBytes(const uint8_t *bytes, size_t count) {
  std::string out;
  char text[4];
  for (size_t i = 0; i < count; i++) {
    std::snprintf(text, sizeof text, "%02X", bytes[i]);
    if (i) out += ' ';
    out += text;
  }
  return out;
}

std::string grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  // Working from the right keeps the smaller indexes valid: 1048576 gets a comma at 4, then at 1.
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

}  // namespace numbers
