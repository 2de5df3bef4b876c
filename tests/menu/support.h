// Helpers for the menu tests: carts built by the tarvolin program from a
// menu list, the menu's labels, and a booted test machine. Files, binary-load
// files and CAR files come from the common test support.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binary_load.h"
#include "carts.h"
#include "files.h"
#include "machine.h"

namespace menutest {

using namespace tests;

// A program that stores `mark` at $0600 and loops: the way the tests see
// which entry was started. Code at $2000, run through RUNAD.
constexpr uint16_t kMarkAddr = 0x0600;
constexpr uint16_t kMarkCode = 0x2000;
Bytes markProgram(uint8_t mark);

// One line of the menu list. An empty program with `missing` set names a
// file that does not exist, which leaves the entry empty.
struct Entry {
  std::string title;
  Bytes program;
  bool missing = false;
};
// Entries 0..n-1 each running markProgram(k).
std::vector<Entry> markEntries(int n);

// Runs the built tarvolin program on a menu list of the entries, in a fresh
// folder; returns the CAR file's bytes (header included).
Bytes buildCart(const std::vector<Entry>& entries);

// The image offset that slot k of a CAR file names, and a byte of its image.
uint32_t slotOffset(const Bytes& car, int slot);
uint8_t& imageByte(Bytes& car, uint32_t imageOffset);

// The address of a label of the menu program (ld65 label file).
uint16_t label(const std::string& name);

// A machine with the cart loaded and switched on.
std::unique_ptr<machine::Machine> boot(const Bytes& car, machine::Config config = {});

// Menu-program locations that tests look at.
constexpr uint16_t kChosen = 0x01EB;
constexpr uint16_t kMenuSize = 0x01EC;

// Lets go of every key, console key, stick and fire button.
void releaseInputs(machine::Machine& m);
// Runs until the hand-over begins, lets go of every input there, as the
// user lifts the finger that chose, and runs on until the loader is called;
// returns the entry index it got in A, or -1 when the loader was not called
// within maxFrames.
int runToLoader(machine::Machine& m, int maxFrames = 120);
// Runs until the program's first instruction: the launch stub calls the
// start wait, which jumps through RUNAD. The machine then stands at RUNAD.
machine::RunResult runToProgramStart(machine::Machine& m, int maxFrames = 300);
// Where the loader returns to; call while the machine is at its entry.
uint16_t loaderReturn(const machine::Machine& m);

// Whether an event of this kind was logged from event number `from` on.
bool happenedSince(const machine::Machine& m, size_t from, machine::EventKind kind);

}  // namespace menutest

namespace menutest {
// Presses an input for `hold` frames and releases it for `gap` frames, as a
// user taps a key or a stick. `set(true)` applies it, `set(false)` lets go.
void tap(machine::Machine& m, const std::function<void(bool)>& set, int hold = 3, int gap = 3);
std::function<void(bool)> selectKey(machine::Machine& m);
std::function<void(bool)> optionKey(machine::Machine& m);
std::function<void(bool)> startKey(machine::Machine& m);
std::function<void(bool)> stick(machine::Machine& m, int which, machine::Direction d);
std::function<void(bool)> fire(machine::Machine& m, int which);

// The menu bank image as the build assembled it.
const Bytes& menuImage();

// The title rows the menu's display list shows now, as text (trailing
// blanks dropped), the page line's text without its leading blanks, and
// the page shown (0 first).
std::vector<std::string> shownRows(const machine::Machine& m);
std::string pageLine(const machine::Machine& m);
int shownPage(const machine::Machine& m);

// KBCODE values of the page keys.
constexpr uint8_t kKeyLess = 0x36, kKeyGreater = 0x37, kKeyPlus = 0x06, kKeyStar = 0x07, kControl = 0x80;
}  // namespace menutest
