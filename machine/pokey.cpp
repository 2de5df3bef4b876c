// POKEY's keyboard, RANDOM and timers.
#include "pokey.h"

#include <algorithm>
#include <iterator>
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
  pending_ = 0;
  audctl_ = 0;
  std::fill(std::begin(audf_), std::end(audf_), 0);
  std::fill(std::begin(timerDue_), std::end(timerDue_), kNever);
  nextTimer_ = kNever;
}

uint64_t Pokey::timerPeriod(int timer) const {
  constexpr uint8_t kFastClock[4] = {0x40, 0, 0x20, 0};  // AUDCTL bit of channels 1 and 3
  const int channel = timer == 2 ? 3 : timer;          // timer 4 is channel 4 (index 3)
  const bool joined = channel == 1 ? (audctl_ & 0x10) : channel == 3 ? (audctl_ & 0x08) : false;
  if (channel == 0 && (audctl_ & 0x10)) return 0;  // the low half of a joined pair
  const int clockedBy = joined ? channel - 1 : channel;
  const uint64_t base = (audctl_ & 0x01) ? 114 : 28;
  const uint32_t n = joined ? uint32_t(audf_[channel - 1] | audf_[channel] << 8) : audf_[channel];
  if (kFastClock[clockedBy] & audctl_) return joined ? n + 7 : n + 4;
  return (n + 1) * base;
}

void Pokey::startTimers() {
  for (int t = 0; t < 3; t++) {
    const uint64_t period = timerPeriod(t);
    timerDue_[t] = period ? clock_->cycles + period : kNever;
  }
  nextTimer_ = std::min({timerDue_[0], timerDue_[1], timerDue_[2]});
}

// Every timer that has passed zero since it was last counted raises its
// interrupt (where IRQEN lets it) and counts on from there.
void Pokey::countTimers() const {
  for (int t = 0; t < 3; t++) {
    if (clock_->cycles < timerDue_[t]) continue;
    const uint64_t period = timerPeriod(t);
    if (irqen_ & (1 << t)) pending_ |= uint8_t(1 << t);
    if (!period) {
      timerDue_[t] = kNever;
      continue;
    }
    timerDue_[t] += ((clock_->cycles - timerDue_[t]) / period + 1) * period;
  }
  nextTimer_ = std::min({timerDue_[0], timerDue_[1], timerDue_[2]});
}

uint8_t Pokey::read(uint16_t addr) const {
  switch (registerAt(addr)) {
    case atari::KBCODE: return kbcode_;
    case atari::RANDOM: {
      const auto& t = polyTable();
      return t[(seed_ + clock_->cycles) % t.size()];
    }
    case atari::SKSTAT: return keyHeld_ ? 0xFB : 0xFF;
    case atari::IRQST:
      if (clock_->cycles >= nextTimer_) countTimers();
      return uint8_t(~pending_);
    default: return 0xFF;
  }
}

// IRQEN: a cleared bit drops its pending interrupt.
void Pokey::write(uint16_t addr, uint8_t value) {
  const uint16_t reg = registerAt(addr);
  if (reg == atari::IRQEN) {
    irqen_ = value;
    pending_ &= value;
  } else if (reg == atari::AUDCTL) {
    audctl_ = value;
  } else if (reg == atari::STIMER) {
    startTimers();
  } else if (reg < atari::AUDCTL && !(reg & 1)) {
    audf_[(reg - atari::AUDF1) / 2] = value;
  }
}

void Pokey::pressKey(uint8_t kbcode) {
  kbcode_ = kbcode;
  keyHeld_ = true;
  if (irqen_ & kKeyboardInterrupt) pending_ |= kKeyboardInterrupt;
}

}  // namespace machine
