// The bus: the memory map the CPU sees (RAM, the cartridge window, the
// stand-in BASIC, the OS ROM and the I/O area), reads and writes through it,
// and the chip registers of GTIA, POKEY, PIA and ANTIC behind the I/O area.
#include <algorithm>

#include "impl.h"

namespace machine {

namespace {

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

// Runs of pages of one kind; the loader switches the cartridge for every
// byte it moves, so this is kept to a few fills.
void Machine::Impl::remap() {
  auto fill = [this](int firstPage, int lastPage, uint8_t kind) {
    std::fill(pageKind.begin() + firstPage, pageKind.begin() + lastPage + 1, kind);
  };
  const uint8_t os = (portb & 0x01) ? ROM : RAM;
  fill(0x00, 0x9F, RAM);
  fill(0xA0, 0xBF, cartOn ? CART : (!(portb & 0x02) ? BASIC : RAM));
  fill(area::osRomFirst >> 8, area::ioFirst / 256 - 1, os);
  fill(area::ioFirst >> 8, area::ioLast >> 8, IO);
  fill(area::ioLast / 256 + 1, area::osRomLast >> 8, os);
}

// The OS ROM reads $00 everywhere except its three vectors.
static uint8_t romByte(uint16_t addr) {
  switch (addr) {
    case 0xFFFA: return entry::nmi & 0xFF;
    case 0xFFFB: return entry::nmi >> 8;
    case 0xFFFC: return entry::reset & 0xFF;
    case 0xFFFD: return entry::reset >> 8;
    case 0xFFFE: return entry::irq & 0xFF;
    case 0xFFFF: return entry::irq >> 8;
    default: return 0x00;
  }
}

uint8_t Machine::Impl::randomByte() const {
  const auto& t = polyTable();
  return t[(config.seed + cycleCount) % t.size()];
}

uint8_t Machine::Impl::peek(uint16_t addr) const {
  switch (pageKind[addr >> 8]) {
    case RAM: return ramBytes[addr];
    case CART: return cartByte(addr);
    case BASIC: return 0xFF;
    case ROM: return romByte(addr);
    default: break;
  }
  switch (addr & 0xFF00) {
    case 0xD000: {
      int r = addr & 0x1F;
      if (r == 0x10) return trig0;
      if (r == 0x11) return trig1;
      if (r == 0x12) return 1;
      if (r == 0x13) return cartOn ? 1 : 0;
      if (r == 0x14) return config.pal ? 0x01 : 0x0F;
      if (r == 0x1F) return consolIn;
      return 0x00;
    }
    case 0xD200: {
      int r = addr & 0x0F;
      if (r == 0x09) return kbcode;
      if (r == 0x0A) return randomByte();
      if (r == 0x0F) return keyHeld ? 0xFB : 0xFF;
      return 0xFF;
    }
    case 0xD300: {
      int r = addr & 0x03;
      if (r == 0) return portaIn;
      if (r == 1) return portb;
      return 0x3C;
    }
    case 0xD400: {
      int r = addr & 0x0F;
      if (r == 0x0B) return uint8_t(line >> 1);
      if (r == 0x0F) return nmistReg | 0x1F;
      return 0xFF;
    }
    default: return 0xFF;
  }
}

uint8_t Machine::Impl::osRead(uint16_t addr) const { return peek(addr); }

uint8_t Machine::Impl::read(uint16_t addr) {
  uint8_t k = pageKind[addr >> 8];
  if (k != IO) return peek(addr);
  if ((addr & 0xFF00) == 0xD500) {
    cartAccess(addr);
    return 0xFF;
  }
  return peek(addr);
}

void Machine::Impl::write(uint16_t addr, uint8_t v) {
  switch (pageKind[addr >> 8]) {
    case RAM: ramBytes[addr] = v; break;
    case IO: ioWrite(addr, v); break;
    default: break;  // ROM, cartridge and the stand-in BASIC ignore writes
  }
  if (writeHook) writeHook(addr, v, curPC);
}

void Machine::Impl::ioWrite(uint16_t addr, uint8_t v) {
  switch (addr & 0xFF00) {
    case 0xD000: {
      int r = addr & 0x1F;
      gtiaWrite[r] = v;
      if (r >= 0x12 && r <= 0x1A)
        colourWrites.push_back({uint16_t(0xD000 + r), v, frameCount, line, lineCycle});
      break;
    }
    case 0xD200:
      if ((addr & 0x0F) == 0x0E) {  // IRQEN: a cleared bit drops its pending interrupt
        irqenReg = v;
        if (!(v & 0x40)) keyIrqPending = false;
      }
      break;
    case 0xD300:
      if ((addr & 3) == 1) {
        portb = v;
        remap();
      }
      break;
    case 0xD400:
      switch (addr & 0x0F) {
        case 0x00: dmactlReg = v; break;
        case 0x01: chactlReg = v; break;
        case 0x02: dlistReg = (dlistReg & 0xFF00) | v; break;
        case 0x03: dlistReg = (dlistReg & 0x00FF) | (v << 8); break;
        case 0x09: chbaseReg = v; break;
        case 0x0A: wsyncPending = true; break;
        case 0x0E: nmienReg = v; break;
        case 0x0F: nmistReg = 0; break;
        default: break;
      }
      break;
    case 0xD500: cartAccess(addr); break;
    default: break;
  }
}

}  // namespace machine
