// POKEY's keyboard and RANDOM.
#include "pokey.h"

#include <vector>

#include "machine.h"

namespace machine {

namespace {

constexpr uint16_t registerAt(uint16_t addr) { return uint16_t(atari::POKEY | (addr & 0x0F)); }

// RANDOM: POKEY's 17-bit polynomial counter steps once a machine cycle; a
// read gives its top eight bits. The whole period (131,071 steps) is made
// once, and a read looks up (seed + cycles) in it, so RANDOM depends only on
// the seed and on when it is read.
const std::vector<uint8_t>& polyTable() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(131071);
    uint32_t lfsr = 0x1FFFF;
    for (auto& b : t) {
      uint32_t bit = ((lfsr >> 0) ^ (lfsr >> 5)) & 1;  // x^17 + x^12 + 1
      lfsr = (lfsr >> 1) | (bit << 16);
      b = uint8_t(lfsr >> 9);
    }
    return t;
  }();
  return table;
}

}  // namespace

void Pokey::reset() {
  irqen_ = 0;
  keyInterrupt_ = false;
}

uint8_t Pokey::read(uint16_t addr) const {
  switch (registerAt(addr)) {
    case atari::KBCODE: return kbcode_;
    case atari::RANDOM: {
      const auto& t = polyTable();
      return t[(seed_ + clock_->cycles) % t.size()];
    }
    case atari::SKSTAT: return keyHeld_ ? 0xFB : 0xFF;
    default: return 0xFF;
  }
}

// IRQEN: a cleared bit drops its pending interrupt.
void Pokey::write(uint16_t addr, uint8_t value) {
  if (registerAt(addr) != atari::IRQEN) return;
  irqen_ = value;
  if (!(value & kKeyboardInterrupt)) keyInterrupt_ = false;
}

void Pokey::pressKey(uint8_t kbcode) {
  kbcode_ = kbcode;
  keyHeld_ = true;
  if (irqen_ & kKeyboardInterrupt) keyInterrupt_ = true;
}

}  // namespace machine
