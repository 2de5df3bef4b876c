// The stand-in operating system. It is not 6502 code: its entries are
// addresses in the OS ROM area, and when the CPU is about to execute one of
// them the machine runs the host routine here instead, charges a plausible
// number of cycles and sets the CPU up to go on where the real OS would.
//
// Entries (anything else executed in the OS ROM area is a fault):
//   $E477 COLDSV   cold start
//   $E474 WARMSV   warm start (what RESET does)
//   $E456 CIOV     CIO: see cio.cpp for the calls it provides
//   entry::nmi     the NMI vector: the vertical blank, with RTI at its end
//   entry::irq     the IRQ/BRK vector. The only IRQ raised is the keyboard's:
//                  it stores KBCODE in CH (nothing else: no debounce, no
//                  CTRL-1, HELP or BREAK, no key click) and returns with RTI.
//                  A BRK (B set in the pushed P) is a fault naming its address.
//   entry::reset   the RESET vector: the warm start
//   entry::editorPutByte, closedPutByte: the put-byte routines that CIO
//                  leaves in ICPTL/H; a call to either is a fault
//   entry::cartInitReturn, dosiniReturn, casiniReturn: where the routines
//                  that the OS calls return to (their return address is
//                  pushed as a JSR would push it)
//
// What it does, and no more:
//   Cold start: the PIA set up (see below), PORTB = $FD (OS ROM on, BASIC
//   on), or $FF (BASIC off) with OPTION held. A cartridge in the window
//   (TRIG3 1, CART ($BFFC) 0) whose CARTFG has bit 7 set is a diagnostic
//   one: JMP (CARTAD) at once, S = $FF, nothing else set up. Otherwise the
//   RAM is sized: it ends at $A000 where the cartridge shows or BASIC is on,
//   else at $C000; RAMTOP and RAMSIZ that page, and all of it from $0008 up
//   cleared; TRAMSZ 1 with a cartridge in the window and 0 without, CARTCK
//   the cartridge's checksum (the 8-bit sum of $BFF0..$BFFF, each byte
//   added with the carry of the one before) or 0; hardware: DMACTL 0, NMIEN
//   $40 (vertical blank on), IRQEN $C0 (keyboard interrupt on), CHACTL 2,
//   CHBASE $E0; POKMSK $C0, CHACT 2, CH $FF; IOCBs 1..7 closed and E: open
//   on IOCB 0, which puts the GRAPHICS 0 screen below RAMTOP (display list
//   $9C20, screen $9C40, MEMTOP $9C1F with RAMTOP $A0; see cio.cpp); BASICF
//   0 (1 with OPTION held), GINTLK = TRIG3; S = $FF; then the cartridge
//   start protocol. It does not select a bank.
//   Cartridge start: with the cartridge on and CART 0, JSR (CARTAD) with
//   interrupts enabled; when that returns, with CARTFG bit 2 set, JMP
//   (CARTCS) with S = $FF. With the cartridge off or CART not 0 it records
//   StartedWithoutCartridge and the run stops; so does CARTFG bit 2 clear.
//   A disk boot (CARTFG bit 0) finds no drive, as on an Atari with none
//   attached: nothing boots and the start goes on.
//   Vertical blank: counts RTCLOK ($14 low, $13, $12 high); with CRITIC not
//   0 or I set in the P that the NMI pushed it stops there (80 cycles).
//   Otherwise, where GINTLK and TRIG3 differ, the real OS hangs waiting for
//   RESET: that is a fault and the run stops. Else it copies SDMCTL,
//   SDLSTL/H, COLOR0..COLOR4 and CHBAS to DMACTL, DLISTL/H, COLPF0..COLPF3,
//   COLBK and CHBASE (400 cycles). Then RTI.
//   Warm start: where GINTLK and TRIG3 differ, COLDST is not 0, or a
//   cartridge in the window has another checksum than CARTCK (the OS takes
//   it for another cartridge), a cold start. Otherwise the PIA set up, PORTB bit 1 from BASICF (set when
//   BASICF is not 0), RAMTOP ($A0 with the cartridge or BASIC on, else $C0), the hardware,
//   CHACT, CH and the IOCBs as at a cold start (so the screen is opened
//   again below RAMTOP), CRITIC 0, S = $FF; then JSR (CARTAD) with a
//   cartridge in the window, then JSR (DOSINI) if BOOT? bit
//   0 is set, then JSR (CASINI) if BOOT? bit 1 is set; then JMP (CARTCS)
//   with S = $FF if the cartridge is on with CART 0 and CARTFG bit 2, else
//   JMP (DOSVEC) if BOOT? bit 0 is set, else StartedWithoutCartridge.
//   The PIA set up: port A's direction register $00 (the sticks' lines
//   inputs), port B's $FF (its lines outputs), PACTL and PBCTL $3C (each
//   port's data register at its address); the data registers as they were.

