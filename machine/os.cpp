// The stand-in operating system. It is not 6502 code: its entries are
// addresses in the OS ROM area, and when the CPU is about to execute one of
// them the machine runs the host routine here instead, charges a plausible
// number of cycles and sets the CPU up to go on where the real OS would.
//
// Entries (anything else executed in the OS ROM area is a fault):
//   $E477 COLDSV   cold start
//   $E474 WARMSV   warm start (what RESET does)
//   entry::nmi     the NMI vector: the vertical blank, with RTI at its end
//   entry::irq     the IRQ/BRK vector. No IRQ is ever raised, so only a BRK
//                  arrives here; it is a fault naming the BRK's address.
//   entry::reset   the RESET vector: the warm start
//   entry::cartInitReturn, dosiniReturn, casiniReturn: where the routines
//                  that the OS calls return to (their return address is
//                  pushed as a JSR would push it)
//
// What it does, and no more:
//   Cold start: PORTB = $FD (OS ROM on, BASIC on); hardware: DMACTL 0,
//   NMIEN $40 (vertical blank on), CHACTL 2, CHBASE $E0; clears $0008..$007F
//   and $0200..$03FF; CASINI 0; RAMTOP $A0 and MEMTOP $9C1F with a text
//   screen display list of its own at $9C20 (screen at $9C40); SDMCTL $22,
//   SDLSTL/H $9C20, COLOR0..4 $28 $CA $94 $46 $00, CHBAS $E0, CHACT 2,
//   BASICF 0, GINTLK = TRIG3; S = $FF; then the cartridge start protocol.
//   It does not select a bank.
//   Cartridge start: with the cartridge on and CART ($BFFC) 0, JSR (CARTAD)
//   with interrupts enabled; when that returns, with CARTFG bit 2 set, JMP
//   (CARTCS) with S = $FF. With the cartridge off or CART not 0 it records
//   StartedWithoutCartridge and the run stops; so does CARTFG bit 2 clear.
//   Disk boot (CARTFG bit 0) is not done.
//   Vertical blank: counts RTCLOK ($14 low, $13, $12 high); with CRITIC not
//   0 or I set in the P that the NMI pushed it stops there (80 cycles).
//   Otherwise, where GINTLK and TRIG3 differ, the real OS hangs waiting for
//   RESET: that is a fault and the run stops. Else it copies SDMCTL,
//   SDLSTL/H, COLOR0..COLOR4 and CHBAS to DMACTL, DLISTL/H, COLPF0..COLPF3,
//   COLBK and CHBASE (400 cycles). Then RTI.
//   Warm start: where GINTLK and TRIG3 differ, or COLDST is not 0, a cold
//   start. Otherwise PORTB bit 1 from BASICF (set when BASICF is not 0),
//   the hardware and display shadows as at a cold start (the text screen
//   rebuilt below RAMTOP: $A0 with the cartridge or BASIC on, else $C0),
//   CRITIC 0, S = $FF; then JSR (DOSINI) if BOOT? bit 0 is set, then JSR
//   (CASINI) if BOOT? bit 1 is set; then JMP (CARTCS) with S = $FF if the
//   cartridge is on with CART 0 and CARTFG bit 2, else JMP (DOSVEC) if
//   BOOT? bit 0 is set, else StartedWithoutCartridge.
#include <cstdio>

#include "impl.h"

