// POKEY, as far as the menu and the stand-in OS use it: the keyboard
// (KBCODE, SKSTAT and its interrupt, enabled by IRQEN bit 6), RANDOM, and
// the timer interrupts of channels 1, 2 and 4 (IRQEN bits 0, 1 and 2), with
// IRQST telling the pending ones. Its 16 registers repeat through
// $D200..$D2FF; read and write take any of their addresses.
//
// The timers: a channel counts down from AUDFn at its clock and raises its
// interrupt each time it passes zero, every (AUDFn + 1) clocks of 28 machine
// cycles (64 kHz) or, with AUDCTL bit 0, 114 (15 kHz); channels 1 and 3 at
// the machine's clock (AUDCTL bits 6 and 5) every AUDFn + 4 cycles. Joined
// (AUDCTL bit 4: 1 and 2, bit 3: 3 and 4) the pair counts AUDF of the lower
// channel plus 256 times the higher's at the lower's clock, every N + 1
// clocks, or N + 7 cycles at the machine's; the higher channel's interrupt
// is the pair's, and the lower's (timer 1 of a joined pair) is not raised.
// A write to STIMER starts the counts over; until the first one, and for a
// channel whose interrupt IRQEN leaves off, nothing is raised. An interrupt
// stays pending (the IRQ line held) until IRQEN clears its bit. The sound
// itself is not made.
#pragma once

#include <cstdint>

#include "clock.h"

namespace machine {

class Pokey {
 public:
  // RANDOM follows the seed and the machine cycle it is read at.
  Pokey(const Clock& clock, uint32_t seed) : clock_(&clock), seed_(seed) {}
  // A copy of the machine's POKEY works on the copy's clock.
  void attach(const Clock& clock) { clock_ = &clock; }
  // Power-on: IRQEN 0 and no interrupt pending. A key held stays held.
  void reset();
  uint8_t read(uint16_t addr) const;
  void write(uint16_t addr, uint8_t value);

  // The keyboard: a key goes down (its code in KBCODE; an interrupt when
  // IRQEN lets it through) or comes up.
  void pressKey(uint8_t kbcode);
  void releaseKey() { keyHeld_ = false; }
  // The interrupt request line: held while an interrupt is pending.
  bool interruptRequested() const {
    if (clock_->cycles >= nextTimer_) countTimers();
    return pending_ != 0;
  }

 private:
  static constexpr uint8_t kKeyboardInterrupt = 0x40;  // the IRQEN bit
  static constexpr uint8_t kTimerInterrupts = 0x07;    // timers 1, 2 and 4
  static constexpr uint64_t kNever = ~uint64_t(0);
  void startTimers();
  // Counted when asked (the line, IRQST), so the state is mutable.
  void countTimers() const;
  // The cycles between a timer's interrupts; 0 for one that raises none.
  uint64_t timerPeriod(int timer) const;
  const Clock* clock_;
  uint32_t seed_;
  uint8_t irqen_ = 0;
  mutable uint8_t pending_ = 0;  // IRQST's bits, set where pending
  uint8_t audf_[4] = {};
  uint8_t audctl_ = 0;
  mutable uint64_t timerDue_[3] = {kNever, kNever, kNever};  // timers 1, 2, 4
  mutable uint64_t nextTimer_ = kNever;
  uint8_t kbcode_ = 0xFF;
  bool keyHeld_ = false;
};

}  // namespace machine
