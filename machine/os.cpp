// The stand-in operating system. Its body is the ROM image of rom.h (the
// project's own: font, handler tables, entries, interrupt handlers, trap
// slots); its routines run on the host: when the CPU is about to execute the
// trap byte at a trap slot, in the ROM or in a RAM copy of it under the
// switched-off ROM, the machine runs the routine here instead, charges a
// plausible number of cycles and sets the CPU up to go on where the real OS
// would.
//
// Entries (a call of any other documented entry is a fault that names it;
// execution of the ROM's fill or data, a jump to an undocumented address,
// is a fault that says so):
//   $E477 COLDSV   cold start
//   $E474 WARMSV   warm start (what RESET does, through the RESET vector)
//   $E456 CIOV     CIO: see cio.cpp for the calls it provides
//   $E45C SETVBV   A = 1..5: system timer A (CDTMV1..5) = X (high), Y
//                  (low); A = 6: VVBLKI, 7: VVBLKD. Set at once, so no
//                  vertical blank sees half of it; A, X and Y kept; RTS.
//                  Any other A is a fault.
//   $E45F SYSVBV   the vertical blank (below), for a VVBLKI routine to end
//                  in; VVBLKI's default
//   $E462 XITVBV   6502 code: PLA, TAY, PLA, TAX, PLA, RTI; VVBLKD's default
//   the NMI vector (6502 code): BIT NMIST; a display list interrupt goes
//                  through VDSLST (default: an RTI), the vertical blank
//                  pushes A, X and Y, clears NMIST and goes through VVBLKI
//   the IRQ vector (6502 code): JMP (VIMIRQ), whose default dispatches: a
//                  BRK (B set in the pushed P) with A pushed through VBREAK
//                  (default: a fault naming the BRK's address); else the
//                  first pending of POKEY's timer 1, 2 and 4 and keyboard
//                  interrupts, cleared in IRQEN and IRQEN set again from
//                  POKMSK, with A pushed, through VTIMR1, VTIMR2, VTIMR4 or
//                  VKEYBD; none pending, an RTI. VKEYBD's default stores
//                  KBCODE in CH (nothing else: no debounce, no CTRL-1, HELP
//                  or BREAK, no key click), then PLA, RTI; VTIMR1/2/4's
//                  default is PLA, RTI.
//   E:'s put-byte, a closed IOCB's put-byte and the handler tables'
//                  routines: see cio.cpp; a routine of a handler table that
//                  the stand-in lacks is a fault
//   cartInitReturn, dosiniReturn, casiniReturn, afterTimer1, afterTimer2:
//                  where the routines that the OS calls return to (their
//                  return address is pushed as a JSR would push it)
//
// What it does, and no more:
//   Cold start: the PIA set up (see below), PORTB = $FD (OS ROM on, BASIC
//   on), or $FF (BASIC off) with OPTION held. A cartridge in the window
//   (TRIG3 1, CART ($BFFC) 0) whose CARTFG has bit 7 set is a diagnostic
//   one: JMP (CARTAD) at once, S = $FF, nothing else set up. Otherwise the
//   RAM is sized, in steps of 4 KB from $4000: it ends at $8000 where a
//   16 KB cartridge's lower half shows there, at $A000 where the cartridge
//   shows in the window or BASIC is on, else at $C000; RAMTOP and RAMSIZ
//   that page, and all of it from $0008 up
//   cleared; the RAM vectors at $0200..$0217 and VVBLKI/VVBLKD set to the
//   ROM's defaults (above); CASINI 0; TRAMSZ 1 with a cartridge in the window and 0
//   without, CARTCK the cartridge's checksum (the 8-bit sum of
//   $BFF0..$BFFF, each byte added with the carry of the one before) or 0;
//   hardware: DMACTL 0, NMIEN $40 (vertical blank on), IRQEN $C0 (keyboard
//   interrupt on), CHACTL 2, CHBASE $E0; POKMSK $C0, CHACT 2, CH $FF; IOCBs
//   1..7 closed and E: open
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
//   Vertical blank (SYSVBV, entered with the NMI's P and return address and
//   A, X, Y on the stack): counts RTCLOK ($14 low, $13, $12 high) and system
//   timer 1, calling CDTMA1 (JSR) where it runs out; with CRITIC not 0 or I
//   set in the P that the NMI pushed it ends there, through XITVBV (30
//   cycles). Otherwise, where GINTLK and TRIG3 differ, the real OS hangs
//   waiting for RESET: that is a fault and the run stops. Else it copies
//   SDMCTL, SDLSTL/H, COLOR0..COLOR4 and CHBAS to DMACTL, DLISTL/H,
//   COLPF0..COLPF3, COLBK and CHBASE, counts timer 2 (calling CDTMA2 where
//   it runs out) and timers 3..5 (clearing CDTMF3..5 where each runs out)
//   (340 cycles), and goes on through VVBLKD.
//   Warm start: where GINTLK and TRIG3 differ, COLDST is not 0, or a
//   cartridge in the window has another checksum than CARTCK (the OS takes
//   it for another cartridge), a cold start. Otherwise the PIA set up,
//   PORTB bit 1 from BASICF (set when BASICF is not 0), RAMTOP from the RAM
//   found as at a cold start (nothing cleared), the hardware, the RAM vectors,
//   CHACT, CH and the IOCBs as at a cold start (so the screen is opened
//   again below RAMTOP), CRITIC 0, S = $FF; then JSR (CARTAD) with a
//   cartridge in the window, then JSR (DOSINI) if BOOT? bit
//   0 is set, then JSR (CASINI) if BOOT? bit 1 is set; then JMP (CARTCS)
//   with S = $FF if the cartridge is on with CART 0 and CARTFG bit 2, else
//   JMP (DOSVEC) if BOOT? bit 0 is set, else StartedWithoutCartridge.
//   The PIA set up: port A's direction register $00 (the sticks' lines
//   inputs), port B's $FF (its lines outputs), PACTL and PBCTL $3C (each
//   port's data register at its address); the data registers as they were.
//
// With the OS ROM switched off (PORTB bit 0 clear) the machine runs what
// the RAM under it holds: a copy of the ROM behaves as the ROM does, and
// RAM there that nothing wrote since power-on, run or taken as an
// interrupt's vector, is a fault the Atari has too (it would run the
// power-on pattern).

