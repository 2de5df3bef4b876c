// The PIA: port A reads the joysticks, port B's lines map the memory (bit 0
// the OS ROM, bit 1 BASIC, as the bus reads them). Each port has a data
// register, a direction register and a control register; bit 2 of the
// control register (PACTL, PBCTL) says which of the other two its port's
// address reaches. A line is an output where its direction bit is 1 and
// then carries the data register's bit; an input line reads what drives it:
// port A the sticks, port B the pull-ups of the XL/XE that hold it high.
// The four registers repeat through $D300..$D3FF; read and write take any
// of their addresses. Bits 6 and 7 of the control registers are interrupt
// flags that read 0 (no line raises them here) and ignore writes.
#pragma once

#include <cstdint>

#include "machine.h"

namespace machine {

class Pia {
 public:
  // Power-on: every register 0, so both ports' addresses reach their
  // direction registers and every line is an input (port B reads $FF). The
  // sticks stay as they are held.
  void reset();
  uint8_t read(uint16_t addr) const;
  void write(uint16_t addr, uint8_t value);
  // Port B's lines, which map the memory.
  uint8_t portB() const { return uint8_t((orb_ & ddrb_) | ~ddrb_); }

  // The input lines: stick 0 on bits 0..3 of port A, stick 1 on bits 4..7.
  void setStick(int stick, Direction d);

 private:
  uint8_t sticks_ = 0xFF;
  uint8_t ora_ = 0, ddra_ = 0, pactl_ = 0;
  uint8_t orb_ = 0, ddrb_ = 0, pbctl_ = 0;
};

}  // namespace machine
