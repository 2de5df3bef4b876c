// Numbers as the project's messages and reports write them, said once:
// addresses and bytes in hex with the Atari's "$", byte dumps, and counts
// with their digits grouped by commas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace numbers {

// "$" and `digits` upper-case hex digits: hex(0x2E0, 4) is "$02E0".
std::string hex(uint32_t value, int digits);
inline std::string hex2(uint8_t value) { return hex(value, 2); }
inline std::string hex4(uint16_t value) { return hex(value, 4); }
// Bytes as two hex digits each, a space between: "FF FF 00 20".
std::string hexBytes(const uint8_t *bytes, size_t count);
// The decimal digits in groups of three: "1,048,576".
std::string grouped(uint64_t value);

}  // namespace numbers
