// The bus, the chip registers, the beam and the run loop, and the Machine
// facade that forwards to them.
#include <algorithm>
#include <cstdio>

#include "impl.h"

namespace machine {

namespace {

std::string hex4(uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "$%04X", v);
  return b;
}

std::string hex2(uint8_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "$%02X", v);
  return b;
}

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

// ANTIC modes 2..15: scan lines per mode line and bytes per line at the
// normal playfield width.
constexpr uint8_t kModeLines[16] = {0, 0, 8, 10, 8, 16, 8, 16, 8, 4, 4, 2, 1, 2, 1, 1};
constexpr uint8_t kModeBytes[16] = {0, 0, 40, 40, 40, 40, 20, 20, 10, 10, 20, 20, 20, 40, 40, 40};

}  // namespace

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
    case EventKind::Fault: return "Fault";
  }
  return "?";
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

ScriptStep ScriptStep::console(uint64_t f, bool start, bool select, bool option) {
  ScriptStep s;
  s.frame = f;
  s.action = Action::Console;
  s.start = start;
  s.select = select;
  s.option = option;
  return s;
}
ScriptStep ScriptStep::stickTo(uint64_t f, int stick, Direction d) {
  ScriptStep s;
  s.frame = f;
  s.action = Action::Stick;
  s.stick = stick;
  s.direction = d;
  return s;
}
ScriptStep ScriptStep::fire(uint64_t f, int stick, bool held) {
  ScriptStep s;
  s.frame = f;
  s.action = Action::Fire;
  s.stick = stick;
  s.on = held;
  return s;
}
ScriptStep ScriptStep::key(uint64_t f, uint8_t code) {
  ScriptStep s;
  s.frame = f;
  s.action = Action::Key;
  s.kbcode = code;
  return s;
}
ScriptStep ScriptStep::releaseKey(uint64_t f) {
  ScriptStep s;
  s.frame = f;
  s.action = Action::ReleaseKey;
  return s;
}
ScriptStep ScriptStep::reset(uint64_t f) {
  ScriptStep s;
  s.frame = f;
  s.action = Action::Reset;
  return s;
}

// ---------------------------------------------------------------------------
// Impl: memory map

Machine::Impl::Impl(const Config& c) : config(c) {
  linesPerFrame = c.pal ? kLinesPAL : kLinesNTSC;
  shots.assign(linesPerFrame, LineShot{});
  lastShots.assign(linesPerFrame, LineShot{});
  remap();
}

