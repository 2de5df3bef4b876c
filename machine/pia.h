// The PIA: port A reads the joysticks, port B's output latch maps the
// memory (bit 0 the OS ROM, bit 1 BASIC, as the bus reads it). Its four
// registers repeat through $D300..$D3FF; read and write take any of their
// addresses. Writes other than to PORTB are ignored.
#pragma once

#include <cstdint>

#include "machine.h"

namespace machine {

class Pia {
 public:
  // Power-on: port B $FF. The sticks stay as they are held.
  void reset() { portb_ = 0xFF; }
  uint8_t read(uint16_t addr) const;
  void write(uint16_t addr, uint8_t value);
  uint8_t portB() const { return portb_; }

  // The input lines: stick 0 on bits 0..3 of port A, stick 1 on bits 4..7.
  void setStick(int stick, Direction d);

 private:
  uint8_t porta_ = 0xFF;
  uint8_t portb_ = 0xFF;
};

}  // namespace machine
