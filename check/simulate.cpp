// The cartridge on the test machine, driven through the menu session
// (menu_session.h). First the menu screen: power-on in the cartridge's
// power-on bank, run until the display shows the logo and the title rows,
// and compare what ANTIC fetched with the image. Then, for each entry the
// menu offers (of the caller's range), from a copy of the machine as it
// stood when the menu had shown a few frames (what a fresh power-on reaches
// there, without running the menu up again for every entry): choose it by
// its page and letter, and follow the load until the program is entered at
// its run address, the machine cold-starts or stops, and for a started
// program watch its first seconds for accesses to the cartridge's bank
// selection. Entries run side by side, one machine each, as jobs of the
// caller's job runner. What is found is a finding (findings.h).
//
// Every run is bounded (see Limits): the menu has menuSeconds to show, and
// each entry one deadline from its key press that everything it does counts
// against, INIT routines included: its own limit, the loader's cost for its
// bytes plus entrySeconds, or its share of cartridgeSeconds where the
// entries' limits add up to more (see shareBudget). The shares are reckoned
// from the image alone, before any entry runs, so the report is the same on
// any number of threads and on any host. With the event log not kept, a
// machine's memory stays the same however long it runs.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "cartridge.h"
#include "kind_checks.h"
#include "machine.h"
#include "menu_session.h"
#include "report.h"

