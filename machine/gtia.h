// GTIA: its write latches, the colour registers among them, and the inputs
// it reads: the fire buttons, the cartridge's presence line (TRIG3), the
// console keys and the PAL/NTSC bits. Its 32 registers repeat through
// $D000..$D0FF; read and write take any of their addresses.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

class Gtia {
 public:
  explicit Gtia(bool pal) : pal_(pal) {}
  // Power-on: every latch 0. The inputs stay as they are held.
  void reset() { latches_.fill(0); }
  uint8_t read(uint16_t addr) const;
  void write(uint16_t addr, uint8_t value) { latches_[addr & kMask] = value; }
  // A colour register, COLPM0..COLBK, at its first address; 0 for any other.
  static uint16_t colourRegister(uint16_t addr);
  // The value last written to a register.
  uint8_t latch(uint16_t addr) const { return latches_[addr & kMask]; }

  // The input lines.
  void setTrigger(int stick, bool held) { trig_[stick == 0 ? 0 : 1] = held ? 0 : 1; }
  void setConsole(bool start, bool select, bool option);
  void setCartridgeLine(bool on) { trig3_ = on ? 1 : 0; }

 private:
  static constexpr uint16_t kMask = 0x1F;
  std::array<uint8_t, kMask + 1> latches_{};
  bool pal_;
  uint8_t trig_[2] = {1, 1};
  uint8_t trig3_ = 0;
  uint8_t consol_ = 0x07;
};

}  // namespace machine
