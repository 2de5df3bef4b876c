// The cartridge on the test machine. First the menu screen: power-on in the
// cartridge's power-on bank, run until the display shows the logo and the 26
// title rows, and compare what ANTIC fetched with the image. Then, for each
// entry the menu offers, from a fresh power-on: press its letter, and follow
// the load until the program is entered at its run address, the machine
// cold-starts or stops. Entries run side by side, one machine each.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "cartridge.h"
#include "machine.h"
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

constexpr double menuTimeout = 2.0;       // seconds from power-on until the menu shows
constexpr int settleFrames = 3;           // frames the menu runs before it is looked at
constexpr int keyFrames = 3;              // how long a letter is held
constexpr double initTimeout = 5.0;       // seconds an INIT routine may take
constexpr double loadAllowance = 5.0;     // seconds beyond the loader's cost per byte
constexpr int loaderCyclesPerByte = 200;  // above what the loader needs

int framesFor(const Machine& m, double seconds) {
  return int(seconds * m.cyclesPerSecond() / (machine::kCyclesPerLine * m.linesPerFrame())) + 1;
}

std::unique_ptr<Machine> powerOn(const std::vector<uint8_t>& image, uint8_t bank) {
  machine::Config config;
  config.powerOnBank = bank;
  config.keepEvents = false;
  auto m = std::make_unique<Machine>(config);
  m->loadImage(image);
  m->powerOn();
  return m;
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

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --- The menu screen -----------------------------------------------------------

const uint8_t* menuGlyph(const uint8_t* image, uint8_t code) {
  return image + menuFont + (code & 0x7F) * 8;
}

// Which display lines show which part of the menu bank, by scan line.
struct MenuLines {
  int logo[logoLines];
  int rows[entryCount][8];
  bool complete() const {
    for (int line : logo)
      if (line < 0) return false;
    for (const auto& row : rows)
      for (int line : row)
        if (line < 0) return false;
    return true;
  }
};

MenuLines findMenuLines(const std::vector<LineShot>& lines) {
  MenuLines found;
  std::fill(std::begin(found.logo), std::end(found.logo), -1);
  for (auto& row : found.rows) std::fill(std::begin(row), std::end(row), -1);
  for (int l = 0; l < int(lines.size()); l++) {
    const LineShot& s = lines[l];
    if (s.kind != LineShot::Hires) continue;
    const uint32_t offset = uint32_t(s.address - windowStart);
    if (s.mode == 15 && offset >= logoArea && offset < titleRows &&
        (offset - logoArea) % logoLineBytes == 0)
      found.logo[(offset - logoArea) / logoLineBytes] = l;
    if (s.mode == 2 && offset >= titleRows && offset < rowAt(entryCount) &&
        (offset - titleRows) % titleRowLength == 0 && s.row < 8)
      found.rows[(offset - titleRows) / titleRowLength][s.row] = l;
  }
  return found;
}

// The codes whose glyphs a title row's scan lines show: the row's own code
// where it shows that, else the first code of the font that looks the same;
// $FF where no glyph does.
std::vector<uint8_t> shownCodes(const uint8_t* image, const std::vector<LineShot>& lines,
                                const int (&rowLines)[8], const uint8_t* row) {
  std::vector<uint8_t> codes(titleRowLength, 0xFF);
  for (uint32_t cell = 0; cell < titleRowLength; cell++) {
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

void compareScreen(const uint8_t* image, const std::vector<LineShot>& lines, const MenuLines& at,
                   Screen& screen) {
  for (uint32_t i = 0; i < logoLines; i++) {
    const LineShot& s = lines[at.logo[i]];
    if (s.bytes != logoLineBytes ||
        !std::equal(s.pixels, s.pixels + logoLineBytes, image + logoArea + i * logoLineBytes)) {
      screen.problems.push_back("the logo does not show as the logo area holds it (line " +
                                std::to_string(i + 1) + " differs)");
      break;
    }
  }
  for (uint32_t k = 0; k < entryCount; k++) {
    const uint8_t* row = image + rowAt(k);
    const std::vector<uint8_t> codes = shownCodes(image, lines, at.rows[k], row);
    screen.rows.push_back(decodeTitle(codes.data(), titleRowLength));
    if (!std::equal(codes.begin(), codes.end(), row)) {
      const std::string stored = decodeTitle(row, titleRowLength);
      screen.problems.push_back("title row " + std::string(1, char('A' + k)) + " shows \"" +
                                screen.rows.back() + "\" where the menu bank holds \"" + stored +
                                "\"");
    }
  }
}

// Powers on and waits for the menu. Returns the frame at which it stood on
// the screen, or -1.
int checkScreen(const std::vector<uint8_t>& image, Report& r, const std::string& pngPath,
                bool& pngWritten) {
  Screen& screen = r.screen;
  auto m = powerOn(image, r.powerOnBank);
  const int limit = framesFor(*m, menuTimeout);
  for (int frame = 0; frame < limit; frame++) {
    const RunResult run = m->runFrames(1);
    if (!run.reached()) {
      screen.problems.push_back("the menu does not come up: " + run.text);
      return -1;
    }
    if (!findMenuLines(m->displayedLines()).complete()) continue;
    const int up = int(m->frame());
    if (!m->runFrames(settleFrames).reached()) continue;
    const std::vector<LineShot> lines = m->displayedLines();
    const MenuLines at = findMenuLines(lines);
    if (!at.complete()) continue;
    screen.up = true;
    compareScreen(image.data(), lines, at, screen);
    if (!pngPath.empty())
      pngWritten = machine::writePNG(machine::enlarged(m->render(), 2), pngPath);
    return up;
  }
  screen.problems.push_back("the menu does not come up within " + seconds(menuTimeout) +
                            ": the display does not show the logo and the title rows");
  return -1;
}

// --- One entry -----------------------------------------------------------------

std::string describeFault(const Event& e) {
  using machine::FaultCause;
  switch (e.cause) {
    case FaultCause::OsNotProvided: return "calls the OS at " + hex4(e.pc);
    case FaultCause::UndocumentedOpcode: return "uses an undocumented opcode at " + hex4(e.pc);
    default: return e.text;
  }
}

// Follows an INIT call until it returns. Returns false when the entry's
// simulation ends inside it (s says how).
bool followInit(Machine& m, uint16_t initad, uint16_t returnAddress, double pressed, Start& s) {
  m.clearBreakpoints();
  m.setBreakpoint(returnAddress);
  const std::string who = "INIT at " + hex4(initad);
  bool coldStart = false;
  Event fault;
  const RunResult run = runUntil(
      m, framesFor(m, initTimeout),
      [&](const Event& e) {
        if (e.kind == EventKind::ColdStart) return coldStart = true;
        return e.kind == EventKind::Breakpoint && e.value == returnAddress;
      },
      &fault);
  m.clearBreakpoints();
  const double at = double(m.cycles()) / m.cyclesPerSecond() - pressed;
  if (run.reached() && !coldStart) return true;
  s.seconds = at;
  if (coldStart) {
    s.outcome = Outcome::coldStart;
    s.text = who + " cold-starts the machine after " + seconds(at);
  } else if (run.reason == StopReason::FrameLimit) {
    s.outcome = Outcome::beyondMachine;
    s.text = who + " has not returned after " + seconds(initTimeout) + ": not simulated further";
  } else if (run.reason == StopReason::Fault && machine::beyondStandIn(fault.cause)) {
    s.outcome = Outcome::beyondMachine;
    s.address = fault.pc;
    s.text = who + " " + describeFault(fault) + ": not simulated further";
  } else {
    s.outcome = Outcome::fault;
    s.address = fault.pc;
    s.text = who + " stops the machine: " + run.text;
  }
  return false;
}

Start simulateEntry(const std::vector<uint8_t>& image, const Report& r, const Entry& e,
                    int keyFrame) {
  Start s;
  s.segments = e.segments;
  auto m = powerOn(image, r.powerOnBank);
  if (keyFrame >= 0) {
    m->setScript({machine::ScriptStep::key(uint64_t(keyFrame), machine::letterKeyCode(e.letter)),
                  machine::ScriptStep::releaseKey(uint64_t(keyFrame + keyFrames))});
    const RunResult run = m->runFrames(keyFrame);
    if (!run.reached()) {
      s.outcome = Outcome::fault;
      s.text = "the machine stops before the key is pressed: " + run.text;
      return s;
    }
  }
  const double pressed = double(m->cycles()) / m->cyclesPerSecond();
  uint64_t deadline =
      m->frame() + uint64_t(framesFor(*m, loadAllowance + double(e.bytes()) * loaderCyclesPerByte /
                                                              m->cyclesPerSecond()));
  // A breakpoint wherever RUNAD points: at the run address the image says,
  // and at every value the load or an INIT routine puts there.
  uint16_t watched = 0xFFFF;
  auto watchRun = [&] {
    const uint16_t runad = ramWord(*m, RUNAD);
    if (runad != watched && runad != 0xFFFF) m->setBreakpoint(watched = runad);
  };
  auto watchAll = [&] {
    if (e.run) m->setBreakpoint(*e.run);
    watched = 0xFFFF;
    watchRun();
  };
  watchAll();
  for (;;) {
    // The program is entered where RUNAD points, with the cartridge off and
    // no INIT call pending; the launch may be a JSR or a jump.
    auto entered = [&](uint16_t at) {
      return at == ramWord(*m, RUNAD) && ramWord(*m, INITAD) == 0xFFFF && !m->cartridgeOn();
    };
    enum { none, started, initCall, coldStart } what = none;
    uint16_t jsrAt = 0, target = 0;
    Event fault;
    const RunResult run = runUntil(
        *m, int(deadline - std::min(deadline, m->frame())),
        [&](const Event& ev) {
          watchRun();
          if (ev.kind == EventKind::ColdStart) {
            what = coldStart;
            return true;
          }
          if (ev.kind == EventKind::PageOneJsr && ev.value == ramWord(*m, INITAD) &&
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
    s.seconds = double(m->cycles()) / m->cyclesPerSecond() - pressed;
    if (what == initCall) {
      s.initCalls.push_back(target);
      const uint64_t called = m->frame();
      if (!followInit(*m, target, uint16_t(jsrAt + 3), pressed, s)) return s;
      deadline += m->frame() - called;  // the load's allowance is for the loader
      watchAll();
      continue;
    }
    if (what == started) {
      s.outcome = Outcome::starts;
      s.address = target;
      s.text = "starts at " + hex4(target) + " after " + seconds(s.seconds) + ", " +
               plural(s.segments, "segment", "segments") + ", " +
               plural(int(s.initCalls.size()), "INIT call", "INIT calls");
    } else if (what == coldStart) {
      s.outcome = Outcome::coldStart;
      s.text = "the menu cold-starts after " + seconds(s.seconds) + " instead of starting it";
      if (!e.coldStart.empty()) s.text += ": " + e.coldStart;
    } else if (run.reason == StopReason::FrameLimit) {
      s.outcome = Outcome::noStart;
      s.text = "does not start within " + seconds(s.seconds);
    } else {
      s.outcome = Outcome::fault;
      s.address = fault.pc;
      s.text = "the machine stops after " + seconds(s.seconds) + ": " + run.text;
    }
    return s;
  }
}

}  // namespace

bool simulate(const std::vector<uint8_t>& image, Report& r, const std::string& pngPath) {
  std::vector<Entry*> offered;
  for (Entry& e : r.entries)
    if (e.offered) offered.push_back(&e);
  bool pngWritten = pngPath.empty();
  int keyFrame = -1;
  if (r.menuSize > 1) {
    r.screen.checked = true;
    keyFrame = checkScreen(image, r, pngPath, pngWritten);
    for (const std::string& p : r.screen.problems) r.problems.push_back("menu screen: " + p);
    if (keyFrame < 0) return pngWritten;
  } else {
    r.screen.note = offered.empty() ? "the cartridge holds no program to offer"
                                    : "the menu starts its only entry at once";
  }

  const size_t workers =
      std::max<size_t>(1, std::min<size_t>(offered.size(), std::thread::hardware_concurrency()));
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < offered.size();)
      offered[i]->simulated = simulateEntry(image, r, *offered[i], keyFrame);
  };
  // One worker runs on this thread: where there are no threads (WebAssembly
  // in a page), that is the only way.
  if (workers == 1) {
    work();
  } else {
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; w++) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  }
  for (Entry* e : offered)
    if (e->simulated.failed())
      r.problems.push_back(std::string("entry ") + e->letter + ": " + e->simulated.text);
  return pngWritten;
}

}  // namespace check
