// The bus: the memory map the CPU sees (RAM, with a 130XE's extended memory
// bank at $4000..$7FFF, the cartridge window, the stand-in BASIC, the OS ROM
// (rom.h) or the RAM under it, and the I/O area; a standard 16 KB
// cartridge's lower half at $8000..$9FFF), reads and writes through
// it, and the I/O area's routing to the chips by page.
#include <algorithm>

#include "impl.h"

namespace machine {

// Runs of pages of one kind; the loader switches the cartridge for every
// byte it moves, so this is kept to a few fills.
void Machine::Impl::remap() {
  auto fill = [this](int firstPage, int lastPage, uint8_t kind) {
    std::fill(pageKind.begin() + firstPage, pageKind.begin() + lastPage + 1, kind);
  };
  const uint8_t portb = pia.portB();
  const uint8_t os = (portb & 0x01) ? ROM : OS_RAM;
  fill(0x00, 0x9F, RAM);
  if (!extendedSlots.empty()) switchExtended(portb);
  if (!lowerRom.empty())
    fill(cartridge::windowStart / 256 - 0x20, cartridge::windowStart / 256 - 1, CART_LOWER);
  fill(0xA0, 0xBF, cart.on() ? CART : (!(portb & 0x02) ? BASIC : RAM));
  fill(atari::osRomFirst >> 8, atari::ioFirst / 256 - 1, os);
  fill(atari::ioFirst >> 8, atari::ioLast >> 8, IO);
  fill(atari::ioLast / 256 + 1, atari::osRomLast >> 8, os);
}

// A 130XE's slots at $4000..$7FFF as PORTB picks them: bits 2-3 the bank,
// bit 4 clear for the CPU, bit 5 clear for ANTIC. The CPU's slot is swapped
// into ramBytes (16 KB copied each way, only when it changes).
void Machine::Impl::switchExtended(uint8_t portb) {
  const int bank = (portb >> 2) & 0x03;
  const int cpu = (portb & 0x10) ? kMainSlot : bank;
  anticSlot = (portb & 0x20) ? kMainSlot : bank;
  if (cpu != cpuSlot) {
    uint8_t* window = ramBytes.data() + kExtendedFirst;
    std::copy(window, window + kBankBytes, extendedSlots.begin() + cpuSlot * kBankBytes);
    std::copy(extendedSlots.begin() + cpu * kBankBytes, extendedSlots.begin() + (cpu + 1) * kBankBytes, window);
    cpuSlot = cpu;
  }
  attachAnticView();
}

void Machine::Impl::windowChanged() {
  remap();
  gtia.setCartridgeLine(cart.on());
}

uint8_t Machine::Impl::peek(uint16_t addr) const {
  switch (pageKind[addr >> 8]) {
    case RAM:
    case OS_RAM: return ramBytes[addr];
    case CART: return cart.windowByte(addr);
    case CART_LOWER: return lowerRom[addr - (cartridge::windowStart - lowerRom.size())];
    case BASIC: return 0xFF;
    case ROM: return rom::byteAt(addr);
    default: return ioRead(addr);
  }
}

uint8_t Machine::Impl::osRead(uint16_t addr) const { return peek(addr); }

uint8_t Machine::Impl::ioRead(uint16_t addr) const {
  switch (addr & 0xFF00) {
    case atari::GTIA: return gtia.read(addr);
    case atari::POKEY: return pokey.read(addr);
    case atari::PIA: return pia.read(addr);
    case atari::ANTIC: return antic.read(addr);
    default: return 0xFF;  // the cartridge control area, and pages of no chip
  }
}

uint8_t Machine::Impl::read(uint16_t addr) {
  if ((addr & 0xFF00) == cartridge::bankSelect) {
    cartridgeAccess(addr, false, 0xFF);
    return 0xFF;
  }
  return peek(addr);
}

void Machine::Impl::write(uint16_t addr, uint8_t v) {
  switch (pageKind[addr >> 8]) {
    case RAM: ramBytes[addr] = v; break;
    case OS_RAM:
      ramBytes[addr] = v;
      noteWritten(addr);
      break;
    case IO: ioWrite(addr, v); break;
    default: break;  // ROM, cartridge and the stand-in BASIC ignore writes
  }
  if (writeHook) writeHook(addr, v, curPC);
}

void Machine::Impl::ioWrite(uint16_t addr, uint8_t v) {
  switch (addr & 0xFF00) {
    case atari::GTIA:
      gtia.write(addr, v);
      if (const uint16_t colour = Gtia::colourRegister(addr))
        colourWrites.push_back({colour, v, clock.frame, clock.line, clock.lineCycle});
      break;
    case atari::POKEY: pokey.write(addr, v); break;
    case atari::PIA:
      pia.write(addr, v);
      remap();  // the map follows port B
      break;
    case atari::ANTIC: antic.write(addr, v); break;
    case cartridge::bankSelect: cartridgeAccess(addr, true, v); break;
    default: break;
  }
}

// Only changes are logged: selecting the bank that is already on, or
// switching off a cartridge that is off, is no event.
void Machine::Impl::cartridgeAccess(uint16_t addr, bool write, uint8_t v) {
  if (!cart.access(uint8_t(addr), write, v)) return;
  windowChanged();
  // The address as well as the bank: on a type that masks the bank to its
  // count the two differ.
  if (cart.on()) log(EventKind::BankSelect, uint16_t(cart.bank()), {}, FaultCause::None, addr);
  else log(EventKind::CartOff, 0, {}, FaultCause::None, addr);
}

}  // namespace machine
