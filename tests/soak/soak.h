// Damaged programs on the test machine: carts that hold one program under
// test, and a judge that chooses the entry, runs it bounded by frames and
// watches every write the CPU makes from the loader's entry on, against the
// segments the format library reads in the stored bytes as the loader does.
#pragma once

#include "build.h"

#include <cstdint>
#include <string>
#include <vector>

#include "menu.h"

namespace soak {

using menutest::Bytes;
using Image = std::vector<uint8_t>;  // the 1 MB cartridge image

// --- Carts --------------------------------------------------------------

// Cart built by the builder's own steps from program files: entry 0 is a
// padding program of `padding` stored bytes (none when 0, at least 12),
// the program under test is the last entry.
struct BuiltCart {
  Image image;
  int entry = 0;    // the index of the program under test
  int entries = 1;  // entries offered by the menu
};
// With `packing`, as the builder's --pack (the padding never packs).
BuiltCart buildWithBuilder(const Bytes& file, uint32_t padding,
                           builder::Packing packing = builder::Packing::automatic);

// A cart whose only entry holds `stored` as its stored bytes at image
// offset `at`, exactly as given: nothing repairs them.
Image storedCart(const Bytes& stored, uint32_t at = 0x2000);

// Moves the end of the last entry, `entry`, to `offset` (its slot flagged).
void setEndSlot(Image& image, int entry, uint32_t offset);
// The program's stored bytes: from its slot's offset to its end slot's.
Bytes storedBytes(const Image& image, int entry);

// --- Running ---------------------------------------------------------------

struct Verdict {
  bool pass = false;
  bool coldStart = false;  // the run ended in a cold start (else a start)
  // A vertical blank came after the program's data switched the OS ROM off
  // with the vertical blank on and loaded no NMI vector under the ROM: it
  // runs into whatever that RAM holds on an Atari too, whatever loads the
  // program, so how the run then ends says nothing of the menu. Such a run
  // passes.
  bool crashedByItsData = false;
  uint16_t started = 0;    // what was started, when not a cold start: an INIT
                           // routine, or the program at its first instruction
  std::string why;         // for a failure: what went wrong
  std::vector<uint16_t> dataWrites;  // addresses the loader stored segment bytes at, in order
  Bytes ram;                         // all 64 KB of RAM where the run ended, however it did
};
// Powers on, chooses `entry` (the one-entry shortcut when `entries` is 1,
// its letter key otherwise, let go when the hand-over begins) and runs from
// the loader's entry until a cold start, a call of an INIT routine in
// program code or the program's first instruction, at most `maxFrames`
// frames. INIT calls to an RTS return to the loader and the run goes on.
// A run in which the data left the machine without an NMI handler and a
// vertical blank came passes (crashedByItsData) when nothing was written
// out of place before that.
Verdict chooseAndRun(const Image& image, int entry, int entries, int maxFrames = 150);

std::string hex(const Bytes& bytes);

// --- Runs ---------------------------------------------------------------

// A soak's seed and its numbered runs (cases or lists), as the environment
// may set them to replay a failure: TARVOLIN_SOAK_SEED (default `seed`),
// how many runs in `countName` (default `count`), and one run to make
// alone in `aloneName`.
struct Runs {
  uint32_t seed, first, last;  // the runs first..last - 1
  bool alone;                  // one run named by aloneName
};
Runs runsFromEnvironment(uint32_t seed, const char* countName, uint32_t count, const char* aloneName);

}  // namespace soak