#include "impl.h"
#include "kinds.h"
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
  uint8_t last16[atari::CARTCK_LAST - atari::CARTCK_FIRST + 1];
  for (uint16_t a = atari::CARTCK_FIRST; a <= atari::CARTCK_LAST; a++)
    last16[a - atari::CARTCK_FIRST] = osRead(a);
  return cartridge::cartridgeChecksum(last16);
}

// The RAM found, in steps of 4 KB from $4000 up: it ends at the first step
// that is no RAM, a 16 KB cartridge's lower half at $8000, the cartridge
// in the window or BASIC switched on (PORTB bit 1 clear) at $A000; else at
// the OS ROM.
uint8_t Machine::Impl::ramTopFound() {
  for (unsigned page = 0x40; page < atari::osRomFirst >> 8; page += 0x10)
    if (pageKind[page] != RAM) return uint8_t(page);
  return atari::osRomFirst >> 8;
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
  setUpVectors();
  osWrite(atari::CASINI, 0);
  osWrite(atari::CASINI + 1, 0);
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
  setUpVectors();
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

namespace {

// Counts a system timer down; true when it runs out now.
bool countDown(Machine::Impl& m, uint16_t timer) {
  uint16_t v = word(m, timer);
  if (v == 0) return false;
  v--;
  m.osWrite(timer, v & 0xFF);
  m.osWrite(uint16_t(timer + 1), v >> 8);
  return v == 0;
}

}  // namespace

void Machine::Impl::pull(uint8_t& into) {
  cpu.s++;
  into = ramBytes[0x0100 | cpu.s];
}

// The RAM vectors as the OS sets them at a cold and a warm start.
void Machine::Impl::setUpVectors() {
  auto vector = [&](uint16_t at, uint16_t to) {
    osWrite(at, to & 0xFF);
    osWrite(uint16_t(at + 1), to >> 8);
  };
  vector(atari::VDSLST, entry::returnFromInterrupt);
  vector(atari::VPRCED, entry::returnFromInterrupt);
  vector(atari::VINTER, entry::returnFromInterrupt);
  vector(atari::VBREAK, entry::brk);
  vector(atari::VKEYBD, entry::keyboard);
  for (uint16_t v : {atari::VSERIN, atari::VSEROR, atari::VSEROC, atari::VTIMR1, atari::VTIMR2,
                     atari::VTIMR4, atari::BRKKY})
    vector(v, entry::pullAndReturn);
  vector(atari::VIMIRQ, entry::irqDispatch);
  vector(atari::VVBLKI, atari::SYSVBV);
  vector(atari::VVBLKD, entry::xitvbv);
}

// The vertical blank's first part: the clock and timer 1.
void Machine::Impl::vblank() {
  for (uint16_t a = atari::RTCLOK + 2; a >= atari::RTCLOK; a--) {
    if (++ramBytes[a] != 0) break;
  }
  advance(20);
  if (countDown(*this, atari::CDTMV1)) {
    pushReturn(entry::afterTimer1);
    cpu.pc = word(*this, atari::CDTMA1);
    return;
  }
  osTrap(entry::afterTimer1);
}

void Machine::Impl::setvbv() {
  const uint8_t which = cpu.a;
  if (which < 1 || which > 7) {
    fault(FaultCause::OsNotProvided,
          "SETVBV with A = " + hex(which, 2) + " (the OS sets timers 1 to 5, VVBLKI (6) and VVBLKD (7))");
    return;
  }
  const uint16_t at = uint16_t(atari::CDTMV1 + 2 * (which - 1));
  osWrite(at, cpu.y);
  osWrite(uint16_t(at + 1), cpu.x);
  advance(40);
  returnFromCall();
}

// VIMIRQ's default: a BRK, or the first pending interrupt of POKEY's.
void Machine::Impl::irqDispatch() {
  const uint8_t pushedP = ramBytes[0x0100 | uint8_t(cpu.s + 1)];
  advance(20);
  auto through = [&](uint16_t vector) {
    ramBytes[0x0100 | cpu.s] = cpu.a;
    cpu.s--;
    cpu.pc = word(*this, vector);
  };
  if (pushedP & flag::B) {
    through(atari::VBREAK);
    return;
  }
  struct Source {
    uint8_t bit;
    uint16_t vector;
  };
  static constexpr Source sources[] = {{atari::IRQ_TIMER1, atari::VTIMR1},
                                       {atari::IRQ_TIMER2, atari::VTIMR2},
                                       {atari::IRQ_TIMER4, atari::VTIMR4},
                                       {atari::IRQ_KEYBOARD, atari::VKEYBD}};
  const uint8_t pending = uint8_t(~pokey.read(atari::IRQST));
  for (const Source& source : sources) {
    if (!(pending & source.bit)) continue;
    const uint8_t mask = ramBytes[atari::POKMSK];
    ioWrite(atari::IRQEN, mask & ~source.bit);
    ioWrite(atari::IRQEN, mask);
    through(source.vector);
    return;
  }
  rti();
}

void Machine::Impl::keyboardInterrupt() {
  osWrite(atari::CH, ioRead(atari::KBCODE));
  advance(40);
  cpu.pc = entry::keyboard + 1;  // PLA, RTI
}

bool Machine::Impl::vectorUsable(uint16_t vector, const char* what) {
  if (pageKind[vector >> 8] != OS_RAM || (osRamWrittenAt(vector) && osRamWrittenAt(uint16_t(vector + 1))))
    return true;
  fault(FaultCause::UnwrittenOsRam,
        std::string(what) + " taken through its vector at " + hex(vector, 4) +
            " with the OS ROM switched off, where nothing has written the RAM since power-on");
  return false;
}

bool Machine::Impl::osExecution(uint16_t pc, uint8_t kind) {
  const uint8_t byte = kind == ROM ? rom::byteAt(pc) : ramBytes[pc];
  const rom::ByteKind what = rom::kindAt(pc);
  const bool romsOwn = byte == rom::byteAt(pc);
  if (romsOwn && what == rom::ByteKind::Trap) {
    osTrap(pc);
    return false;
  }
  // In a RAM copy only the fill is surely the ROM's: a program's code
  // loaded over the font may match it byte for byte.
  if (romsOwn && (what == rom::ByteKind::Fill || (kind == ROM && what == rom::ByteKind::Data))) {
    const rom::DocumentedEntry* documented = rom::documentedEntry(pc);
    fault(FaultCause::UndocumentedOsAddress,
          "a jump to " + hex(pc, 4) +
              (documented ? std::string(" (") + documented->name + "), which is no code of the OS ROM"
                          : ", an undocumented address of the OS ROM") +
              (kind == ROM ? "" : " (in its copy in RAM)"),
          lastPC);
    return false;
  }
  if (kind == OS_RAM && !osRamWrittenAt(pc)) {
    fault(FaultCause::UnwrittenOsRam, "execution at " + hex(pc, 4) +
                                          " in the RAM under the switched-off OS ROM, where nothing "
                                          "has written since power-on");
    return false;
  }
  return true;
}

void Machine::Impl::osTrap(uint16_t pc) {
  switch (pc) {
    case atari::COLDSV: coldStart(); return;
    case atari::WARMSV:
    case entry::reset: warmStart(); return;
    case atari::CIOV: cio(); return;
    case atari::SETVBV: setvbv(); return;
    case atari::SYSVBV: vblank(); return;
    case entry::afterTimer1: {
      const uint8_t pushedP = ramBytes[0x0100 | uint8_t(cpu.s + 4)];  // under Y, X and A
      if (ramBytes[atari::CRITIC] != 0 || (pushedP & flag::I)) {
        advance(10);
        cpu.pc = entry::xitvbv;
        return;
      }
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
      advance(300);
      if (countDown(*this, uint16_t(atari::CDTMV1 + 2))) {
        pushReturn(entry::afterTimer2);
        cpu.pc = word(*this, atari::CDTMA2);
        return;
      }
      osTrap(entry::afterTimer2);
      return;
    }
    case entry::afterTimer2: {
      const uint16_t flags[3] = {atari::CDTMF3, atari::CDTMF4, atari::CDTMF5};
      for (int t = 0; t < 3; t++)
        if (countDown(*this, uint16_t(atari::CDTMV1 + 2 * (t + 2)))) osWrite(flags[t], 0);
      advance(20);
      cpu.pc = word(*this, atari::VVBLKD);
      return;
    }
    case entry::irqDispatch: irqDispatch(); return;
    case entry::keyboard: keyboardInterrupt(); return;
    case entry::brk: {
      pull(cpu.a);  // the dispatch pushed it: the stack is as the BRK left it
      uint16_t ret = uint16_t(ramBytes[0x0100 | uint8_t(cpu.s + 2)] |
                              (ramBytes[0x0100 | uint8_t(cpu.s + 3)] << 8));
      fault(FaultCause::Brk, "BRK at " + hex(uint16_t(ret - 2), 4) + " (BRK is a fault)");
      return;
    }
    case entry::editorPutByte: editorPutByte(); return;
    case entry::editorGetByte: handlerGetByte(false); return;
    case entry::keyboardGetByte: handlerGetByte(true); return;
    case entry::closedPutByte:
      fault(FaultCause::OsNotProvided,
            "a call of a closed IOCB's put-byte routine through ICPTL/H");
      return;
    case entry::deviceRoutine:
      fault(FaultCause::OsNotProvided,
            "a call of a device handler's routine through the OS's handler tables ($E400..$E44F), "
            "which the stand-in OS does not provide");
      return;
    case entry::cartInitReturn:
      if (warmCartridgeInit) {
        warmCartridgeInit = false;
        bootInits();
        return;
      }
      // CARTFG bit 0 asks for a disk boot first: no drive answers on this
      // machine, so nothing boots, as on an Atari with none attached.
      if (!(osRead(atari::CARTFG) & atari::CARTFG_START)) {
        stopWithoutCartridge("CARTFG ($BFFD) bit 2 is clear: the cartridge is not started");
        return;
      }
      {
        uint16_t target = uint16_t(osRead(atari::CARTCS) | (osRead(atari::CARTCS + 1) << 8));
        cpu.s = 0xFF;
        cpu.pc = target;
        log(EventKind::CartridgeStart, target);
      }
      return;
    case entry::dosiniReturn:
      if (ramBytes[atari::BOOTQ] & 0x02) {
        pushReturn(entry::casiniReturn);
        cpu.pc = uint16_t(ramBytes[atari::CASINI] | (ramBytes[atari::CASINI + 1] << 8));
        return;
      }
      afterInits();
      return;
    case entry::casiniReturn: afterInits(); return;
    default: {
      const rom::DocumentedEntry* documented = rom::documentedEntry(pc);
      fault(FaultCause::OsNotProvided,
            "a call of " + (documented ? std::string(documented->name) + " (" + hex(pc, 4) + ")" : hex(pc, 4)) +
                ", which the stand-in OS does not provide");
      return;
    }
  }
}

}  // namespace machine
