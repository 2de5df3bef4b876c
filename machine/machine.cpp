// The Machine facade, which forwards to the parts, and the run loop that
// drives them: the CPU (cpu6502.h), the bus (bus.cpp), the cartridge
// (cartridge.cpp), the chips (antic.cpp, gtia.cpp, pokey.cpp, pia.cpp), the
// beam (beam.cpp), the inputs (input.cpp), the stand-in OS (os.cpp) and the
// renderer (render.cpp).
#include <algorithm>

#include "impl.h"
#include "numbers.h"
#include "system.h"

namespace machine {

using numbers::hex2;
using numbers::hex4;

// The switch has no default, so a kind added to EventKind without a case here falls through to the
// "?" at the end.
const char* eventKindName(EventKind k) {
  switch (k) {
    case EventKind::BankSelect: return "BankSelect";
    case EventKind::CartOff: return "CartOff";
    case EventKind::ColdStart: return "ColdStart";
    case EventKind::WarmStart: return "WarmStart";
    case EventKind::Reset: return "Reset";
    case EventKind::CartridgeInit: return "CartridgeInit";
    case EventKind::CartridgeStart: return "CartridgeStart";
    case EventKind::StartedWithoutCartridge: return "StartedWithoutCartridge";
    case EventKind::PageOneJsr: return "PageOneJsr";
    case EventKind::Breakpoint: return "Breakpoint";
    case EventKind::Fault: return "Fault";
  }
  return "?";
}

// The causes left out, IoExecution, OsHang and UnwrittenOsRam, give false, and so does None.
bool beyondStandIn(FaultCause c) {
  return c == FaultCause::OsNotProvided || c == FaultCause::UndocumentedOpcode ||
         c == FaultCause::WaitsForKey || c == FaultCause::Brk ||
         c == FaultCause::UndocumentedOsAddress;
}

const char* stopReasonName(StopReason r) {
  switch (r) {
    case StopReason::Reached: return "Reached";
    case StopReason::FrameLimit: return "FrameLimit";
    case StopReason::Fault: return "Fault";
    case StopReason::StartedWithoutCartridge: return "StartedWithoutCartridge";
    case StopReason::Refused: return "Refused";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// Impl: construction, logs and running

Machine::Impl::Impl(const Config& c)
    : config(c),
      linesPerFrame(c.pal ? kLinesPAL : kLinesNTSC),
      antic(clock, linesPerFrame, *this),
      gtia(c.pal),
      pokey(clock, c.seed) {
  // One slot more than the banks: the slot numbered kMainSlot holds the main RAM's window bytes
  // while a bank is shown to the CPU. An empty vector marks an 800XL, and other methods test for
  // that.
  if (c.xe) extendedSlots.assign((kMainSlot + 1) * kBankBytes, 0);
  windowChanged();
  // RAM is 0 but for the OS's vectors, as its start sets them: code that a
  // test runs without a power-on takes interrupts as after one.
  setUpVectors();
}

// The event is stamped with the clock and curPC as they stand, so a caller must set curPC to the
// instruction concerned before it logs.
void Machine::Impl::log(EventKind k, uint16_t value, std::string text, FaultCause cause, uint16_t address) {
  Event e;
  e.kind = k;
  e.frame = clock.frame;
  e.scanLine = clock.line;
  e.cycle = clock.lineCycle;
  e.pc = curPC;
  e.value = value;
  e.address = address;
  e.text = std::move(text);
  e.cause = cause;
  // The predicate runs before the event is moved into the log, and so also sees events that
  // keepEvents drops. It only raises a flag; the run loop returns once the step in progress is
  // complete.
  if (stopPredicate && stopPredicate(e)) stopRequested = true;
  if (config.keepEvents) events.push_back(std::move(e));
}

// The first fault wins: once the machine has halted, a later one neither logs nor replaces the
// reason and text that run() returns.
void Machine::Impl::fault(FaultCause cause, const std::string& text, uint16_t value) {
  if (halted) return;
  log(EventKind::Fault, value, text, cause);
  halted = true;
  haltReason = StopReason::Fault;
  haltText = text;
}

// Leaves the same halt state as a fault but with its own reason, so run() can return either
// through one path.
void Machine::Impl::stopWithoutCartridge(const std::string& text) {
  log(EventKind::StartedWithoutCartridge, 0, text);
  halted = true;
  haltReason = StopReason::StartedWithoutCartridge;
  haltText = text;
}

// Each pass of the loop checks the limit and the goal, then takes one step: RESET, an NMI, an IRQ
// or an instruction, in that order of priority. Goal::Event has no check of its own; it ends
// through stopRequested, which log() sets.
RunResult Machine::Impl::run(Goal goal, uint64_t untilFrame, uint16_t pc, int targetLine,
                             uint64_t limitFrame) {
  if (halted) {
    // A stop during powerOn() is told by the first run; later runs refuse.
    if (!haltReported) {
      haltReported = true;
      return {haltReason, haltText};
    }
    return {StopReason::Refused, "the machine has stopped: " + haltText};
  }
  stopRequested = false;
  applyScript();
  // For Goal::Frames the nearer of the two frames ends the loop, and reaching untilFrame counts as
  // Reached even when the limit falls on the same frame, as it does for runFrames.
  const uint64_t stopFrame = goal == Goal::Frames ? std::min(untilFrame, limitFrame) : limitFrame;
  bool armed = clock.line != targetLine;
  for (;;) {
    if (clock.frame >= stopFrame) {
      if (goal == Goal::Frames && clock.frame >= untilFrame) return {StopReason::Reached, {}};
      return {StopReason::FrameLimit, "no stop within the frame limit"};
    }
    // Tested before anything is executed, so a run that starts with the CPU already at pc returns
    // at once. An interrupt pending at that moment stays pending for the next run.
    if (goal == Goal::PC && cpu.pc == pc) return {StopReason::Reached, {}};
    if (goal == Goal::Line) {
      if (clock.line != targetLine) armed = true;
      else if (armed) return {StopReason::Reached, {}};
    }
    if (resetPending) {
      // Cleared first so that one press gives one warm start; curPC is set before the log call so
      // that the Reset event names the instruction about to run.
      resetPending = false;
      curPC = cpu.pc;
      log(EventKind::Reset);
      warmStart();
    } else if (nmiPending && (clock.line != nmiLine || clock.lineCycle >= kNmiCycle)) {
      nmiPending = false;
      curPC = cpu.pc;
      if (vectorUsable(0xFFFA, "an NMI")) advance(cpu.interrupt(0xFFFA));
    } else if (!(cpu.p & flag::I) && pokey.interruptRequested()) {
      curPC = cpu.pc;
      if (vectorUsable(0xFFFE, "an IRQ")) advance(cpu.interrupt(0xFFFE));
    } else {
      uint16_t at = cpu.pc;
      // Both are saved before the step moves cpu.pc: curPC is what log() stamps on events, and
      // lastPC keeps the address before it.
      lastPC = curPC;
      curPC = at;
      // The memory map is kept by page, so the high byte of the address picks the entry: $A123
      // looks up $A1.
      uint8_t kind = pageKind[at >> 8];
      if (kind == BASIC) {
        fault(FaultCause::OsNotProvided, "execution in the stand-in BASIC at " + hex4(at) +
                                             " (it holds no code)");
      } else if (kind == IO) {
        fault(FaultCause::IoExecution, "execution in the I/O area at " + hex4(at));
      } else if ((kind == ROM || kind == OS_RAM) && !osExecution(at, kind)) {
        // the host ran a trap's routine, or the machine stopped
      } else if (!breakpoints.empty() && breakpoints[at] && breakCycle != clock.cycles) {
        // Logged before the instruction runs; a stop here leaves the CPU on it.
        breakCycle = clock.cycles;
        log(EventKind::Breakpoint, at);
      } else {
        // Marks where this instruction's colour writes will begin in the log. An index stays valid
        // when the vector grows, where an iterator might not.
        const size_t writesBefore = colourWrites.size();
        int c = cpu.step();
        // A count of 0 cycles is how step() reports an opcode it does not execute. The text reads
        // the opcode back with peek, which has no side effects.
        if (c == 0) {
          fault(FaultCause::UndocumentedOpcode,
                "undocumented opcode " + hex2(peek(at)) + " at " + hex4(at));
        } else {
          advance(c);
          // A store's write is its instruction's last cycle, after any DMA
          // wait: date the colour writes it made there.
          if (colourWrites.size() != writesBefore) {
            for (size_t i = writesBefore; i < colourWrites.size(); i++) {
              ColourWrite& w = colourWrites[i];
              w.frame = clock.frame;
              w.scanLine = clock.line;
              // After advance() the clock stands just past the instruction, so its last cycle is
              // one earlier.
              w.cycle = clock.lineCycle - 1;
              if (clock.lineCycle == 0) {
                w.cycle = kCyclesPerLine - 1;
                if (clock.line == 0) {
                  w.scanLine = linesPerFrame - 1;
                  w.frame = clock.frame - 1;
                } else {
                  w.scanLine = clock.line - 1;
                }
              }
            }
          }
          // The wait must follow the dating above, because it moves the clock on and the write
          // would get the cycle of the release instead.
          if (antic.takeWsync()) waitForWsync();
        }
      }
    }
    // Tested before stopRequested, so a predicate that matches a Fault event still gets
    // StopReason::Fault rather than Reached. Marking the halt as reported makes later runs refuse.
    if (halted) {
      haltReported = true;
      return {haltReason, haltText};
    }
    if (stopRequested) return {StopReason::Reached, {}};
  }
}

// ---------------------------------------------------------------------------
// The facade

void Machine::Impl::attach() {
  // A copied Impl still has parts wired to the original's bus, clock and chips, so each link is
  // made again to this object's own. The hook and the predicate are dropped, as they belong to
  // whoever drives the original.
  bus.m = this;
  cpu.attach(bus);
  attachAnticView();
  pokey.attach(clock);
  writeHook = nullptr;
  stopPredicate = nullptr;
}

Machine::Machine(const Config& c) : impl_(std::make_unique<Impl>(c)) {}

Machine::Machine(const Machine& other) : impl_(std::make_unique<Impl>(*other.impl_)) {
  impl_->attach();
}

// Defined here rather than in the header because unique_ptr needs the complete Impl to delete it.
Machine::~Machine() = default;

bool Machine::loadCAR(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!readFileBytes(path.c_str(), bytes, why)) {
    if (error) *error = "cannot open " + path + ": " + why;
    return false;
  }
  return loadCARBytes(bytes, error);
}

// A file that fails to parse returns before the slot is touched, so the cartridge inserted earlier
// stays. The error pointer may be null and is written only on failure.
bool Machine::loadCARBytes(const std::vector<uint8_t>& file, std::string* error) {
  std::vector<uint8_t> image;
  const cartridge::Profile* profile = nullptr;
  std::string e;
  if (!parseCAR(file, &image, &profile, &e)) {
    if (error) *error = e;
    return false;
  }
  // No profile from the parser means a raw image, which loadImage gives the builder's type and the
  // configured power-on bank.
  if (profile)
    loadCartridge(std::move(image), *profile);
  else
    loadImage(image);
  return true;
}

void Machine::loadImage(const std::vector<uint8_t>& oneMegabyte) {
  insertCartridge(oneMegabyte, makeBanking(cartridge::writtenProfile, impl_->config.powerOnBank));
}

void Machine::loadCartridge(std::vector<uint8_t> image, const cartridge::Profile& profile) {
  insertCartridge(std::move(image), makeBanking(profile));
}

void Machine::insertCartridge(std::vector<uint8_t> image, std::unique_ptr<Banking> banking) {
  // Drops the lower half that an earlier 16 KB standard cartridge may have left, which would
  // otherwise still count as present.
  impl_->lowerRom.clear();
  impl_->cart.insert(std::move(image), std::move(banking));
  impl_->windowChanged();
}

void Machine::insertStandardCartridge(const std::vector<uint8_t>& rom) {
  // The last 8 KB go in the $A000 window and what comes before them is the lower half. A 16 KB ROM
  // splits into 8192 and 8192 bytes; an 8 KB one leaves the lower half empty.
  const size_t upper = std::min<size_t>(rom.size(), cartridge::bankSize);
  insertCartridge(std::vector<uint8_t>(rom.end() - upper, rom.end()), std::make_unique<NoBanking>());
  // Must come after insertCartridge, which clears lowerRom; the window is then worked out a second
  // time with the lower half in place.
  impl_->lowerRom.assign(rom.begin(), rom.end() - upper);
  impl_->windowChanged();
}

bool Machine::hasCartridge() const { return impl_->cart.present(); }

void Machine::powerOn() {
  Impl& m = *impl_;
  // A 130XE's main RAM back at $4000 first, where the pattern goes.
  if (!m.extendedSlots.empty()) m.switchExtended(0xFF);
  // RAM comes up holding a pattern that follows the seed, so a program that
  // relies on cleared memory shows it.
  uint32_t r = m.config.seed * 2654435761u + 12345u;
  // A linear congruential generator, with unsigned arithmetic that wraps at 32 bits. The byte
  // comes from bits 16 to 23, since the lowest bits of such a generator repeat after short
  // periods.
  for (auto& b : m.ramBytes) {
    r = r * 1103515245u + 12345u;
    b = uint8_t(r >> 16);
  }
  // A 130XE's banks too.
  for (int slot = 0; slot < Impl::kMainSlot && !m.extendedSlots.empty(); slot++)
    for (uint32_t i = 0; i < Impl::kBankBytes; i++) {
      r = r * 1103515245u + 12345u;
      m.extendedSlots[slot * Impl::kBankBytes + i] = uint8_t(r >> 16);
    }
  // The logs and the clock are cleared before the cold start at the end, so the events it logs
  // open the new log at frame 0.
  m.events.clear();
  m.colourWrites.clear();
  m.clock = Clock{};
  m.halted = false;
  // Lets a stop inside coldStart() be told by the first run instead of being refused.
  m.haltReported = false;
  m.haltText.clear();
  m.nmiPending = m.resetPending = false;
  // The pattern above went straight into ramBytes without noteWritten, so the RAM under the OS ROM
  // counts as unwritten again.
  m.osRamWritten.fill(0);
  // The script is kept and rewound, so a second power-on replays the same steps.
  m.scriptNext = 0;
  m.antic.reset();
  m.gtia.reset();
  m.pokey.reset();
  m.pia.reset();
  m.cart.reset();
  // Follows the resets of the PIA and the cartridge, since both decide what the CPU sees.
  m.windowChanged();
  m.antic.startLine();
  m.cpu.a = m.cpu.x = m.cpu.y = 0;
  m.cpu.s = 0xFF;
  m.cpu.p = flag::U | flag::I;
  m.cpu.pc = atari::COLDSV;
  // coldStart() may log events before any instruction has run, and without this they would carry
  // an address from before the power-on.
  m.curPC = atari::COLDSV;
  m.coldStart();
}

// Only sets a flag for the run loop; a powerOn() before the next run clears it.
void Machine::pressReset() { impl_->resetPending = true; }

RunResult Machine::runFrames(int n) {
  uint64_t until = impl_->clock.frame + uint64_t(std::max(0, n));
  return impl_->run(Impl::Goal::Frames, until, 0, -1, until);
}

RunResult Machine::runUntilPC(uint16_t pc, int maxFrames) {
  return impl_->run(Impl::Goal::PC, 0, pc, -1, impl_->clock.frame + uint64_t(std::max(1, maxFrames)));
}

RunResult Machine::runUntil(std::function<bool(const Event&)> stopAt, int maxFrames) {
  impl_->stopPredicate = std::move(stopAt);
  RunResult r = impl_->run(Impl::Goal::Event, 0, 0, -1,
                           impl_->clock.frame + uint64_t(std::max(1, maxFrames)));
  // Removed again so that a later run of another kind is not stopped by it.
  impl_->stopPredicate = nullptr;
  return r;
}

RunResult Machine::runUntilEvent(EventKind kind, int maxFrames) {
  return runUntil([kind](const Event& e) { return e.kind == kind; }, maxFrames);
}

RunResult Machine::runUntilScanLine(int line, int maxFrames) {
  return impl_->run(Impl::Goal::Line, 0, 0, line,
                    impl_->clock.frame + uint64_t(std::max(1, maxFrames)));
}

bool Machine::stopped() const { return impl_->halted; }

void Machine::setBreakpoint(uint16_t pc) {
  // One flag for each address, allocated at the first breakpoint. While the table is empty the run
  // loop skips the lookup.
  if (impl_->breakpoints.empty()) impl_->breakpoints.assign(0x10000, 0);
  impl_->breakpoints[pc] = 1;
}
void Machine::clearBreakpoints() { impl_->breakpoints.clear(); }

void Machine::setConsole(bool start, bool select, bool option) {
  // The setters here build a step and apply it directly, so the queued script and its position are
  // left alone; the frame number 0 only fills the field.
  impl_->applyStep(ScriptStep::console(0, start, select, option));
}
void Machine::setStick(int stick, Direction d) { impl_->applyStep(ScriptStep::stickTo(0, stick, d)); }
void Machine::setFire(int stick, bool held) { impl_->applyStep(ScriptStep::fire(0, stick, held)); }
void Machine::holdKey(uint8_t code) { impl_->applyStep(ScriptStep::key(0, code)); }
void Machine::releaseKey() { impl_->applyStep(ScriptStep::releaseKey(0)); }

void Machine::setScript(std::vector<ScriptStep> steps) {
  // The sort is stable so that steps of the same frame keep the order they were given in, and
  // scriptNext can walk the list forwards.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
  impl_->script = std::move(steps);
  impl_->scriptNext = 0;
}

uint8_t Machine::peek(uint16_t addr) const { return impl_->peek(addr); }
uint8_t Machine::ram(uint16_t addr) const {
  Impl& m = *impl_;
  // While a bank is shown to the CPU, ramBytes holds the bank in the window and the main RAM's
  // bytes wait in slot kMainSlot. Address $4123 is then byte $0123 of that slot.
  if (m.cpuSlot != Impl::kMainSlot && m.inWindow(addr)) return m.slotByte(Impl::kMainSlot, addr - Impl::kExtendedFirst);
  return m.ramBytes[addr];
}
uint8_t Machine::extendedRam(uint32_t offset) const {
  Impl& m = *impl_;
  // The limit leaves out the main slot, which is no extended bank. Offset $4005 is byte 5 of bank
  // 1.
  if (m.extendedSlots.empty() || offset >= Impl::kMainSlot * Impl::kBankBytes) return 0;
  return m.slotByte(int(offset / Impl::kBankBytes), uint16_t(offset % Impl::kBankBytes));
}
void Machine::pokeRam(uint16_t addr, uint8_t v) {
  Impl& m = *impl_;
  // Writing to ramBytes here would change the bank on show instead of the main RAM. The early
  // return skips noteWritten, as the window does not lie under the OS ROM.
  if (m.cpuSlot != Impl::kMainSlot && m.inWindow(addr)) {
    m.slotByte(Impl::kMainSlot, addr - Impl::kExtendedFirst) = v;
    return;
  }
  m.ramBytes[addr] = v;
  m.noteWritten(addr);
}
void Machine::loadRam(uint16_t addr, const std::vector<uint8_t>& bytes) {
  // The cast wraps the address, so bytes past $FFFF go on at $0000.
  for (size_t i = 0; i < bytes.size(); i++) pokeRam(uint16_t(addr + i), bytes[i]);
}
uint8_t Machine::cartByte(int bank, uint16_t off) const { return impl_->cart.byte(bank, off); }
void Machine::pokeCart(int bank, uint16_t off, uint8_t v) { impl_->cart.poke(bank, off, v); }
bool Machine::cartridgeOn() const { return impl_->cart.on(); }
int Machine::selectedBank() const { return impl_->cart.bank(); }
uint8_t Machine::portB() const { return impl_->pia.portB(); }
uint8_t Machine::dmactl() const { return impl_->antic.dmactl(); }
uint8_t Machine::chbase() const { return impl_->antic.chbase(); }
uint8_t Machine::nmien() const { return impl_->antic.nmien(); }
uint16_t Machine::dlist() const { return impl_->antic.dlist(); }
uint8_t Machine::hardwareColour(uint16_t reg) const { return impl_->gtia.latch(reg); }

Cpu Machine::cpu() const {
  const auto& c = impl_->cpu;
  return Cpu{c.a, c.x, c.y, c.s, c.p, c.pc};
}
void Machine::setCpu(const Cpu& r) {
  auto& c = impl_->cpu;
  c.a = r.a;
  c.x = r.x;
  c.y = r.y;
  c.s = r.s;
  // Bit U has no flag behind it in the 6502 and reads as 1, so it is set whatever the caller
  // passes.
  c.p = r.p | flag::U;
  c.pc = r.pc;
}
uint64_t Machine::cycles() const { return impl_->clock.cycles; }
uint64_t Machine::frame() const { return impl_->clock.frame; }
int Machine::scanLine() const { return impl_->clock.line; }
int Machine::lineCycle() const { return impl_->clock.lineCycle; }
int Machine::linesPerFrame() const { return impl_->linesPerFrame; }
int Machine::cyclesPerSecond() const {
  return impl_->config.pal ? kCyclesPerSecondPAL : kCyclesPerSecondNTSC;
}
// A reference to the live log: later runs add to it and powerOn() empties it, so iterators into it
// should not be kept across either.
const std::vector<Event>& Machine::events() const { return impl_->events; }
const std::vector<ColourWrite>& Machine::colourWrites() const { return impl_->colourWrites; }
uint8_t Machine::colourOnLine(uint16_t reg, uint64_t f, int line) const {
  return impl_->colourOnLine(reg, f, line);
}
void Machine::onWrite(std::function<void(uint16_t, uint8_t, uint16_t)> hook) {
  impl_->writeHook = std::move(hook);
}
Picture Machine::render() const { return impl_->render(); }
std::vector<LineShot> Machine::displayedLines() const {
  // Returns a copy, which later frames do not change.
  return impl_->antic.haveLastFrame() ? impl_->antic.lastFrame() : std::vector<LineShot>{};
}

}  // namespace machine
