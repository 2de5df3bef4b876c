/*
 * Boots test carts on the emulated machine, gives it key, stick and console input, and reads the
 * menu's state back from RAM or from the displayed pixels. Stopping places and screen addresses
 * come from the label file of the menu's build. A usual path is a cart from markCart, then boot,
 * an input held down, runToLoader and, with the machine at the loader's entry, runToProgramStart.
 * Carts, labels and the menu image are kept in function statics after their first use.
 */
#include "menu.h"

#include <map>
#include <stdexcept>

#include "menu_session.h"
#include "run_program.h"

namespace menutest {

// Titles run from "Program A" to "Program Z" for entries 0 to 25, then go on with the index: entry
// 26 is "Program 26".
std::vector<ListEntry> markEntries(int n) {
  std::vector<ListEntry> entries;
  for (int k = 0; k < n; ++k)
    entries.push_back({k < 26 ? "Program " + std::string(1, char('A' + k)) : "Program " + std::to_string(k),
                       markProgram(uint8_t(k + 1))});
  return entries;
}

const Bytes& markCart(int n) {
  // A map's elements stay where they are as others are added, so a reference returned for one n
  // stays valid when a cart for another is built.
  static std::map<int, Bytes> carts;
  auto it = carts.find(n);
  if (it == carts.end()) it = carts.emplace(n, buildCart(markEntries(n))).first;
  return it->second;
}

uint16_t label(const std::string& name) {
  static const std::map<std::string, uint16_t> labels = machine::readLabels(MENU_LABELS);
  auto it = labels.find(name);
  // An unknown name throws, so a label renamed in the menu fails the test instead of giving a
  // wrong address.
  if (it == labels.end()) throw std::runtime_error("no label " + name + " in " MENU_LABELS);
  return it->second;
}

std::unique_ptr<machine::Machine> boot(const Bytes& car, machine::Config config) {
  auto m = std::make_unique<machine::Machine>(config);
  std::string error;
  if (!m->loadCARBytes(car, &error)) throw std::runtime_error("CAR refused: " + error);
  m->powerOn();
  return m;
}

uint16_t loaderReturn(const machine::Machine& m) {
  const uint8_t s = m.cpu().s;
  // JSR pushes its return address minus one, high byte first, so the low byte lies at S + 1. With
  // S = 0xFC, 0x33 at 0x01FD and 0x12 at 0x01FE give 0x1234. The cast to a byte keeps the address
  // within page one when S wraps.
  return uint16_t((m.ram(0x0100 + uint8_t(s + 1)) | m.ram(0x0100 + uint8_t(s + 2)) << 8) + 1);
}

void releaseInputs(machine::Machine& m) {
  m.releaseKey();
  m.setConsole(false, false, false);
  for (int stick : {0, 1}) {
    m.setFire(stick, false);
    m.setStick(stick, machine::Direction::None);
  }
}

int runToLoader(machine::Machine& m, int maxFrames) {
  // Both runs share one frame budget. Starting at frame 100 with maxFrames 120, the limit is 220;
  // a hand-over at frame 130 leaves 91 frames for the second run, the added one keeping it from
  // being zero at the limit.
  const uint64_t limit = m.frame() + uint64_t(maxFrames);
  if (!m.runUntilPC(label("handover"), maxFrames).reached()) return -1;
  releaseInputs(m);
  if (!m.runUntilPC(label("load_entry"), int(limit - m.frame()) + 1).reached()) return -1;
  return m.cpu().a;
}

machine::RunResult runToProgramStart(machine::Machine& m, int maxFrames) {
  const uint64_t limit = m.frame() + uint64_t(maxFrames);
  const uint16_t wait = label("start_wait");
  machine::RunResult r = m.runUntil(
      [wait](const machine::Event& e) { return e.kind == machine::EventKind::PageOneJsr && e.value == wait; },
      maxFrames);
  if (!r.reached()) return r;
  // RUNAD is read only once the stub has called the start wait, since loading the program can
  // still change it before then.
  const uint16_t run = ramWord(m, atari::RUNAD);
  return m.runUntilPC(run, int(limit - m.frame()) + 1);
}

}  // namespace menutest