namespace check {

using namespace cartridge;
using machine::Event;
using machine::EventKind;
using machine::LineShot;
using machine::Machine;
using machine::RunResult;
using machine::StopReason;

namespace {

int framesFor(const Machine& m, double seconds) { return MenuSession::framesFor(m, seconds); }

// The cartridge of the report's profile, switched on, on the report's test
// machine: its banking shows the profile's power-on bank.
std::unique_ptr<Machine> powerOn(const std::vector<uint8_t>& image, const Report& r) {
  machine::Config config;
  config.xe = r.machine.xe;
  config.pal = r.machine.pal;
  config.keepEvents = false;
  return MenuSession::powerOn(image, *r.profile, config);
}

uint16_t ramWord(const Machine& m, uint16_t address) {
  return uint16_t(m.ram(address) | m.ram(uint16_t(address + 1)) << 8);
}

// Runs until `stop` holds for an event; returns the run's result and, for a
// fault, the fault's event.
RunResult runUntil(Machine& m, int frames, const std::function<bool(const Event&)>& stop,
                   Event* fault = nullptr) {
  return m.runUntil(
      [&](const Event& e) {
        if (e.kind == EventKind::Fault && fault) *fault = e;
        return stop(e);
      },
      std::max(1, frames));
}

// --- The menu screen -----------------------------------------------------------

const uint8_t* menuGlyph(const uint8_t* image, uint8_t code) {
  return image + menuFont + (code & 0x7F) * 8;
}

// The codes whose glyphs a title row's scan lines show: the row's own code
// where it shows that, else the first code of the font that looks the same;
// $FF where no glyph does.
std::vector<uint8_t> shownCodes(const uint8_t* image, const std::vector<LineShot>& lines,
                                const std::array<int, 8>& rowLines, const uint8_t* row, uint32_t rowLength) {
  std::vector<uint8_t> codes(rowLength, 0xFF);
  for (uint32_t cell = 0; cell < rowLength; cell++) {
    auto shows = [&](uint8_t code) {
      const uint8_t* glyph = menuGlyph(image, code);
      for (int r = 0; r < 8; r++)
        if (lines[rowLines[r]].bytes <= cell || lines[rowLines[r]].pixels[cell] != glyph[r])
          return false;
      return true;
    };
    if (shows(row[cell])) {
      codes[cell] = row[cell];
      continue;
    }
    for (int code = 0; code < 0x80; code++)
      if (shows(uint8_t(code))) {
        codes[cell] = uint8_t(code);
        break;
      }
  }
  return codes;
}

// Title row k of page `page` as the menu puts it on the screen: in the
// layouts whose bank 0 rows hold the letters, the first page's rows are
// bank 0's; any other row is the letter, the full stop and the title of its
// entry, blank past the page's last one.
std::vector<uint8_t> pageRow(const uint8_t* image, const Report& r, int page, uint32_t k) {
  const Layout& l = *r.layout;
  if (page == 0 && l.rowLetters) return std::vector<uint8_t>(image + l.rowAt(k), image + l.rowAt(k) + l.rowLength);
  std::vector<uint8_t> row(l.screenRowLength, blankCode);
  const uint32_t entry = uint32_t(page) * l.pageRows + k, count = uint32_t(r.entries.size());
  if (entry >= count) return row;
  row[l.screenLetter] = letterCode(k);
  row[l.screenStop] = stopCode;
  const uint8_t* cells = image + r.cartridge().titleCellsAt(count, entry);
  std::copy(cells, cells + l.titleCells, row.begin() + l.screenTitle);
  return row;
}

void compareScreen(const uint8_t* image, const Report& r, int page, const std::vector<LineShot>& lines,
                   const MenuLines& at, Screen& screen) {
  const Layout& l = *r.layout;
  for (uint32_t i = 0; i < logoLines; i++) {
    const LineShot& s = lines[at.logo[i]];
    // The logo's line in the middle of the screen's, blank beside it.
    std::vector<uint8_t> line(l.screenRowLength, 0);
    std::copy(image + logoArea + i * logoLineBytes, image + logoArea + (i + 1) * logoLineBytes,
              line.begin() + l.screenLogoPad);
    if (s.bytes != l.screenRowLength || !std::equal(line.begin(), line.end(), s.pixels)) {
      Finding differs(FindingKind::logoDiffers);
      differs.page = page + 1;
      differs.index = int(i) + 1;
      screen.problems.push_back(differs);
      break;
    }
  }
  std::vector<std::string> rows;
  const uint32_t rowLength = l.screenRowLength;
  for (uint32_t k = 0; k < r.layout->pageRows; k++) {
    const std::vector<uint8_t> row = pageRow(image, r, page, k);
    const std::vector<uint8_t> codes = shownCodes(image, lines, at.rows[k], row.data(), rowLength);
    rows.push_back(decodeTitle(codes.data(), rowLength));
    if (!std::equal(codes.begin(), codes.end(), row.begin())) {
      Finding differs(FindingKind::rowDiffers);
      differs.page = page + 1;
      differs.index = int(k);
      differs.shown = rows.back();
      differs.stored = decodeTitle(row.data(), rowLength);
      screen.problems.push_back(differs);
    }
  }
  if (page == 0) screen.rows = rows;
  screen.pages.push_back(rows);
}

// The pictures one below the other.
machine::Picture stacked(const std::vector<machine::Picture>& pictures) {
  machine::Picture all = pictures.front();
  for (size_t i = 1; i < pictures.size(); i++) {
    all.height += pictures[i].height;
    all.rgb.insert(all.rgb.end(), pictures[i].rgb.begin(), pictures[i].rgb.end());
  }
  return all;
}

// Powers on and waits for the menu. Returns the machine as it stood when
// the whole menu had shown for settleFrames frames, where the entries'
// letters are pressed, or null when the menu does not come up. (The menu
// may show its screen a frame before its loop takes keys: on PAL, where
// its start-up takes fewer frames, a key pressed at the first whole frame
// could be let go before the loop looks.)
std::unique_ptr<Machine> checkScreen(const std::vector<uint8_t>& image, const Limits& limits,
                                     Report& r, std::vector<uint8_t>* png) {
  Screen& screen = r.screen;
  auto m = powerOn(image, r);
  MenuSession menu(*m, *r.layout, r.menuSize);
  const MenuSession::Shown up = menu.waitForMenu(framesFor(*m, limits.menuSeconds));
  if (!up.up) {
    Finding notUp(up.stop.reached() ? FindingKind::menuNotUpInTime : FindingKind::menuNotUp);
    notUp.seconds = limits.menuSeconds;
    notUp.detail = up.stop.text;
    screen.problems.push_back(notUp);
    return nullptr;
  }
  auto shown = std::make_unique<Machine>(*m);
  screen.up = true;
  std::vector<machine::Picture> pictures;
  for (int page = 0;; page++) {
    compareScreen(image.data(), r, page, menu.shownLines(), menu.lines(), screen);
    if (png) pictures.push_back(machine::enlarged(m->render(), 2));
    if (page + 1 >= r.pages) break;
    // The next page, by its key.
    const MenuSession::Shown turned = menu.showPage(page + 1);
    if (!turned.up) {
      Finding notShown(FindingKind::pageNotShown);
      notShown.page = page + 2;
      notShown.detail = turned.stop.text;
      screen.problems.push_back(notShown);
      break;
    }
  }
  if (png) *png = machine::encodePNG(stacked(pictures));
  return shown;
}

// --- The cartridge's budget ----------------------------------------------------

// Each entry's time, from its own limit (`wanted`, in frames) and the
// budget for all of them: every entry its own limit while they add up to no
// more than the budget; else the largest cap with which they do, that the
// longer limits are cut to (an entry wanting less than that keeps its own).
// So no entry gets less than an equal share of the budget.
std::vector<uint64_t> shareBudget(const std::vector<uint64_t>& wanted, uint64_t budget) {
  std::vector<size_t> order(wanted.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return wanted[a] < wanted[b]; });
  std::vector<uint64_t> given(wanted);
  uint64_t left = budget;
  for (size_t n = 0; n < order.size(); n++) {
    const uint64_t equal = left / (order.size() - n);
    if (wanted[order[n]] > equal) {
      for (size_t m = n; m < order.size(); m++) given[order[m]] = equal;
      break;
    }
    left -= wanted[order[n]];
  }
  return given;
}

// --- One entry -----------------------------------------------------------------

// The opcodes with which an NMOS 6502 halts until the next power-on.
// ($02, $12, ... $F2 but for $82, $A2, $C2 and $E2, which take an operand.)
bool jams(uint8_t opcode) {
  return (opcode & 0x0F) == 0x02 && opcode != 0x82 && opcode != 0xA2 && opcode != 0xC2 &&
         opcode != 0xE2;
}

// What a fault means for the entry: a limit of the test machine (an OS
// call it lacks, an unstable undocumented opcode that a real 6502
// executes), or a failure on the Atari too.
struct FaultMeaning {
  bool failure = true;
  Finding finding;
  uint16_t address() const { return finding.address; }
};

FaultMeaning meaning(const Machine& m, const Event& e) {
  using machine::FaultCause;
  auto at = [](FindingKind kind, uint16_t address) {
    Finding f(kind);
    f.address = address;
    return f;
  };
  switch (e.cause) {
    case FaultCause::OsNotProvided: return {false, at(FindingKind::osCall, e.pc)};
    case FaultCause::WaitsForKey:
      // No one presses a key after the entry's letter.
      return {false, at(FindingKind::waitsForKey, uint16_t(e.value))};
    case FaultCause::UndocumentedOsAddress: return {false, at(FindingKind::undocumentedOsAddress, e.pc)};
    case FaultCause::UnwrittenOsRam: {
      Finding unwritten = at(FindingKind::unwrittenOsRam, e.pc);
      unwritten.detail = e.text;
      return {true, unwritten};
    }
    case FaultCause::UndocumentedOpcode: {
      const uint8_t opcode = m.peek(e.pc);
      if (jams(opcode)) {
        Finding jam = at(FindingKind::jam, e.pc);
        jam.value = opcode;
        return {true, jam};
      }
      Finding unstable = at(FindingKind::undocumentedOpcode, e.pc);
      unstable.value = opcode;
      return {false, unstable};
    }
    case FaultCause::Brk: {
      // The stand-in OS stops in its interrupt handler: the BRK's return
      // address, two bytes past it, is on the stack.
      const uint8_t sp = m.cpu().s;
      const uint16_t address = uint16_t(
          (m.ram(uint16_t(0x0100 | uint8_t(sp + 2))) | m.ram(uint16_t(0x0100 | uint8_t(sp + 3))) << 8) -
          2);
      return {true, at(FindingKind::brk, address)};
    }
    default: {
      Finding fault = at(FindingKind::machineFault, e.pc);
      fault.detail = e.text;
      return {true, fault};
    }
  }
}

bool inLoaderArea(uint16_t a) { return a >= loaderAreaStart && a <= loaderAreaEnd; }

// One entry's simulation: the machine, the deadline and what was seen.
class EntryRun {
 public:
  // `from` is the machine where the entry's keys are pressed (`press`), or
  // where its load begins at once: copied, it is the entry's own.
  EntryRun(const Machine& from, const Report& r, const Entry& e, const Limits& limits, StartTime time)
      : e_(e), layout_(*r.layout), profile_(*r.profile), menuSize_(r.menuSize), limits_(limits),
        m_(std::make_unique<Machine>(from)),
        frames_(time.frames), budgetCut_(time.budgetCut) {
    s_.segments = e.segments;
  }

