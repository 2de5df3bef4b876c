// The PIA's ports.
#include "pia.h"

namespace machine {

namespace {

// Only the low two address bits choose the register, so $D3FE folds to $D302.
constexpr uint16_t registerAt(uint16_t addr) { return uint16_t(atari::PIA | (addr & 0x03)); }
constexpr uint8_t kControlBits = 0x3F;  // bits 6, 7: the interrupt flags

// Bits 0..3: up, down, left, right; 0 = pushed.
uint8_t stickBits(Direction d) {
  switch (d) {
    case Direction::None: return 0x0F;
    case Direction::Up: return 0x0E;
    case Direction::Down: return 0x0D;
    case Direction::Left: return 0x0B;
    case Direction::Right: return 0x07;
    // A diagonal clears the bits of both its directions: up $0E and left $0B combine to $0A.
    case Direction::UpLeft: return 0x0A;
    case Direction::UpRight: return 0x06;
    case Direction::DownLeft: return 0x09;
    case Direction::DownRight: return 0x05;
  }
  return 0x0F;
}

bool dataSelected(uint8_t control) { return control & atari::PIA_CTL_DATA; }

}  // namespace

void Pia::reset() {
  ora_ = ddra_ = pactl_ = 0;
  orb_ = ddrb_ = pbctl_ = 0;
}

uint8_t Pia::read(uint16_t addr) const {
  switch (registerAt(addr)) {
    case atari::PORTA:
      // Merges the port bit by bit: with directions $F0, output $A0 and sticks $FE it reads $AE.
      return dataSelected(pactl_) ? uint8_t((ora_ & ddra_) | (sticks_ & ~ddra_)) : ddra_;
    case atari::PORTB: return dataSelected(pbctl_) ? portB() : ddrb_;
    case atari::PACTL: return pactl_;
    default: return pbctl_;
  }
}

void Pia::write(uint16_t addr, uint8_t value) {
  switch (registerAt(addr)) {
    case atari::PORTA: (dataSelected(pactl_) ? ora_ : ddra_) = value; break;
    // The register not selected keeps its value, so data and direction can be set in turn through
    // one address.
    case atari::PORTB: (dataSelected(pbctl_) ? orb_ : ddrb_) = value; break;
    case atari::PACTL: pactl_ = value & kControlBits; break;
    default: pbctl_ = value & kControlBits; break;
  }
}

void Pia::setStick(int stick, Direction d) {
  // Replaces one stick's half and keeps the other's: from $FF, stick 0 left gives $FB, then stick
  // 1 up gives $EB. Any index but 0 lands in the upper half.
  if (stick == 0) sticks_ = uint8_t((sticks_ & 0xF0) | stickBits(d));
  else sticks_ = uint8_t((sticks_ & 0x0F) | (stickBits(d) << 4));
}

}  // namespace machine
