// The machine's insides, shared by its source files: the memory map and the
// bus, the chips (each a class with its own state: antic.h, gtia.h, pokey.h,
// pia.h, and the cartridge slot, cart.h), the clock, the CPU, the stand-in
// OS's state and the logs. Each group below names the file that works on
// it; the facade in machine.cpp forwards to them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "antic.h"
#include "cart.h"
#include "clock.h"
#include "cpu6502.h"
#include "gtia.h"
#include "machine.h"
#include "pia.h"
#include "pokey.h"
#include "rom.h"

namespace machine {

// The ATASCII control characters: the editor's (ESC, the cursor moves,
// clear, ...), which a text mode of S: does not show either (cio.cpp).
bool isControlCharacter(uint8_t c);

// The bus the CPU sees. Kept small so the common paths inline: RAM, and the
// cartridge's bytes, which the menu runs from.
struct Bus {
  Machine::Impl* m;
  uint8_t read(uint16_t addr);
  void write(uint16_t addr, uint8_t v);
  void jsr(uint16_t from, uint16_t target);
};

struct Machine::Impl final : Antic::Memory {
  explicit Impl(const Config& c);
  // A copy (member by member) of another machine's Impl is made whole by
  // attach(): the parts that point at the machine's clock, memory and bus
  // are pointed at this one's, and the write hook and the stop predicate,
  // which belong to the other's user, are dropped. A member that points
  // into the machine is pointed anew here.
  Impl(const Impl&) = default;
  Impl& operator=(const Impl&) = delete;
  void attach();

  Config config;
  int linesPerFrame;

  // --- time (beam.cpp)
  Clock clock;
  bool nmiPending = false;
  int nmiLine = kVblankLine;  // the scan line of the pending NMI, taken from kNmiCycle on
  bool resetPending = false;
  void advance(int c);
  void newLine();
  void waitForWsync();

  // --- the chips and the cartridge slot (antic.h, gtia.h, pokey.h, pia.h, cart.h)
  Antic antic;
  Gtia gtia;
  Pokey pokey;
  Pia pia;
  CartridgeSlot cart;
  // The $8000..$9FFF half of a standard 16 KB cartridge in the slot, which
  // shows there whenever the cartridge is in (its line RD4 is always
  // asserted); empty for every other cartridge.
  std::vector<uint8_t> lowerRom;

  // --- memory map (bus.cpp)
  std::array<uint8_t, 0x10000> ramBytes{};
  // A 130XE's memory at $4000..$7FFF (empty on the 800XL): five slots of
  // 16 KB, the four banks of extended memory and the main RAM's own. The
  // slot the CPU sees lives in ramBytes, so that the bus reads every RAM
  // page alike; switchExtended() swaps slots when PORTB picks another. The
  // slot of the CPU's view is stale while it lives there.
  static constexpr uint16_t kExtendedFirst = 0x4000, kExtendedLast = 0x7FFF;
  static constexpr uint32_t kBankBytes = 0x4000;
  static constexpr int kMainSlot = 4;
  std::vector<uint8_t> extendedSlots;
  int cpuSlot = kMainSlot, anticSlot = kMainSlot;
  void switchExtended(uint8_t portb);
  bool inWindow(uint16_t addr) const { return addr >= kExtendedFirst && addr <= kExtendedLast; }
  // A byte of a slot, wherever it lives now.
  uint8_t& slotByte(int slot, uint16_t offset) {
    return slot == cpuSlot ? ramBytes[kExtendedFirst + offset] : extendedSlots[slot * kBankBytes + offset];
  }
  // Page kinds for fast decoding, rebuilt when the map changes. The CPU
  // executes RAM and cartridge pages; OS_RAM, the RAM under the switched-off
  // OS ROM, it reads as RAM and writes through write(), which notes what was
  // written there (osRamWritten), and the run loop looks at what it runs
  // there first; the others (BASIC and up) the run loop takes over.
  enum PageKind : uint8_t { RAM, OS_RAM, CART, CART_LOWER, BASIC, ROM, IO };
  std::array<uint8_t, 256> pageKind{};
  // The bytes of the RAM under the OS ROM ($C000..$FFFF) written since
  // power-on, one bit each.
  std::array<uint64_t, rom::size / 64> osRamWritten{};
  bool osRamWrittenAt(uint16_t addr) const {
    const uint16_t i = uint16_t(addr - rom::first);
    return osRamWritten[i / 64] >> (i % 64) & 1;
  }
  void noteWritten(uint16_t addr) {
    if (addr < rom::first) return;
    const uint16_t i = uint16_t(addr - rom::first);
    osRamWritten[i / 64] |= uint64_t(1) << (i % 64);
  }
  void remap();
  // The cartridge went on or off or shows another bank: the map, TRIG3.
  void windowChanged();

