/*
 * Builds cartridge images by running the real builder on a generated list in a temporary folder,
 * then boots a simulated machine and drives it to known points of the menu program. Those points
 * are looked up by label name, so the label file must match the menu in the cart. Failed set-up
 * throws; a machine that misses its point in time shows in the return value.
 */
#include "support.h"

#include <map>
#include <stdexcept>

#include "run_program.h"

namespace menutest {

// The load and the store take 2 + 3 bytes, so the jump sits at kMarkCode + 5, $2005, and targets
// itself. A machine that arrives there has already stored its mark.
Bytes markProgram(uint8_t mark) {
  const uint16_t loop = kMarkCode + 5;
  return xex({{kMarkCode,
               {0xA9, mark,                                    // LDA #mark
                0x8D, kMarkAddr & 0xFF, kMarkAddr >> 8,        // STA mark address
                0x4C, uint8_t(loop & 0xFF), uint8_t(loop >> 8)}},  // JMP *
              runSegment(kMarkCode)});
}

std::vector<Entry> markEntries(int n) {
  std::vector<Entry> entries;
  // Marks start at 1, so a zero at the mark address cannot pass for entry 0.
  for (int k = 0; k < n; ++k)
    entries.push_back({"Program " + std::string(1, char('A' + k)), markProgram(uint8_t(k + 1))});
  return entries;
}

Bytes buildCart(const std::vector<Entry>& entries) {
  TempDir dir;
  std::string list;
  for (size_t k = 0; k < entries.size(); ++k) {
    std::string file = "p" + std::to_string(k) + ".xex";
    if (!entries[k].missing) writeFile(dir / file, entries[k].program);
    list += entries[k].title + "|" + file + "\n";
  }
  writeText(dir / "menu.txt", list);
  RunOptions options;
  options.workingDir = dir.path();
  const RunResult run = runProgram(TARVOLIN_EXE, {"menu.txt", "cart.car"}, options);
  Bytes car = readFile(dir / "cart.car");
  if (run.status != 0 || car.empty()) throw std::runtime_error("tarvolin failed: " + run.output);
  return car;
}

uint32_t slotOffset(const Bytes& car, int slot) {
  return tests::slotOffset(car.data() + cartridge::carHeaderLength, uint32_t(slot));
}

uint8_t& imageByte(Bytes& car, uint32_t imageOffset) { return car.at(cartridge::carHeaderLength + imageOffset); }

uint16_t label(const std::string& name) {
  static const std::map<std::string, uint16_t> labels = machine::readLabels(MENU_LABELS);
  auto it = labels.find(name);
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
  // JSR pushes the return address less one, high byte first. With S at $E8 the low byte is at
  // $01E9 and the high byte at $01EA; the casts keep the index in page one when S wraps.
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
  const uint64_t limit = m.frame() + uint64_t(maxFrames);
  if (!m.runUntilPC(label("handover"), maxFrames).reached()) return -1;
  releaseInputs(m);
  // Both runs share one frame budget: with 120 frames and the hand-over after 50, this one gets 70
  // + 1. The extra frame keeps the count above zero when none are left.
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
  // Read only now, because loading the program is what fills RUNAD.
  const uint16_t run = uint16_t(m.ram(atari::RUNAD) | m.ram(atari::RUNAD + 1) << 8);
  return m.runUntilPC(run, int(limit - m.frame()) + 1);
}

}  // namespace menutest

namespace menutest {

void tap(machine::Machine& m, const std::function<void(bool)>& set, int hold, int gap) {
  set(true);
  m.runFrames(hold);
  set(false);
  m.runFrames(gap);
}

// The returned setter refers to the machine, which must outlive it. setConsole takes all three
// keys at once, so setting one console key lets go of the other two.
std::function<void(bool)> selectKey(machine::Machine& m) {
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

// Take `from` as events().size() before the action; the event at that index counts.
bool happenedSince(const machine::Machine& m, size_t from, machine::EventKind kind) {
  const auto& events = m.events();
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == kind) return true;
  return false;
}

}  // namespace menutest