  Start run(bool press);

 private:
  // After the menu has run a cartridge ROM entry's ROM start: the OS's
  // cold start with the ROM's bank selected, followed until the OS enters
  // the ROM, then watched.
  void startAsCartridge();
  const Entry& e_;
  const cartridge::Layout& layout_;    // the menu's, and the entries it offers
  const cartridge::Profile& profile_;  // the cartridge's type
  const int menuSize_;
  const Limits& limits_;
  std::unique_ptr<Machine> m_;
  const uint64_t frames_;
  const bool budgetCut_;
  Start s_;
  double pressed_ = 0;      // seconds from power-on to the key press
  uint64_t deadline_ = 0;   // the frame at which the entry's time ends
  double initSeconds_ = 0;  // spent inside INIT routines
  uint16_t watched_ = 0xFFFF;

  double now() const { return double(m_->cycles()) / m_->cyclesPerSecond() - pressed_; }
  int framesLeft() const { return int(deadline_ - std::min(deadline_, m_->frame())); }
  // A finding of the start that names the time used up to now: the
  // entry's limit or its share of the cartridge's budget, and what of it
  // went to INIT routines.
  Finding atLimit(FindingKind kind) const;
  void end(Outcome outcome, Finding finding) {
    s_.outcome = outcome;
    s_.finding = std::move(finding);
    s_.finding.entry = e_.index;
  }
  // Whether the deadline that ended the run is the cartridge's budget's.
  bool endedByBudget() const { return budgetCut_ && m_->frame() >= deadline_; }
  void watchRun();
  void watchAll();
  bool followInit(uint16_t initad, uint16_t returnAddress);
  bool ownCode(uint16_t pc, const std::vector<bool>& written) const;
  bool watchStart();
  void endAfterWatch(Finding start);
};

Finding EntryRun::atLimit(FindingKind kind) const {
  Finding f(kind);
  f.seconds = now();
  f.initSeconds = initSeconds_;
  f.count = s_.initCallCount;
  f.budgetEnded = endedByBudget();
  f.budget = limits_.cartridgeSeconds;
  return f;
}

// A breakpoint wherever RUNAD points: at the run address the image says,
// and at every value the load or an INIT routine puts there.
void EntryRun::watchRun() {
  const uint16_t runad = ramWord(*m_, RUNAD);
  if (runad != watched_ && runad != 0xFFFF) m_->setBreakpoint(watched_ = runad);
}

void EntryRun::watchAll() {
  m_->clearBreakpoints();
  if (e_.run) m_->setBreakpoint(*e_.run);
  watched_ = 0xFFFF;
  watchRun();
}

// Whether the CPU at pc runs code of the entry: bytes it loaded, or bytes
// its own code wrote (never the loader's area).
bool EntryRun::ownCode(uint16_t pc, const std::vector<bool>& written) const {
  if (inLoaderArea(pc)) return false;
  if (written[pc]) return true;
  for (const Range& r : e_.loads)
    if (pc >= r.first && pc <= r.last) return true;
  return false;
}

// Follows an INIT call until it returns. Returns false when the entry's
// simulation ends inside it (s_ says how). The loader's state, above the
// return address that the call pushed, must be as it was when the routine
// returns: the return address itself is the routine's to pop, and an
// interrupt taken at it (before the loader's next instruction) pushes over
// it, as on the Atari.
bool EntryRun::followInit(uint16_t initad, uint16_t returnAddress) {
  Machine& m = *m_;
  // The JSR has pushed its return address: the loader's state begins above.
  const uint32_t stateFirst = 0x0100u + m.cpu().s + 3;
  std::vector<uint8_t> state;
  for (uint32_t a = stateFirst; a <= 0x01FF; a++) state.push_back(m.ram(uint16_t(a)));
  std::vector<bool> written(0x10000, false);
  m.onWrite([&](uint16_t address, uint8_t, uint16_t pc) {
    if (!inLoaderArea(pc)) written[address] = true;
  });
  m.clearBreakpoints();
  m.setBreakpoint(returnAddress);
  // A finding about this INIT call.
  auto who = [&](FindingKind kind) {
    Finding f = atLimit(kind);
    f.init = initad;
    return f;
  };
  const double called = now();
  bool coldStart = false;
  Event fault;
  const RunResult run = runUntil(
      m, framesLeft(),
      [&](const Event& e) {
        if (e.kind == EventKind::ColdStart) return coldStart = true;
        return e.kind == EventKind::Breakpoint && e.value == returnAddress;
      },
      &fault);
  m.onWrite(nullptr);
  m.clearBreakpoints();
  initSeconds_ += now() - called;
  s_.seconds = now();
  // The first byte of the loader's state that differs, or 0.
  auto changed = [&]() -> uint16_t {
    for (uint32_t a = stateFirst, i = 0; a <= 0x01FF; a++, i++)
      if (m.ram(uint16_t(a)) != state[i]) return uint16_t(a);
    return 0;
  };
  const uint16_t wrecked = changed();
  if (run.reached() && !coldStart) {
    if (!wrecked) return true;
    s_.address = wrecked;
    Finding f = who(FindingKind::initWrecksState);
    f.address = wrecked;
    end(Outcome::fault, f);
    return false;
  }
  if (coldStart) {
    end(Outcome::coldStart, who(FindingKind::initColdStarts));
  } else if (run.reason == StopReason::FrameLimit) {
    const uint16_t pc = m.cpu().pc;
    s_.address = pc;
    s_.budgetEnded = endedByBudget();
    const bool own = ownCode(pc, written);
    Finding f = who(own ? FindingKind::initOwnCode : FindingKind::initAstray);
    f.pc = pc;
    end(own ? Outcome::beyondMachine : Outcome::fault, f);
  } else if (run.reason == StopReason::Fault) {
    // Where the test machine cannot follow, the load still cannot go on
    // once the routine has wrecked the loader's state, or runs code that
    // is neither the loader's nor the entry's.
    const FaultMeaning f = meaning(m, fault);
    const bool astray = (fault.cause == machine::FaultCause::UndocumentedOpcode && !ownCode(fault.pc, written)) ||
                        (fault.cause == machine::FaultCause::UndocumentedOsAddress &&
                         !ownCode(fault.value, written));
    s_.address = f.address();
    Finding ended = who(f.failure ? FindingKind::initFault
                        : wrecked ? FindingKind::initFaultWrecks
                        : astray  ? FindingKind::initFaultAstray
                                  : FindingKind::initBeyond);
    if (ended.kind == FindingKind::initFaultWrecks) ended.address = wrecked;
    ended.because(f.finding);
    end(f.failure || wrecked || astray ? Outcome::fault : Outcome::beyondMachine, ended);
  } else {
    Finding f = who(FindingKind::initMachineStops);
    f.detail = run.text;
    end(Outcome::fault, f);
  }
  return false;
}

// Ends a start (`start` says how the program started) once the watch after
// it is over: a failure after the start is its cause, and so is a watch
// cut short with nothing to warn about.
void EntryRun::endAfterWatch(Finding start) {
  const bool sound = watchStart();
  const Watch& w = s_.watch;
  if (!sound) {
    Finding fails(FindingKind::failsAfterStart);
    fails.seconds = w.seconds;
    if (w.stop) fails.because(*w.stop);
    start.because(fails);
  } else if (!w.complete && !w.access) {
    start.because(watchCut(w, limits_));
  }
  end(sound ? Outcome::starts : Outcome::fault, start);
}

// The first seconds of a started program, for accesses to $D500 up to the
// type's selection end ($D57F; $D50F on type 41): each selects a bank,
// which the log tells as a bank selection. The watch
// ends early, and says why, where the program cold- or warm-starts the
// machine or enters the menu's reset hook (JMP (DOSVEC) leads there), which
// switches the cartridge on as it brings the menu back. Returns false where
// the program fails on the Atari too: it runs RAM under the switched-off OS
// ROM that nothing wrote, or takes an interrupt through a vector there.
bool EntryRun::watchStart() {
  Machine& m = *m_;
  Watch& w = s_.watch;
  w.last = e_.rom ? profile_.switchingLast() : profile_.selectionLast();
  m.clearBreakpoints();
  // The hook is the menu's unless the program loaded over it.
  const bool menusHook = std::none_of(e_.loads.begin(), e_.loads.end(), [](const Range& r) {
    return r.first < cartridge::resetHook + cartridge::resetHookLength && r.last >= cartridge::resetHook;
  });
  if (menusHook) m.setBreakpoint(cartridge::resetHook);
  const double started = now();
  Event fault;
  const RunResult run = runUntil(
      m, framesFor(m, limits_.watchSeconds),
      [&](const Event& e) {
        switch (e.kind) {
          case EventKind::ColdStart: w.stop = Finding(FindingKind::watchedColdStart); return true;
          case EventKind::WarmStart: w.stop = Finding(FindingKind::watchedWarmStart); return true;
          case EventKind::Breakpoint:
            if (e.value != cartridge::resetHook) return false;
            w.stop = Finding(FindingKind::watchedResetHook);
            w.stop->address = cartridge::resetHook;
            return true;
          case EventKind::CartOff:
            // A ROM runs in the window: switching the cartridge off takes
            // it away too.
            if (!e_.rom) return false;
            w.access = CartAccess{e.pc, e.address};
            return true;
          case EventKind::BankSelect:
            w.access = CartAccess{e.pc, e.address};
            return true;
          default: return false;
        }
      },
      &fault);
  w.seconds = std::min(now() - started, limits_.watchSeconds);
  if (w.access || w.stop) return true;
  if (run.reason == StopReason::FrameLimit) {
    w.complete = true;
    w.seconds = limits_.watchSeconds;
  } else if (run.reason == StopReason::Fault) {
    w.stop = Finding(FindingKind::programFault).because(meaning(m, fault).finding);
    if (fault.cause == machine::FaultCause::UnwrittenOsRam) {
      s_.address = fault.pc;
      return false;
    }
  } else {
    w.stop = Finding(FindingKind::runEnds);
    w.stop->detail = run.text;
  }
  return true;
}

void EntryRun::startAsCartridge() {
  Machine& m = *m_;
  const Entry::Rom& rom = *e_.rom;
  const cartridge::RomTrailer& t = rom.trailer;
  // An 8 KB ROM: the OS's cold start enters it through its init (a
  // diagnostic one through CARTAD at once, without the OS's set-up). A 16
  // KB ROM: its ROM start sets the machine up as that cold start does and
  // enters the init itself (format/kinds.h).
  const bool sixteen = rom.bytes == cartridge::romBytes16k;
  const EventKind enters = sixteen          ? EventKind::Breakpoint
                           : t.diagnostic() ? EventKind::CartridgeStart
                                            : EventKind::CartridgeInit;
  m.clearBreakpoints();
  if (sixteen) m.setBreakpoint(t.init);
  bool coldStart = false;
  Event fault, entered;
  const RunResult run = runUntil(
      m, framesLeft(),
      [&](const Event& ev) {
        coldStart |= ev.kind == EventKind::ColdStart;
        if (ev.kind != enters) return false;
        entered = ev;
        return true;
      },
      &fault);
  s_.seconds = now();
  const int bank = m.selectedBank();
  if (run.reached() && (coldStart || sixteen) && m.cartridgeOn() && uint32_t(bank) == rom.bank &&
      entered.value == t.init) {
    s_.address = t.init;
    Finding f(sixteen ? FindingKind::startsAsCartridge16k : FindingKind::startsAsCartridge);
    f.seconds = s_.seconds;
    f.init = t.init;
    f.bank = int(rom.bank);
    f.value = t.flags;
    return endAfterWatch(f);
  }
  if (run.reached()) {
    Finding f(FindingKind::romStartElsewhere);
    f.address = entered.value;
    f.bank = bank;
    f.init = t.init;
    f.index = int(rom.bank);
    f.seconds = s_.seconds;
    s_.address = entered.value;
    return end(Outcome::fault, f);
  }
  if (run.reason == StopReason::StartedWithoutCartridge) {
    Finding f(FindingKind::romNotStarted);
    f.bank = int(rom.bank);
    f.detail = run.text;
    return end(Outcome::fault, f);
  }
  if (run.reason == StopReason::Fault) {
    const FaultMeaning meant = meaning(m, fault);
    s_.address = meant.address();
    Finding f(FindingKind::romStartFault);
    f.seconds = s_.seconds;
    f.because(meant.finding);
    return end(meant.failure ? Outcome::fault : Outcome::beyondMachine, f);
  }
  end(Outcome::noStart, atLimit(FindingKind::romNotEntered));
}

Start EntryRun::run(bool press) {
  Machine& m = *m_;
  if (press) {
    // The entry's page first, by the page keys the shorter way round, then
    // its letter.
    const RunResult run = MenuSession(m, layout_, menuSize_).choose(e_.index);
    if (!run.reached()) {
      Finding f(FindingKind::keyNotPressed);
      f.detail = run.text;
      end(Outcome::fault, f);
      return s_;
    }
  }
  pressed_ = double(m.cycles()) / m.cyclesPerSecond();
  deadline_ = m.frame() + frames_;
  s_.limit = double(frames_) * machine::kCyclesPerLine * m.linesPerFrame() / m.cyclesPerSecond();
  watchAll();
  for (;;) {
    // The program is entered where RUNAD points, with the cartridge off and
    // no INIT call pending; the launch may be a JSR or a jump.
    auto entered = [&](uint16_t at) {
      return at == ramWord(m, RUNAD) && ramWord(m, INITAD) == 0xFFFF && !m.cartridgeOn();
    };
    enum { none, started, initCall, coldStart } what = none;
    uint16_t jsrAt = 0, target = 0;
    Event fault;
    const RunResult run = runUntil(
        m, framesLeft(),
        [&](const Event& ev) {
          watchRun();
          if (ev.kind == EventKind::ColdStart) {
            what = coldStart;
            return true;
          }
          if (ev.kind == EventKind::PageOneJsr && ev.value == ramWord(m, INITAD) &&
              ev.value != 0xFFFF) {
            what = initCall;
            jsrAt = ev.pc;
            target = ev.value;
            return true;
          }
          if ((ev.kind == EventKind::Breakpoint || ev.kind == EventKind::PageOneJsr) &&
              entered(ev.value)) {
            what = started;
            target = ev.value;
            return true;
          }
          return false;
        },
        &fault);
    s_.seconds = now();
    if (what == initCall) {
      if (s_.initCalls.size() < limits_.initCallsKept) s_.initCalls.push_back(target);
      s_.initCallCount++;
      if (!followInit(target, uint16_t(jsrAt + 3))) return s_;
      watchAll();
      continue;
    }
    if (what == started && e_.rom &&
        target == (e_.rom->bytes == cartridge::romBytes16k ? cartridge::rom16kStartAddress
                                                           : cartridge::romStartAddress)) {
      startAsCartridge();
    } else if (what == started) {
      s_.address = target;
      Finding f(FindingKind::starts);
      f.address = target;
      f.seconds = s_.seconds;
      f.segments = s_.segments;
      f.count = s_.initCallCount;
      endAfterWatch(f);
    } else if (what == coldStart) {
      Finding f(FindingKind::menuColdStarts);
      f.seconds = s_.seconds;
      if (e_.coldStart) f.because(*e_.coldStart);
      end(Outcome::coldStart, f);
    } else if (run.reason == StopReason::FrameLimit && endedByBudget()) {
      // Within its own limit it might yet have started: not a failure.
      s_.budgetEnded = true;
      end(Outcome::beyondMachine, atLimit(FindingKind::notStartedInBudget));
    } else if (run.reason == StopReason::FrameLimit) {
      end(Outcome::noStart, atLimit(FindingKind::noStart));
    } else if (run.reason == StopReason::Fault) {
      const FaultMeaning f = meaning(m, fault);
      s_.address = f.address();
      Finding ended(FindingKind::loadFault);
      ended.seconds = s_.seconds;
      ended.because(f.finding);
      end(f.failure ? Outcome::fault : Outcome::beyondMachine, ended);
    } else {
      Finding f(FindingKind::machineStops);
      f.seconds = s_.seconds;
      f.detail = run.text;
      end(Outcome::fault, f);
    }
    return s_;
  }
}

}  // namespace