  // --- CPU (cpu6502.h)
  Bus bus{this};
  Cpu6502<Bus> cpu{bus};
  uint16_t curPC = 0;  // address of the instruction being executed
  uint16_t lastPC = 0;  // and of the one before it
  std::vector<uint8_t> breakpoints;  // 64 K flags, empty while none is set
  uint64_t breakCycle = ~uint64_t(0);  // when the last Breakpoint was logged

  // --- stand-in OS (os.cpp)
  // The CPU is about to execute the trap byte at a trap address: the host
  // routine runs instead.
  void osTrap(uint16_t pc);
  // Execution in the OS ROM area (ROM, or the RAM under it): true when the
  // instruction at pc is for the CPU to execute, false when the machine
  // took over (a trap) or stopped (a fault).
  bool osExecution(uint16_t pc, uint8_t kind);
  // An interrupt through its vector at $FFFA or $FFFE: false (a fault)
  // where the OS ROM is off and nothing wrote the vector.
  bool vectorUsable(uint16_t vector, const char* what);
  void coldStart();
  void setUpVectors();
  void warmStart();
  void cartridgeStart();
  bool cartridgeFound();           // TRIG3 1 and CART 0
  uint8_t cartridgeChecksum();     // the sum the OS keeps in CARTCK
  uint8_t ramTopFound();           // the page above the RAM that the OS finds
  bool warmCartridgeInit = false;  // the CARTAD call under way is a warm start's
  void bootInits();                // a warm start's DOSINI and CASINI calls
  void afterInits();
  void vblank();
  void setvbv();
  void irqDispatch();
  void keyboardInterrupt();
  void pull(uint8_t& into);
  void rti();
  void pushReturn(uint16_t entry);
  void returnFromCall();  // RTS
  void osWrite(uint16_t addr, uint8_t v) { ramBytes[addr] = v; }
  // A write through the current map: it reaches RAM only where RAM shows.
  void osStore(uint16_t addr, uint8_t v) {
    if (pageKind[addr >> 8] == RAM) ramBytes[addr] = v;
  }
  uint8_t osRead(uint16_t addr) const;  // through the current map, no side effects

  // --- CIO and the screen editor (cio.cpp)
  void cio();
  void initIocbs();    // IOCBs 1..7 closed, E: open on IOCB 0
  // The GRAPHICS 0 screen at the top of RAM (RAMTOP), its bytes cleared
  // with `clear`.
  void openEditor(bool clear);
  // One ATASCII character to the screen editor; false (with why) for what
  // the stand-in does not provide.
  bool editorPut(uint8_t c, std::string* why);
  // E:'s put-byte routine, reached through ICPTL/H: A to the editor, RTS.
  void editorPutByte();
  // The get routine of E:'s or K:'s handler table, called as programs call
  // it (its address pushed, RTS): it waits for a key.
  void handlerGetByte(bool keyboard);

  // --- S: in GRAPHICS 1..15 (graphics.cpp)
  // The mode's screen set up below RAMTOP, with a text window or not, its
  // bytes cleared with `clear`: status 1, or $93 where it does not fit; 0
  // with why for a layout the stand-in does not know.
  uint8_t openGraphics(uint8_t mode, bool textWindow, bool clear, std::string* why);
  // One byte put at the cursor of the mode DINDEX names (status 1, or $8D
  // for a cursor outside the screen); 0 with why for what is not provided.
  uint8_t graphicsPut(uint8_t c, std::string* why);
  // The point or character at the cursor into c: status 1 or $8D.
  uint8_t graphicsGet(uint8_t* c);
  void advanceGraphicsCursor(bool newLine);