namespace menutest {

void tap(machine::Machine& m, const std::function<void(bool)>& set, int hold, int gap) {
  set(true);
  m.runFrames(hold);
  set(false);
  // The gap lets frames pass with the input up, so that a second tap is a new press and not one
  // long hold.
  m.runFrames(gap);
}

std::function<void(bool)> selectKey(machine::Machine& m) {
  // Every call passes the state of all three console keys, so this one gives START and OPTION as
  // up. The function returned refers to the machine and must not outlive it.
  return [&m](bool on) { m.setConsole(false, on, false); };
}
std::function<void(bool)> optionKey(machine::Machine& m) {
  return [&m](bool on) { m.setConsole(false, false, on); };
}
std::function<void(bool)> startKey(machine::Machine& m) {
  return [&m](bool on) { m.setConsole(on, false, false); };
}
std::function<void(bool)> stick(machine::Machine& m, int which, machine::Direction d) {
  return [&m, which, d](bool on) { m.setStick(which, on ? d : machine::Direction::None); };
}
std::function<void(bool)> fire(machine::Machine& m, int which) {
  return [&m, which](bool on) { m.setFire(which, on); };
}

const Bytes& menuImage() {
  static const Bytes image = readFile(MENU_IMAGE);
  return image;
}

std::unique_ptr<machine::Machine> loadByLetter(const Bytes& car, int entry) {
  auto m = boot(car);
  // The session is told of entry + 1 entries, the fewest a cart with this entry can have. No page
  // is turned, so the entry must be on the first page.
  check::MenuSession menu(*m, cartridge::writtenLayout, entry + 1);
  if (!menu.waitForMenu(120).up) throw std::runtime_error("the menu did not come up");
  m->holdKey(machine::letterKeyCode(char('A' + entry)));
  const int chosen = runToLoader(*m);
  if (chosen != entry)
    throw std::runtime_error("the loader was called with " + std::to_string(chosen) + ", not " +
                             std::to_string(entry));
  m->releaseKey();
  return m;
}

uint16_t ramWord(const machine::Machine& m, uint16_t addr) {
  return uint16_t(m.ram(addr) | m.ram(uint16_t(addr + 1)) << 8);
}

Bytes ramAt(const machine::Machine& m, uint16_t addr, size_t n) {
  Bytes b;
  for (size_t i = 0; i < n; ++i) b.push_back(m.ram(uint16_t(addr + i)));
  return b;
}

std::shared_ptr<StackWatch> watchStack(machine::Machine& m) {
  auto watch = std::make_shared<StackWatch>();
  machine::Machine* machine = &m;
  m.onWrite([machine, watch](uint16_t addr, uint8_t, uint16_t) {
    // A write counts as a push when it hits the byte S points to at that moment: with S = 0xF0, a
    // write to 0x01F0. An ordinary store to that address counts too.
    if (addr == (0x0100 | machine->cpu().s) && addr < 0x0200) {
      ++watch->pushes;
      if (addr < watch->deepest) watch->deepest = addr;
    }
  });
  return watch;
}

bool happenedSince(const machine::Machine& m, size_t from, machine::EventKind kind) {
  const auto& events = m.events();
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == kind) return true;
  return false;
}

}  // namespace menutest

namespace menutest {

std::vector<std::string> shownRows(const machine::Machine& m) {
  const uint16_t dl = label("SCREEN_DL");
  // The address of the first title row is taken from the display list, low byte first, so the
  // result follows the rows it points to; the others lie directly after it.
  const uint16_t rows = uint16_t(m.ram(uint16_t(dl + 22)) | m.ram(uint16_t(dl + 23)) << 8);
  std::vector<std::string> shown;
  for (uint32_t k = 0; k < cartridge::writtenLayout.pageRows; ++k) {
    uint8_t row[cartridge::writtenLayout.screenRowLength];
    for (uint32_t i = 0; i < cartridge::writtenLayout.screenRowLength; ++i)
      row[i] = m.ram(uint16_t(rows + k * cartridge::writtenLayout.screenRowLength + i));
    shown.push_back(cartridge::decodeTitle(row, cartridge::writtenLayout.screenRowLength));
  }
  return shown;
}

std::string pageLine(const machine::Machine& m) {
  const uint16_t line = label("PAGE_LINE");
  uint8_t cells[cartridge::writtenLayout.screenRowLength];
  for (uint32_t i = 0; i < cartridge::writtenLayout.screenRowLength; ++i) cells[i] = m.ram(uint16_t(line + i));
  std::string text = cartridge::decodeTitle(cells, cartridge::writtenLayout.screenRowLength);
  // A blank line makes the search return npos; the minimum turns that into the text's length, so
  // substr gives an empty string instead of throwing.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

int shownPage(const machine::Machine& m) { return m.ram(label("PAGE")); }

std::vector<std::string> displayedRows(const machine::Machine& m) {
  const std::vector<machine::LineShot> lines = m.displayedLines();
  const uint8_t* font = &menuImage()[cartridge::menuFont];
  std::vector<const machine::LineShot*> text;
  for (const auto& l : lines)
    if (l.kind == machine::LineShot::Hires && l.mode == 2) text.push_back(&l);
  std::vector<std::string> rows;
  // Eight lines make a text row, and only the last 208 count: of 216 lines the first 8, the page
  // line, are skipped. With fewer than 208, the whole rows there are get returned.
  for (size_t first = text.size() > 26 * 8 ? text.size() - 26 * 8 : 0; first + 8 <= text.size(); first += 8) {
    uint8_t codes[cartridge::writtenLayout.screenRowLength];
    bool known = true;
    for (int cell = 0; cell < int(cartridge::writtenLayout.screenRowLength); ++cell) {
      int found = -1;
      // The lowest matching code wins, so codes with identical glyphs read as the lowest of them.
      for (int code = 0; code < 128 && found < 0; ++code) {
        bool same = true;
        for (int r = 0; r < 8 && same; ++r) same = text[first + r]->pixels[cell] == font[8 * code + r];
        if (same) found = code;
      }
      known = known && found >= 0;
      codes[cell] = uint8_t(found < 0 ? 0 : found);
    }
    rows.push_back(known ? cartridge::decodeTitle(codes, cartridge::writtenLayout.screenRowLength) : "?");
  }
  return rows;
}

std::string pageRow(int n, int page, int row) {
  // With n = 30, row 3 of page 1 is entry 29, "  D. Program 29"; row 4 would be entry 30 and is
  // empty.
  const int entry = 26 * page + row;
  if (entry >= n) return "";
  return std::string("  ") + char('A' + row) + ". " + markEntries(entry + 1).back().title;
}

std::vector<std::string> pageRows(int n, int page) {
  std::vector<std::string> rows;
  for (int r = 0; r < 26; ++r) rows.push_back(pageRow(n, page, r));
  return rows;
}

void chooseOnItsPage(machine::Machine& m, int entry, int entries) {
  const int rows = int(cartridge::writtenLayout.pageRows);
  check::MenuSession(m, cartridge::writtenLayout, entries).showPage(entry / rows);
  // The key is left down for runToLoader to release at the hand-over. With 26 rows to a page,
  // entry 30 is the letter E on page 1.
  m.holdKey(machine::letterKeyCode(char('A' + entry % rows)));
}

}  // namespace menutest
