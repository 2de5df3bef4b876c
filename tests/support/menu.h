// The menu program on the test machine: its labels (ld65's label file of
// the build), a booted machine, runs to the loader and to the program's
// start, and inputs tapped as a user taps them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "files.h"
#include "machine.h"

namespace menutest {

using namespace tests;

// Entries 0..n-1 each running markProgram(k + 1).
std::vector<ListEntry> markEntries(int n);

// The cart of markEntries(n), built once per n in a test program.
const Bytes& markCart(int n);

// The address of a label of the menu program (ld65 label file).
uint16_t label(const std::string& name);

// A machine with the cart loaded and switched on.
std::unique_ptr<machine::Machine> boot(const Bytes& car, machine::Config config = {});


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

// Boots the cart, waits for the menu (as the checker's menu session waits)
// and chooses entry `entry` by its letter; stops when the loader is called. Throws std::runtime_error when
// the menu does not come up or the loader is not called with that entry.
std::unique_ptr<machine::Machine> loadByLetter(const Bytes& car, int entry);

// The little-endian word in RAM at `addr`.
uint16_t ramWord(const machine::Machine& m, uint16_t addr);
// `n` bytes of RAM from `addr` on.
Bytes ramAt(const machine::Machine& m, uint16_t addr, size_t n);

// Watches the CPU's pushes from now on: how many, and the deepest stack
// byte they reached. Interrupts included; keep the watch while it runs.
struct StackWatch {
  int pushes = 0;
  uint16_t deepest = 0x01FF;
};
std::shared_ptr<StackWatch> watchStack(machine::Machine& m);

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
// The title rows as the display showed them in the last frame, the last 26
// text rows (above them is the page line): each text cell's code found by
// its glyph in the fetched pixels; "?" for a row with a cell no glyph
// matches.
std::vector<std::string> displayedRows(const machine::Machine& m);
// What row `row` of page `page` shows in a cart of markEntries(n), and the
// page's 26 rows.
std::string pageRow(int n, int page, int row);
std::vector<std::string> pageRows(int n, int page);
// Turns the menu of `entries` to the page of `entry` by the page keys, the
// shorter way round, as the checker's menu session turns it, and holds down
// the entry's letter.
void chooseOnItsPage(machine::Machine& m, int entry, int entries);

// KBCODE values of the page keys.
using machine::kKeyControl;
using machine::kKeyGreater;
using machine::kKeyLess;
using machine::kKeyPlus;
using machine::kKeyStar;
}  // namespace menutest