#include "impl.h"
#include "numbers.h"

namespace machine {

using numbers::hex;

void Machine::Impl::pushReturn(uint16_t to) {
  uint16_t ret = to - 1;  // RTS adds one
  ramBytes[0x0100 | cpu.s] = ret >> 8;
  cpu.s--;
  ramBytes[0x0100 | cpu.s] = ret & 0xFF;
  cpu.s--;
}

void Machine::Impl::returnFromCall() {
  cpu.s++;
  uint16_t lo = ramBytes[0x0100 | cpu.s];
  cpu.s++;
  uint16_t hi = ramBytes[0x0100 | cpu.s];
  cpu.pc = uint16_t((lo | (hi << 8)) + 1);
}

void Machine::Impl::rti() {
  cpu.s++;
  cpu.p = (ramBytes[0x0100 | cpu.s] & ~flag::B) | flag::U;
  cpu.s++;
  uint16_t lo = ramBytes[0x0100 | cpu.s];
  cpu.s++;
  uint16_t hi = ramBytes[0x0100 | cpu.s];
  cpu.pc = uint16_t(lo | (hi << 8));
}

// The hardware and the OS variables that a cold and a warm start set alike,
// before the screen is opened.
static void startDefaults(Machine::Impl& m) {
  m.ioWrite(atari::DMACTL, 0x00);
  m.ioWrite(atari::NMIEN, 0x40);
  m.ioWrite(atari::IRQEN, 0x00);  // drops a pending keyboard interrupt
  m.ioWrite(atari::IRQEN, 0xC0);
  m.ioWrite(atari::CHACTL, 0x02);
  m.ioWrite(atari::CHBASE, 0xE0);
  m.osWrite(atari::POKMSK, 0xC0);
  m.osWrite(atari::CHACT, 0x02);
  m.osWrite(atari::CH, 0xFF);
}

// The PIA as the OS sets it up: each direction register reached through
// its control register, then each data register put at its port's address.
static void setUpPia(Machine::Impl& m) {
  constexpr uint8_t directions = atari::PIA_CTL_OS & ~atari::PIA_CTL_DATA;
  m.ioWrite(atari::PACTL, directions);
  m.ioWrite(atari::PBCTL, directions);
  m.ioWrite(atari::PORTA, 0x00);
  m.ioWrite(atari::PORTB, 0xFF);
  m.ioWrite(atari::PACTL, atari::PIA_CTL_OS);
  m.ioWrite(atari::PBCTL, atari::PIA_CTL_OS);
}

bool Machine::Impl::cartridgeFound() { return ioRead(atari::TRIG3) && osRead(atari::CART) == 0; }

// The 8-bit sum of $BFF0..$BFFF, each byte added with the carry of the one
// before (ADC after one CLC).
uint8_t Machine::Impl::cartridgeChecksum() {
  unsigned sum = 0;
  for (uint16_t a = atari::CARTCK_FIRST; a <= atari::CARTCK_LAST; a++) sum = (sum & 0xFF) + (sum >> 8) + osRead(a);
  return uint8_t(sum);
}

// RAM ends where the cartridge shows in the window, or BASIC where it is
// switched on (PORTB bit 1 clear); else at the OS ROM.
uint8_t Machine::Impl::ramTopFound() {
  return ioRead(atari::TRIG3) || !(ioRead(atari::PORTB) & 0x02) ? 0xA0 : 0xC0;
}

void Machine::Impl::coldStart() {
  log(EventKind::ColdStart);
  setUpPia(*this);
  // BASIC on, unless OPTION is held: the XL's way of starting without it.
  const bool option = !(ioRead(atari::CONSOL) & atari::CONSOL_OPTION);
  ioWrite(atari::PORTB, option ? 0xFF : 0xFD);
  if (cartridgeFound() && (osRead(atari::CARTFG) & atari::CARTFG_DIAGNOSTIC)) {
    // A diagnostic cartridge takes the machine over before the OS sets up
    // anything else.
    const uint16_t target = uint16_t(osRead(atari::CARTAD) | (osRead(atari::CARTAD + 1) << 8));
    cpu.s = 0xFF;
    cpu.p = flag::U | flag::I;
    cpu.pc = target;
    log(EventKind::CartridgeStart, target);
    return;
  }
  const uint8_t top = ramTopFound();
  for (uint32_t a = 0x0008; a < uint32_t(top) << 8; a++) osWrite(uint16_t(a), 0);  // all the RAM found
  osWrite(atari::WARMST, 0x00);
  osWrite(atari::RAMTOP, top);
  osWrite(atari::RAMSIZ, top);
  // The OS's record of a cartridge found at power-on, and its checksum.
  osWrite(atari::TRAMSZ, cartridgeFound() ? 1 : 0);
  osWrite(atari::CARTCK, cartridgeFound() ? cartridgeChecksum() : 0);
  startDefaults(*this);
  initIocbs();
  osWrite(atari::BASICF, option ? 1 : 0);
  osWrite(atari::GINTLK, ioRead(atari::TRIG3));
  osWrite(atari::COLDST, 0);
  cpu.s = 0xFF;
  cpu.p = flag::U | flag::I;
  advance(2000);
  cartridgeStart();
}

void Machine::Impl::cartridgeStart() {
  if (ioRead(atari::TRIG3) == 0) {
    stopWithoutCartridge("no cartridge in the window (TRIG3 = 0) at the cold start");
    return;
  }
  if (osRead(atari::CART) != 0) {
    stopWithoutCartridge("CART ($BFFC) is " + hex(osRead(atari::CART), 2) + ", not 0, at the cold start");
    return;
  }
  uint16_t target = uint16_t(osRead(atari::CARTAD) | (osRead(atari::CARTAD + 1) << 8));
  cpu.p &= ~flag::I;
  pushReturn(entry::cartInitReturn);
  cpu.pc = target;
  log(EventKind::CartridgeInit, target);
}

void Machine::Impl::warmStart() {
  const uint8_t trig3 = ioRead(atari::TRIG3);
  // A cartridge taken out or put in, or another one (its checksum differs
  // from the one the cold start took): the OS starts afresh.
  if (ramBytes[atari::GINTLK] != trig3 || ramBytes[atari::COLDST] != 0 ||
      (cartridgeFound() && cartridgeChecksum() != ramBytes[atari::CARTCK])) {
    coldStart();
    return;
  }
  log(EventKind::WarmStart);
  setUpPia(*this);
  uint8_t portb = uint8_t((ioRead(atari::PORTB) | 0x01) & ~0x02);
  if (ramBytes[atari::BASICF] != 0) portb |= 0x02;
  ioWrite(atari::PORTB, portb);
  osWrite(atari::RAMTOP, ramTopFound());
  startDefaults(*this);
  initIocbs();
  osWrite(atari::CRITIC, 0);
  osWrite(atari::WARMST, 0xFF);
  cpu.s = 0xFF;
  cpu.p = flag::U | flag::I;
  advance(1000);
  // The cartridge's initialisation first, then the boot initialisations,
  // each returning into the next step.
  if (cartridgeFound()) {
    const uint16_t target = uint16_t(osRead(atari::CARTAD) | (osRead(atari::CARTAD + 1) << 8));
    warmCartridgeInit = true;
    pushReturn(entry::cartInitReturn);
    cpu.pc = target;
    log(EventKind::CartridgeInit, target);
    return;
  }
  bootInits();
}

void Machine::Impl::bootInits() {
  if (ramBytes[atari::BOOTQ] & 0x01) {
    pushReturn(entry::dosiniReturn);
    cpu.pc = uint16_t(ramBytes[atari::DOSINI] | (ramBytes[atari::DOSINI + 1] << 8));
    return;
  }
  osTrap(entry::dosiniReturn);
}

void Machine::Impl::afterInits() {
  if (ioRead(atari::TRIG3) && osRead(atari::CART) == 0 && (osRead(atari::CARTFG) & 0x04)) {
    uint16_t target = uint16_t(osRead(atari::CARTCS) | (osRead(atari::CARTCS + 1) << 8));
    cpu.s = 0xFF;
    cpu.pc = target;
    log(EventKind::CartridgeStart, target);
    return;
  }
  if (ramBytes[atari::BOOTQ] & 0x01) {
    cpu.pc = uint16_t(ramBytes[atari::DOSVEC] | (ramBytes[atari::DOSVEC + 1] << 8));
    return;
  }
  stopWithoutCartridge("warm start with no cartridge and no disk to start");
}

void Machine::Impl::vblank() {
  for (uint16_t a = atari::RTCLOK + 2; a >= atari::RTCLOK; a--) {
    if (++ramBytes[a] != 0) break;
  }
  const uint8_t pushedP = ramBytes[0x0100 | uint8_t(cpu.s + 1)];
  int cost = 80;
  if (ramBytes[atari::CRITIC] == 0 && !(pushedP & flag::I)) {
    const uint8_t trig3 = ioRead(atari::TRIG3);
    if (ramBytes[atari::GINTLK] != trig3) {
      fault(FaultCause::OsHang, "vertical blank: GINTLK ($03FA) is " + hex(ramBytes[atari::GINTLK], 2) +
                                    " but TRIG3 is " + hex(trig3, 2) +
                                    "; the OS would hang waiting for RESET");
      return;
    }
    ioWrite(atari::DMACTL, ramBytes[atari::SDMCTL]);
    ioWrite(atari::DLISTL, ramBytes[atari::SDLSTL]);
    ioWrite(atari::DLISTH, ramBytes[atari::SDLSTH]);
    for (int i = 0; i < 4; i++) ioWrite(atari::COLPF0 + i, ramBytes[atari::COLOR0 + i]);
    ioWrite(atari::COLBK, ramBytes[atari::COLOR4]);
    ioWrite(atari::CHBASE, ramBytes[atari::CHBAS]);
    cost = 400;
  }
  advance(cost);
  rti();
}

void Machine::Impl::keyboardInterrupt() {
  osWrite(atari::CH, ioRead(atari::KBCODE));
  advance(60);
  rti();
}

bool Machine::Impl::osTrap(uint16_t pc) {
  switch (pc) {
    case atari::COLDSV: coldStart(); return true;
    case atari::WARMSV:
    case entry::reset: warmStart(); return true;
    case entry::nmi: vblank(); return true;
    case atari::CIOV: cio(); return true;
    case entry::irq: {
      if (!(ramBytes[0x0100 | uint8_t(cpu.s + 1)] & flag::B)) {
        keyboardInterrupt();
        return true;
      }
      uint16_t ret = uint16_t(ramBytes[0x0100 | uint8_t(cpu.s + 2)] |
                              (ramBytes[0x0100 | uint8_t(cpu.s + 3)] << 8));
      fault(FaultCause::Brk, "BRK at " + hex(uint16_t(ret - 2), 4) + " (BRK is a fault)");
      return true;
    }
    case entry::editorPutByte:
      fault(FaultCause::OsNotProvided,
            "a call of E:'s put-byte routine through ICPTL/H (the stand-in OS provides CIO "
            "calls only)");
      return true;
    case entry::closedPutByte:
      fault(FaultCause::OsNotProvided,
            "a call of a closed IOCB's put-byte routine through ICPTL/H");
      return true;
    case entry::cartInitReturn:
      if (warmCartridgeInit) {
        warmCartridgeInit = false;
        bootInits();
        return true;
      }
      // CARTFG bit 0 asks for a disk boot first: no drive answers on this
      // machine, so nothing boots, as on an Atari with none attached.
      if (!(osRead(atari::CARTFG) & atari::CARTFG_START)) {
        stopWithoutCartridge("CARTFG ($BFFD) bit 2 is clear: the cartridge is not started");
        return true;
      }
      {
        uint16_t target = uint16_t(osRead(atari::CARTCS) | (osRead(atari::CARTCS + 1) << 8));
        cpu.s = 0xFF;
        cpu.pc = target;
        log(EventKind::CartridgeStart, target);
      }
      return true;
    case entry::dosiniReturn:
      if (ramBytes[atari::BOOTQ] & 0x02) {
        pushReturn(entry::casiniReturn);
        cpu.pc = uint16_t(ramBytes[atari::CASINI] | (ramBytes[atari::CASINI + 1] << 8));
        return true;
      }
      afterInits();
      return true;
    case entry::casiniReturn: afterInits(); return true;
    default: return false;
  }
}

}  // namespace machine
