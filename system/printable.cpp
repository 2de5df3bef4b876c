// Text made safe to print (see printable.h).

#include "printable.h"

#include <cstdio>

namespace {

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

size_t printableLength(const uint8_t *s) {
  uint8_t b = s[0];
  if (b >= 0x20 && b < 0x7F) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    if (!isContinuation(s[1]) || (b == 0xC2 && s[1] < 0xA0)) return 0;
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    uint8_t low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    if (s[1] < low || s[1] > high || !isContinuation(s[2])) return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    uint8_t low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    if (s[1] < low || s[1] > high || !isContinuation(s[2]) || !isContinuation(s[3])) return 0;
    return 4;
  }
  return 0;
}

std::string printable(const std::string &text) {
  std::string out;
  // c_str() ends in a NUL, which printableLength never reads past; a NUL
  // inside the text shows as \x00.
  const uint8_t *s = reinterpret_cast<const uint8_t *>(text.c_str());
  const uint8_t *end = s + text.size();
  while (s < end) {
    size_t n = printableLength(s);
    if (n == 0) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", *s++);
      out += escape;
    } else {
      out.append(reinterpret_cast<const char *>(s), n);
      s += n;
    }
  }
  return out;
}
