// The PIA's ports.
#include "pia.h"

namespace machine {

namespace {

constexpr uint16_t registerAt(uint16_t addr) { return uint16_t(atari::PIA | (addr & 0x03)); }

// Bits 0..3: up, down, left, right; 0 = pushed.
uint8_t stickBits(Direction d) {
  switch (d) {
    case Direction::None: return 0x0F;
    case Direction::Up: return 0x0E;
    case Direction::Down: return 0x0D;
    case Direction::Left: return 0x0B;
    case Direction::Right: return 0x07;
    case Direction::UpLeft: return 0x0A;
    case Direction::UpRight: return 0x06;
    case Direction::DownLeft: return 0x09;
    case Direction::DownRight: return 0x05;
  }
  return 0x0F;
}

}  // namespace

uint8_t Pia::read(uint16_t addr) const {
  switch (registerAt(addr)) {
    case atari::PORTA: return porta_;
    case atari::PORTB: return portb_;
    default: return 0x3C;  // PACTL, PBCTL
  }
}

void Pia::write(uint16_t addr, uint8_t value) {
  if (registerAt(addr) == atari::PORTB) portb_ = value;
}

void Pia::setStick(int stick, Direction d) {
  if (stick == 0) porta_ = uint8_t((porta_ & 0xF0) | stickBits(d));
  else porta_ = uint8_t((porta_ & 0x0F) | (stickBits(d) << 4));
}

}  // namespace machine
