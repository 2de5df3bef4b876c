// POKEY, as far as the menu uses it: the keyboard (KBCODE, SKSTAT and its
// interrupt, enabled by IRQEN bit 6) and RANDOM. Its 16 registers repeat
// through $D200..$D2FF; read and write take any of their addresses.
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
  // The interrupt request line, until the CPU takes the interrupt.
  bool interruptRequested() const { return keyInterrupt_; }
  void interruptTaken() { keyInterrupt_ = false; }

 private:
  static constexpr uint8_t kKeyboardInterrupt = 0x40;  // the IRQEN bit
  const Clock* clock_;
  uint32_t seed_;
  uint8_t irqen_ = 0;
  bool keyInterrupt_ = false;
  uint8_t kbcode_ = 0xFF;
  bool keyHeld_ = false;
};

}  // namespace machine