void Machine::Impl::remap() {
  const bool osRom = portb & 0x01;
  for (int p = 0; p < 256; p++) {
    uint8_t k = RAM;
    if (p >= 0xA0 && p <= 0xBF) {
      k = cartOn ? CART : (!(portb & 0x02) ? BASIC : RAM);
    } else if (p >= 0xD0 && p <= 0xD7) {
      k = IO;
    } else if (p >= 0xC0) {
      k = osRom ? ROM : RAM;
    }
    pageKind[p] = k;
  }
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
    case CART: return image[size_t(bank) * kBankSize + (addr - 0xA000)];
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

void Machine::Impl::cartAccess(uint16_t addr) {
  if (image.empty()) return;
  if ((addr & 0xFF) < 0x80) selectBank(addr & 0x7F);
  else cartOff();
}

// Only changes are logged: selecting the bank that is already on is not an
// event.
void Machine::Impl::selectBank(int b) {
  if (cartOn && bank == b) return;
  bank = b;
  cartOn = true;
  remap();
  log(EventKind::BankSelect, uint16_t(b));
}

void Machine::Impl::cartOff() {
  if (!cartOn) return;
  cartOn = false;
  remap();
  log(EventKind::CartOff);
}

// ---------------------------------------------------------------------------
// Impl: beam, DMA and the display list

void Machine::Impl::advance(int c) {
  cycleCount += c;
  lineCycle += c;
  for (;;) {
    if (!dmaTaken && lineCycle > dmaStart) {
      // The instruction that reaches the DMA block waits for all of it.
      dmaTaken = true;
      cycleCount += dmaSteal;
      lineCycle += dmaSteal;
    }
    if (lineCycle < kCyclesPerLine) break;
    lineCycle -= kCyclesPerLine;
    newLine();
  }
}

void Machine::Impl::waitForWsync() {
  if (lineCycle > kWsyncRelease) {
    cycleCount += kCyclesPerLine - lineCycle;
    lineCycle = 0;
    newLine();
  }
  cycleCount += kWsyncRelease - lineCycle;
  lineCycle = kWsyncRelease;
  dmaTaken = true;  // the halt covers the DMA block, which ends by then
}

void Machine::Impl::newLine() {
  line++;
  if (line == linesPerFrame) {
    line = 0;
    shots.swap(lastShots);
    lastShotsFrame = frameCount;
    haveLastShots = true;
    frameCount++;
    applyScript();
  }
  if (line == kVblankLine) {
    nmistReg = 0x40;
    if (nmienReg & 0x40) nmiPending = true;
  }
  anticLine();
}

// ANTIC's cycle stealing, as this machine approximates it. While DMACTL has
// display list DMA (bit 5) and a playfield width (bits 0-1) on, a scan line
// costs the CPU:
//   9 cycles of memory refresh, on every line;
//   1 cycle for each display list byte read (1 for an instruction, 2 more
//     for a jump's or a load memory scan's address), on the line that reads it;
//   1 cycle for each screen memory byte, on the first line of a mode line
//     (32, 40 or 48 bytes for modes 2 and F at narrow, normal, wide width);
//   1 cycle for each character's glyph byte, on every line of a text mode
//     line (modes 2 to 7).
// These are taken as one block per line starting at kVisibleStart, or
// earlier if the block would not end by kWsyncRelease: the instruction that
// reaches the block's start waits for all of it. Real ANTIC spreads them
// over the line; the total per line is what it takes. Player-missile DMA,
// fine scrolling and display list interrupts are not modelled.
void Machine::Impl::anticLine() {
  dmaSteal = 0;
  dmaTaken = true;
  const bool dmaOn = (dmactlReg & 0x20) && (dmactlReg & 0x03);
  const bool display = line >= kFirstDisplayLine && line <= kLastDisplayLine;
  LineShot* shot = display ? &shots[line] : nullptr;
  if (shot) {
    shot->kind = LineShot::Off;
    shot->width = dmactlReg & 3;
  }
  if (line == kFirstDisplayLine) {
    waitVbl = false;
    modeLinesLeft = 0;
  }
  if (!dmaOn) return;
  int steal = 9;
  if (display) {
    auto dlRead = [&]() {
      uint8_t b = peek(dlistReg);
      dlistReg = (dlistReg & 0xFC00) | ((dlistReg + 1) & 0x03FF);  // counter stays in its 1 KB
      steal++;
      return b;
    };
    if (waitVbl) {
      shot->kind = LineShot::Blank;
    } else {
      if (modeLinesLeft == 0) {
        uint8_t ir = dlRead();
        uint8_t m = ir & 0x0F;
        if (m == 0) {
          curBlank = true;
          modeLinesLeft = ((ir >> 4) & 7) + 1;
        } else if (m == 1) {
          uint8_t lo = dlRead();
          uint8_t hi = dlRead();
          dlistReg = uint16_t(lo | (hi << 8));
          curBlank = true;
          modeLinesLeft = 1;
          if (ir & 0x40) waitVbl = true;
        } else {
          if (ir & 0x40) {
            uint8_t lo = dlRead();
            uint8_t hi = dlRead();
            memScan = uint16_t(lo | (hi << 8));
          }
          curMode = m;
          curBlank = false;
          modeLinesLeft = kModeLines[m];
          modeLineRow = 0;
          int w = dmactlReg & 3;
          int base = kModeBytes[m];
          rowBytes = uint8_t(w == 1 ? base * 4 / 5 : w == 3 ? base * 6 / 5 : base);
          for (int i = 0; i < rowBytes; i++)
            rowNames[i] = peek((memScan & 0xF000) | ((memScan + i) & 0x0FFF));
          memScan = (memScan & 0xF000) | ((memScan + rowBytes) & 0x0FFF);  // 4 KB counter
          steal += rowBytes;
        }
      }
      if (curBlank) {
        shot->kind = LineShot::Blank;
      } else {
        if (curMode <= 7) steal += rowBytes;
        shot->mode = curMode;
        shot->bytes = rowBytes;
        if (curMode == 2) {
          shot->kind = LineShot::Hires;
          uint16_t font = uint16_t((chbaseReg & 0xFE) << 8);
          for (int i = 0; i < rowBytes; i++) {
            uint8_t c = rowNames[i];
            uint8_t g = peek(uint16_t(font + (c & 0x7F) * 8 + (modeLineRow & 7)));
            if (c & 0x80) {
              if (chactlReg & 0x01) g = 0;
              if (chactlReg & 0x02) g ^= 0xFF;
            }
            shot->pixels[i] = g;
          }
        } else if (curMode == 15) {
          shot->kind = LineShot::Hires;
          std::copy(rowNames, rowNames + rowBytes, shot->pixels);
        } else {
          shot->kind = LineShot::OtherMode;
        }
        modeLineRow++;
      }
      modeLinesLeft--;
    }
  }
  dmaSteal = steal;
  dmaStart = std::max(0, std::min(kVisibleStart, kWsyncRelease - steal));
  dmaTaken = false;
}

// ---------------------------------------------------------------------------
// Impl: logs, inputs, running

void Machine::Impl::log(EventKind k, uint16_t value, std::string text) {
  Event e;
  e.kind = k;
  e.frame = frameCount;
  e.scanLine = line;
  e.cycle = lineCycle;
  e.pc = curPC;
  e.value = value;
  e.text = std::move(text);
  events.push_back(std::move(e));
  if (stopPredicate && stopPredicate(events.back())) stopRequested = true;
}

void Machine::Impl::fault(const std::string& text) {
  if (halted) return;
  log(EventKind::Fault, 0, text);
  halted = true;
  haltReason = StopReason::Fault;
  haltText = text;
}

void Machine::Impl::stopWithoutCartridge(const std::string& text) {
  log(EventKind::StartedWithoutCartridge, 0, text);
  halted = true;
  haltReason = StopReason::StartedWithoutCartridge;
  haltText = text;
}

static uint8_t stickBits(Direction d) {
  // bits 0..3: up, down, left, right; 0 = pushed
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

void Machine::Impl::applyStep(const ScriptStep& s) {
  switch (s.action) {
    case ScriptStep::Action::Console:
      consolIn = uint8_t(0x07 & ~((s.start ? 1 : 0) | (s.select ? 2 : 0) | (s.option ? 4 : 0)));
      break;
    case ScriptStep::Action::Stick:
      if (s.stick == 0) portaIn = (portaIn & 0xF0) | stickBits(s.direction);
      else portaIn = (portaIn & 0x0F) | (stickBits(s.direction) << 4);
      break;
    case ScriptStep::Action::Fire:
      (s.stick == 0 ? trig0 : trig1) = s.on ? 0 : 1;
      break;
    case ScriptStep::Action::Key:
      kbcode = s.kbcode;
      keyHeld = true;
      if (irqenReg & 0x40) keyIrqPending = true;
      break;
    case ScriptStep::Action::ReleaseKey:
      keyHeld = false;
      break;
    case ScriptStep::Action::Reset:
      resetPending = true;
      break;
  }
}

void Machine::Impl::applyScript() {
  while (scriptNext < script.size() && script[scriptNext].frame <= frameCount)
    applyStep(script[scriptNext++]);
}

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
  const uint64_t stopFrame = goal == Goal::Frames ? std::min(untilFrame, limitFrame) : limitFrame;
  bool armed = line != targetLine;
  for (;;) {
    if (frameCount >= stopFrame) {
      if (goal == Goal::Frames && frameCount >= untilFrame) return {StopReason::Reached, {}};
      return {StopReason::FrameLimit, "no stop within the frame limit"};
    }
    if (goal == Goal::PC && cpu->pc == pc) return {StopReason::Reached, {}};
    if (goal == Goal::Line) {
      if (line != targetLine) armed = true;
      else if (armed) return {StopReason::Reached, {}};
    }
    if (resetPending) {
      resetPending = false;
      curPC = cpu->pc;
      log(EventKind::Reset);
      warmStart();
    } else if (nmiPending && (line != kVblankLine || lineCycle >= kNmiCycle)) {
      nmiPending = false;
      advance(cpu->interrupt(0xFFFA));
    } else if (keyIrqPending && !(cpu->p & flag::I)) {
      keyIrqPending = false;
      curPC = cpu->pc;
      advance(cpu->interrupt(0xFFFE));
    } else {
      uint16_t at = cpu->pc;
      curPC = at;
      uint8_t kind = pageKind[at >> 8];
      if (kind == ROM || kind == IO) {
        if (kind == IO || !osTrap(at))
          fault("execution in the " + std::string(kind == IO ? "I/O area" : "OS ROM") + " at " +
                hex4(at));
      } else {
        const size_t writesBefore = colourWrites.size();
        int c = cpu->step();
        if (c == 0) {
          fault("undocumented opcode " + hex2(peek(at)) + " at " + hex4(at));
        } else {
          advance(c);
          // A store's write is its instruction's last cycle, after any DMA
          // wait: date the colour writes it made there.
          if (colourWrites.size() != writesBefore) {
            for (size_t i = writesBefore; i < colourWrites.size(); i++) {
              ColourWrite& w = colourWrites[i];
              w.frame = frameCount;
              w.scanLine = line;
              w.cycle = lineCycle - 1;
              if (lineCycle == 0) {
                w.cycle = kCyclesPerLine - 1;
                if (line == 0) {
                  w.scanLine = linesPerFrame - 1;
                  w.frame = frameCount - 1;
                } else {
                  w.scanLine = line - 1;
                }
              }
            }
          }
          if (wsyncPending) {
            wsyncPending = false;
            waitForWsync();
          }
        }
      }
    }
    if (halted) {
      haltReported = true;
      return {haltReason, haltText};
    }
    if (stopRequested) return {StopReason::Reached, {}};
  }
}

// ---------------------------------------------------------------------------
// The facade

Machine::Machine(const Config& c) : impl_(std::make_unique<Impl>(c)) {
  impl_->bus = new Bus{*impl_};
  impl_->cpu = new Cpu6502<Bus>(*impl_->bus);
}

Machine::~Machine() {
  delete impl_->cpu;
  delete impl_->bus;
}

bool Machine::loadCAR(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return loadCARBytes(bytes, error);
}

bool Machine::loadCARBytes(const std::vector<uint8_t>& file, std::string* error) {
  std::vector<uint8_t> image;
  std::string e;
  if (!parseCAR(file, &image, &e)) {
    if (error) *error = e;
    return false;
  }
  loadImage(image);
  return true;
}

void Machine::loadImage(const std::vector<uint8_t>& oneMegabyte) {
  impl_->image.assign(kImageSize, 0xFF);
  std::copy_n(oneMegabyte.begin(), std::min<size_t>(oneMegabyte.size(), kImageSize),
              impl_->image.begin());
  impl_->remap();
}

bool Machine::hasCartridge() const { return !impl_->image.empty(); }

void Machine::powerOn() {
  Impl& m = *impl_;
  // RAM comes up holding a pattern that follows the seed, so a program that
  // relies on cleared memory shows it.
  uint32_t r = m.config.seed * 2654435761u + 12345u;
  for (auto& b : m.ramBytes) {
    r = r * 1103515245u + 12345u;
    b = uint8_t(r >> 16);
  }
  m.events.clear();
  m.colourWrites.clear();
  m.cycleCount = 0;
  m.frameCount = 0;
  m.line = 0;
  m.lineCycle = 0;
  m.halted = false;
  m.haltReported = false;
  m.haltText.clear();
  m.nmiPending = m.resetPending = m.wsyncPending = m.keyIrqPending = false;
  m.irqenReg = 0;
  m.dmactlReg = m.chactlReg = m.chbaseReg = m.nmienReg = m.nmistReg = 0;
  m.dlistReg = 0;
  m.gtiaWrite.fill(0);
  m.waitVbl = false;
  m.modeLinesLeft = 0;
  m.haveLastShots = false;
  m.scriptNext = 0;
  m.portb = 0xFF;
  m.cartOn = !m.image.empty();
  m.bank = m.config.powerOnBank & 0x7F;
  m.remap();
  m.anticLine();
  m.cpu->a = m.cpu->x = m.cpu->y = 0;
  m.cpu->s = 0xFF;
  m.cpu->p = flag::U | flag::I;
  m.cpu->pc = kCOLDSV;
  m.curPC = kCOLDSV;
  m.coldStart();
}

void Machine::pressReset() { impl_->resetPending = true; }

RunResult Machine::runFrames(int n) {
  uint64_t until = impl_->frameCount + uint64_t(std::max(0, n));
  return impl_->run(Impl::Goal::Frames, until, 0, -1, until);
}

RunResult Machine::runUntilPC(uint16_t pc, int maxFrames) {
  return impl_->run(Impl::Goal::PC, 0, pc, -1, impl_->frameCount + uint64_t(std::max(1, maxFrames)));
}

RunResult Machine::runUntil(std::function<bool(const Event&)> stopAt, int maxFrames) {
  impl_->stopPredicate = std::move(stopAt);
  RunResult r = impl_->run(Impl::Goal::Event, 0, 0, -1,
                           impl_->frameCount + uint64_t(std::max(1, maxFrames)));
  impl_->stopPredicate = nullptr;
  return r;
}

RunResult Machine::runUntilEvent(EventKind kind, int maxFrames) {
  return runUntil([kind](const Event& e) { return e.kind == kind; }, maxFrames);
}

RunResult Machine::runUntilScanLine(int line, int maxFrames) {
  return impl_->run(Impl::Goal::Line, 0, 0, line,
                    impl_->frameCount + uint64_t(std::max(1, maxFrames)));
}

bool Machine::stopped() const { return impl_->halted; }

void Machine::setConsole(bool start, bool select, bool option) {
  impl_->applyStep(ScriptStep::console(0, start, select, option));
}
void Machine::setStick(int stick, Direction d) { impl_->applyStep(ScriptStep::stickTo(0, stick, d)); }
void Machine::setFire(int stick, bool held) { impl_->applyStep(ScriptStep::fire(0, stick, held)); }
void Machine::holdKey(uint8_t code) { impl_->applyStep(ScriptStep::key(0, code)); }
void Machine::releaseKey() { impl_->applyStep(ScriptStep::releaseKey(0)); }

void Machine::setScript(std::vector<ScriptStep> steps) {
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
  impl_->script = std::move(steps);
  impl_->scriptNext = 0;
}

uint8_t Machine::peek(uint16_t addr) const { return impl_->peek(addr); }
uint8_t Machine::ram(uint16_t addr) const { return impl_->ramBytes[addr]; }
void Machine::pokeRam(uint16_t addr, uint8_t v) { impl_->ramBytes[addr] = v; }
void Machine::loadRam(uint16_t addr, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) impl_->ramBytes[uint16_t(addr + i)] = bytes[i];
}
uint8_t Machine::cartByte(int bank, uint16_t off) const {
  if (impl_->image.empty()) return 0xFF;
  return impl_->image[size_t(bank & 0x7F) * kBankSize + (off & 0x1FFF)];
}
void Machine::pokeCart(int bank, uint16_t off, uint8_t v) {
  if (impl_->image.empty()) return;
  impl_->image[size_t(bank & 0x7F) * kBankSize + (off & 0x1FFF)] = v;
}
bool Machine::cartridgeOn() const { return impl_->cartOn; }
int Machine::selectedBank() const { return impl_->bank; }
uint8_t Machine::portB() const { return impl_->portb; }
uint8_t Machine::dmactl() const { return impl_->dmactlReg; }
uint8_t Machine::chbase() const { return impl_->chbaseReg; }
uint8_t Machine::nmien() const { return impl_->nmienReg; }
uint16_t Machine::dlist() const { return impl_->dlistReg; }
uint8_t Machine::hardwareColour(uint16_t reg) const { return impl_->gtiaWrite[reg & 0x1F]; }