namespace machine {

namespace {

constexpr uint16_t CHACT = 0x02F3;
constexpr uint16_t SAVMSC = 0x0058;
constexpr uint16_t WARMST = 0x0008;

std::string hex(unsigned v, int digits) {
  char b[8];
  std::snprintf(b, sizeof b, "$%0*X", digits, v);
  return b;
}

}  // namespace

void Machine::Impl::pushReturn(uint16_t to) {
  uint16_t ret = to - 1;  // RTS adds one
  ramBytes[0x0100 | cpu->s] = ret >> 8;
  cpu->s--;
  ramBytes[0x0100 | cpu->s] = ret & 0xFF;
  cpu->s--;
}

// A text screen of 24 mode-2 lines below RAMTOP, as the OS's screen editor
// would open it.
void Machine::Impl::buildScreen() {
  uint16_t top = uint16_t(ramBytes[os::RAMTOP] << 8);
  uint16_t dl = top - 0x03E0;
  uint16_t screen = dl + 0x20;
  uint16_t a = dl;
  for (int i = 0; i < 3; i++) osWrite(a++, 0x70);
  osWrite(a++, 0x42);
  osWrite(a++, screen & 0xFF);
  osWrite(a++, screen >> 8);
  for (int i = 0; i < 23; i++) osWrite(a++, 0x02);
  osWrite(a++, 0x41);
  osWrite(a++, dl & 0xFF);
  osWrite(a++, dl >> 8);
  for (int i = 0; i < 960; i++) osWrite(uint16_t(screen + i), 0x00);
  osWrite(SAVMSC, screen & 0xFF);
  osWrite(SAVMSC + 1, screen >> 8);
  osWrite(os::MEMTOP, (dl - 1) & 0xFF);
  osWrite(os::MEMTOP + 1, (dl - 1) >> 8);
  osWrite(os::SDLSTL, dl & 0xFF);
  osWrite(os::SDLSTH, dl >> 8);
}

static void displayDefaults(Machine::Impl& m) {
  m.dmactlReg = 0x00;
  m.nmienReg = 0x40;
  m.chactlReg = 0x02;
  m.chbaseReg = 0xE0;
  const uint8_t colours[5] = {0x28, 0xCA, 0x94, 0x46, 0x00};
  for (int i = 0; i < 5; i++) m.osWrite(os::COLOR0 + i, colours[i]);
  m.osWrite(os::SDMCTL, 0x22);
  m.osWrite(os::CHBAS, 0xE0);
  m.osWrite(CHACT, 0x02);
}

void Machine::Impl::coldStart() {
  log(EventKind::ColdStart);
  portb = 0xFD;
  remap();
  for (uint16_t a = 0x0008; a <= 0x007F; a++) osWrite(a, 0);
  for (uint16_t a = 0x0200; a <= 0x03FF; a++) osWrite(a, 0);
  osWrite(os::CASINI, 0);
  osWrite(os::CASINI + 1, 0);
  osWrite(WARMST, 0x00);
  osWrite(os::RAMTOP, 0xA0);  // BASIC or the cartridge occupies $A000..$BFFF
  displayDefaults(*this);
  buildScreen();
  osWrite(os::BASICF, 0);
  osWrite(os::GINTLK, cartOn ? 1 : 0);
  osWrite(os::COLDST, 0);
  cpu->s = 0xFF;
  cpu->p = flag::U | flag::I;
  advance(2000);
  cartridgeStart();
}

void Machine::Impl::cartridgeStart() {
  if (!cartOn) {
    stopWithoutCartridge("no cartridge in the window (TRIG3 = 0) at the cold start");
    return;
  }
  if (osRead(os::CART) != 0) {
    stopWithoutCartridge("CART ($BFFC) is " + hex(osRead(os::CART), 2) + ", not 0, at the cold start");
    return;
  }
  uint16_t target = uint16_t(osRead(os::CARTAD) | (osRead(os::CARTAD + 1) << 8));
  cpu->p &= ~flag::I;
  pushReturn(entry::cartInitReturn);
  cpu->pc = target;
  log(EventKind::CartridgeInit, target);
}

void Machine::Impl::warmStart() {
  const uint8_t trig3 = cartOn ? 1 : 0;
  if (ramBytes[os::GINTLK] != trig3 || ramBytes[os::COLDST] != 0) {
    coldStart();
    return;
  }
  log(EventKind::WarmStart);
  portb = uint8_t((portb | 0x01) & ~0x02);
  if (ramBytes[os::BASICF] != 0) portb |= 0x02;
  remap();
  osWrite(os::RAMTOP, (cartOn || !(portb & 0x02)) ? 0xA0 : 0xC0);
  displayDefaults(*this);
  buildScreen();
  osWrite(os::CRITIC, 0);
  osWrite(WARMST, 0xFF);
  cpu->s = 0xFF;
  cpu->p = flag::U | flag::I;
  advance(1000);
  // The boot initialisations, each returning into the next step.
  if (ramBytes[os::BOOT] & 0x01) {
    pushReturn(entry::dosiniReturn);
    cpu->pc = uint16_t(ramBytes[os::DOSINI] | (ramBytes[os::DOSINI + 1] << 8));
    return;
  }
  osTrap(entry::dosiniReturn);
}

void Machine::Impl::afterInits() {
  if (cartOn && osRead(os::CART) == 0 && (osRead(os::CARTFG) & 0x04)) {
    uint16_t target = uint16_t(osRead(os::CARTCS) | (osRead(os::CARTCS + 1) << 8));
    cpu->s = 0xFF;
    cpu->pc = target;
    log(EventKind::CartridgeStart, target);
    return;
  }
  if (ramBytes[os::BOOT] & 0x01) {
    cpu->pc = uint16_t(ramBytes[os::DOSVEC] | (ramBytes[os::DOSVEC + 1] << 8));
    return;
  }
  stopWithoutCartridge("warm start with no cartridge and no disk to start");
}

void Machine::Impl::vblank() {
  for (uint16_t a = os::RTCLOK + 2; a >= os::RTCLOK; a--) {
    if (++ramBytes[a] != 0) break;
  }
  const uint8_t pushedP = ramBytes[0x0100 | uint8_t(cpu->s + 1)];
  int cost = 80;
  if (ramBytes[os::CRITIC] == 0 && !(pushedP & flag::I)) {
    const uint8_t trig3 = cartOn ? 1 : 0;
    if (ramBytes[os::GINTLK] != trig3) {
      fault(FaultCause::OsHang, "vertical blank: GINTLK ($03FA) is " + hex(ramBytes[os::GINTLK], 2) +
                                    " but TRIG3 is " + hex(trig3, 2) +
                                    "; the OS would hang waiting for RESET");
      return;
    }
    dmactlReg = ramBytes[os::SDMCTL];
    dlistReg = uint16_t(ramBytes[os::SDLSTL] | (ramBytes[os::SDLSTH] << 8));
    for (int i = 0; i < 4; i++) ioWrite(reg::COLPF0 + i, ramBytes[os::COLOR0 + i]);
    ioWrite(reg::COLBK, ramBytes[os::COLOR4]);
    chbaseReg = ramBytes[os::CHBAS];
    cost = 400;
  }
  advance(cost);
  // RTI
  cpu->s++;
  cpu->p = (ramBytes[0x0100 | cpu->s] & ~flag::B) | flag::U;
  cpu->s++;
  uint16_t lo = ramBytes[0x0100 | cpu->s];
  cpu->s++;
  uint16_t hi = ramBytes[0x0100 | cpu->s];
  cpu->pc = uint16_t(lo | (hi << 8));
}

bool Machine::Impl::osTrap(uint16_t pc) {
  switch (pc) {
    case kCOLDSV: coldStart(); return true;
    case kWARMSV:
    case entry::reset: warmStart(); return true;
    case entry::nmi: vblank(); return true;
    case entry::irq: {
      uint16_t ret = uint16_t(ramBytes[0x0100 | uint8_t(cpu->s + 2)] |
                              (ramBytes[0x0100 | uint8_t(cpu->s + 3)] << 8));
      fault(FaultCause::Brk,
            "BRK at " + hex(uint16_t(ret - 2), 4) + " (no IRQ is ever raised; BRK is a fault)");
      return true;
    }
    case entry::cartInitReturn:
      if (!(osRead(os::CARTFG) & 0x04)) {
        stopWithoutCartridge("CARTFG ($BFFD) bit 2 is clear: the cartridge is not started");
        return true;
      }
      {
        uint16_t target = uint16_t(osRead(os::CARTCS) | (osRead(os::CARTCS + 1) << 8));
        cpu->s = 0xFF;
        cpu->pc = target;
        log(EventKind::CartridgeStart, target);
      }
      return true;
    case entry::dosiniReturn:
      if (ramBytes[os::BOOT] & 0x02) {
        pushReturn(entry::casiniReturn);
        cpu->pc = uint16_t(ramBytes[os::CASINI] | (ramBytes[os::CASINI + 1] << 8));
        return true;
      }
      afterInits();
      return true;
    case entry::casiniReturn: afterInits(); return true;
    default: return false;
  }
}

}  // namespace machine