  // --- inputs (input.cpp)
  std::vector<ScriptStep> script;
  size_t scriptNext = 0;
  void applyScript();
  void applyStep(const ScriptStep&);

  // --- logs and stopping (machine.cpp)
  std::vector<Event> events;
  std::vector<ColourWrite> colourWrites;
  // Drops the colour writes no longer needed without Config::keepEvents.
  void trimColourWrites();
  std::function<void(uint16_t, uint8_t, uint16_t)> writeHook;
  std::function<bool(const Event&)> stopPredicate;
  bool stopRequested = false;
  bool halted = false;
  bool haltReported = false;  // a run has returned the stop once
  StopReason haltReason = StopReason::Fault;
  std::string haltText;
  void log(EventKind k, uint16_t value = 0, std::string text = {},
           FaultCause cause = FaultCause::None, uint16_t address = 0);
  void fault(FaultCause cause, const std::string& text, uint16_t value = 0);
  void stopWithoutCartridge(const std::string& text);

  // --- memory access (bus.cpp)
  uint8_t read(uint16_t addr);
  void write(uint16_t addr, uint8_t v);
  uint8_t peek(uint16_t addr) const;
  uint8_t dmaRead(uint16_t addr) const override { return peek(addr); }
  // ANTIC's view where a 130XE's PORTB shows it another slot at
  // $4000..$7FFF than the CPU (bit 5 decides for ANTIC, bit 4 for the CPU):
  // ANTIC reads through this one then, and through the machine itself
  // otherwise, which keeps the common case free of the test.
  struct OwnSlotView final : Antic::Memory {
    const Impl* m = nullptr;
    uint8_t dmaRead(uint16_t addr) const override {
      if (!m->inWindow(addr)) return m->peek(addr);
      return m->extendedSlots[m->anticSlot * kBankBytes + (addr - kExtendedFirst)];
    }
  } anticOwnSlot;
  // Points ANTIC at the machine or at anticOwnSlot, as the slots stand.
  void attachAnticView() {
    anticOwnSlot.m = this;
    if (anticSlot == cpuSlot) antic.attach(clock, *this);
    else antic.attach(clock, anticOwnSlot);
  }
  // The chips' registers, $D000..$D7FF, routed by page; the stand-in OS
  // reads and writes them here too. A register read has no side effect; a
  // cartridge control access is one (cartridgeAccess).
  uint8_t ioRead(uint16_t addr) const;
  void ioWrite(uint16_t addr, uint8_t v);
  void cartridgeAccess(uint16_t addr, bool write, uint8_t v);

  // --- running (machine.cpp)
  enum class Goal { Frames, PC, Event, Line };
  RunResult run(Goal goal, uint64_t untilFrame, uint16_t pc, int line, uint64_t limitFrame);

  // --- colours (render.cpp)
  uint8_t colourOnLine(uint16_t reg, uint64_t frame, int line) const;
  Picture render() const;
};

inline uint8_t Bus::read(uint16_t addr) {
  const uint8_t kind = m->pageKind[addr >> 8];
  if (kind <= Machine::Impl::OS_RAM) return m->ramBytes[addr];
  if (kind == Machine::Impl::CART) return m->cart.windowByte(addr);
  return m->read(addr);
}

inline void Bus::write(uint16_t addr, uint8_t v) {
  if (m->pageKind[addr >> 8] == Machine::Impl::RAM && !m->writeHook) {
    m->ramBytes[addr] = v;
    return;
  }
  m->write(addr, v);
}

// The little-endian word at `at` of RAM, as the stand-in OS reads its
// variables and vectors.
inline uint16_t word(const Machine::Impl& m, uint16_t at) {
  return uint16_t(m.ramBytes[at] | m.ramBytes[uint16_t(at + 1)] << 8);
}

inline void Bus::jsr(uint16_t from, uint16_t target) {
  if ((from & 0xFF00) == 0x0100) m->log(EventKind::PageOneJsr, target);
}

}  // namespace machine