Cpu Machine::cpu() const {
  const auto& c = *impl_->cpu;
  return Cpu{c.a, c.x, c.y, c.s, c.p, c.pc};
}
void Machine::setCpu(const Cpu& r) {
  auto& c = *impl_->cpu;
  c.a = r.a;
  c.x = r.x;
  c.y = r.y;
  c.s = r.s;
  c.p = r.p | flag::U;
  c.pc = r.pc;
}
uint64_t Machine::cycles() const { return impl_->cycleCount; }
uint64_t Machine::frame() const { return impl_->frameCount; }
int Machine::scanLine() const { return impl_->line; }
int Machine::lineCycle() const { return impl_->lineCycle; }
int Machine::linesPerFrame() const { return impl_->linesPerFrame; }
const std::vector<Event>& Machine::events() const { return impl_->events; }
const std::vector<ColourWrite>& Machine::colourWrites() const { return impl_->colourWrites; }
uint8_t Machine::colourOnLine(uint16_t reg, uint64_t f, int line) const {
  return impl_->colourOnLine(reg, f, line);
}
void Machine::onWrite(std::function<void(uint16_t, uint8_t, uint16_t)> hook) {
  impl_->writeHook = std::move(hook);
}
Picture Machine::render() const { return impl_->render(); }

}  // namespace machine
