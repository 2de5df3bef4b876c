// GTIA's registers as the machine reads them.
#include "gtia.h"

#include "machine.h"

namespace machine {

namespace {
// Reads and colour lookups both fold a mirrored address onto the first 32-byte copy before
// comparing it, so $D0FF is handled as $D01F.
constexpr uint16_t registerAt(uint16_t addr) { return uint16_t(atari::GTIA | (addr & 0x1F)); }
}  // namespace

// Answers from the input lines, not from the latches write() fills; latch() returns those.
uint8_t Gtia::read(uint16_t addr) const {
  switch (registerAt(addr)) {
    case atari::TRIG0: return trig_[0];
    case atari::TRIG1: return trig_[1];
    case atari::TRIG2: return 1;
    case atari::TRIG3: return trig3_;
    case atari::PAL: return pal_ ? 0x01 : 0x0F;
    case atari::CONSOL: return consol_;
    default: return 0x00;
  }
}

uint16_t Gtia::colourRegister(uint16_t addr) {
  const uint16_t r = registerAt(addr);
  return r >= atari::COLPM0 && r <= atari::COLBK ? r : 0;
}

void Gtia::setConsole(bool start, bool select, bool option) {
  // Held keys read as 0: Start alone gives 0x06, all three 0x00, none 0x07.
  consol_ = uint8_t(0x07 & ~((start ? 1 : 0) | (select ? 2 : 0) | (option ? 4 : 0)));
}

}  // namespace machine