Start startRom(const Machine& from, const Report& r, const Entry& e, const Limits& limits, bool press,
               StartTime time) {
  return EntryRun(from, r, e, limits, time).run(press);
}

Start startProgram(const Machine& from, const Report& r, const Entry& e, const Limits& limits, bool press,
                   StartTime time) {
  return EntryRun(from, r, e, limits, time).run(press);
}

Finding watchCut(const Watch& w, const Limits& limits) {
  Finding cut(FindingKind::watchCut);
  cut.seconds = w.seconds;
  cut.address = w.last;
  cut.limit = limits.watchSeconds;
  if (w.stop) cut.because(*w.stop);
  return cut;
}

void simulate(const std::vector<uint8_t>& image, const Limits& limits, const JobRunner& runJobs,
              Report& r, std::vector<uint8_t>* png, EntryRange entries) {
  r.simulated = entries;
  // Entries of a kind this check does not know were not read: they are
  // a problem already, and are not started.
  std::vector<Entry*> offered;
  for (Entry& e : r.entries)
    if (e.offered && kindChecks(e) && entries.holds(e.index)) offered.push_back(&e);
  bool anyOffered = false;
  for (const Entry& e : r.entries) anyOffered |= e.offered;
  // Where every entry begins, copied for each: the menu up, its letter
  // still to be pressed; for a lone entry, which the menu starts at once,
  // the power-on.
  std::unique_ptr<Machine> begin;
  const bool press = r.menuSize > 1;
  if (press) {
    r.screen.checked = true;
    begin = checkScreen(image, limits, r, png);
    for (const Finding& p : r.screen.problems) r.problems.push_back(Finding(FindingKind::menuScreen).because(p));
  } else {
    r.screen.note = Finding(anyOffered ? FindingKind::onlyEntry : FindingKind::nothingToOffer);
    if (!offered.empty()) begin = powerOn(image, r);
  }

  if (begin) {
    // Each entry's own limit, and its time within the cartridge's budget,
    // shared among every entry the menu offers, also where only some of
    // them are simulated here.
    std::vector<uint64_t> wanted;
    std::vector<size_t> share(r.entries.size());  // entry k's place in wanted
    for (const Entry& e : r.entries) {
      if (!e.stored || e.index >= r.menuSize) continue;
      share[size_t(e.index)] = wanted.size();
      wanted.push_back(uint64_t(framesFor(
          *begin, limits.entrySeconds + double(e.bytes() + e.loaded) * limits.loaderCyclesPerByte /
                                            begin->cyclesPerSecond())));
    }
    const std::vector<uint64_t> given =
        shareBudget(wanted, uint64_t(framesFor(*begin, limits.cartridgeSeconds)));
    const auto simulateOne = [&](size_t i) {
      const size_t k = share[size_t(offered[i]->index)];
      offered[i]->simulated = kindChecks(*offered[i])->start(*begin, r, *offered[i], limits, press,
                                                             {given[k], given[k] < wanted[k]});
    };
    (runJobs ? runJobs : JobRunner(runInOrder))(offered.size(), simulateOne, [] {});
    for (Entry* e : offered)
      if (e->simulated.failed())
        r.problems.push_back(Finding(FindingKind::entryFails, e->index).because(e->simulated.finding));
  }
  for (Entry& e : r.entries)
    if (e.stored && kindChecks(e)) warnCartridgeOn(e, limits);
}

}  // namespace check
