// What tarvolin-check finds on a cartridge: the container, the entries with
// their stored programs, the room left, the menu screen and the simulated
// start of every entry the menu offers. inspect() fills in what the image
// says, simulate() what the test machine shows; the writers print it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "numbers.h"

namespace check {

struct Range {
  uint16_t first = 0;
  uint16_t last = 0;
};

// Something that will happen on the Atari when an entry loads.
struct Warning {
  // A word for scripts: refused, damaged, hardware, os-rom, added-run,
  // init-only or no-run.
  std::string kind;
  std::string text;  // the sentence the report prints
};

// How the simulated start of an entry ended.
enum class Outcome {
  notSimulated,  // not offered, or the check stopped before
  starts,        // the menu started the program at its run address
  coldStart,     // the machine cold-started instead
  fault,         // the machine stopped with a fault
  noStart,       // nothing of the above within the time allowed
  beyondMachine  // an INIT routine went where the test machine does not follow
};

struct Start {
  Outcome outcome = Outcome::notSimulated;
  double seconds = 0;               // from the key press (power-on for a lone entry)
  uint16_t address = 0;             // where it started, or the address a fault names
  int segments = 0;                 // segments of the program
  std::vector<uint16_t> initCalls;  // INIT routines called, in order
  std::string text;                 // "starts at $2000 after 0.21 s, 3 segments, 1 INIT call"
  bool failed() const {
    return outcome == Outcome::coldStart || outcome == Outcome::fault ||
           outcome == Outcome::noStart;
  }
};

struct Entry {
  int index = 0;
  char letter = 'A';
  bool stored = false;   // it holds a program
  bool offered = false;  // the menu lets it be chosen
  std::string title;     // as the menu shows it, in UTF-8
  uint32_t start = 0;    // image offsets of its first byte and one past its last
  uint32_t end = 0;
  uint32_t bytes() const { return end - start; }
  int firstBank = 0, lastBank = 0;
  int segments = 0;
  std::vector<Range> loads;         // the RAM it loads, adjacent segments joined
  std::vector<uint16_t> initCalls;  // the INIT routines its segments set, in order
  std::optional<uint16_t> run;      // RUNAD after the load
  bool runAdded = false;            // the run segment looks like the builder's
  std::vector<Warning> warnings;
  std::string unreachable;  // why a stored entry cannot be chosen
  std::string coldStart;    // why the image says the menu will cold-start instead
  Start simulated;
};

struct Screen {
  bool checked = false;               // the check ran (the menu shows a screen)
  bool up = false;                    // the menu came up
  std::string note;                   // why it was not checked
  std::vector<std::string> rows;      // the title rows as the screen shows them
  std::vector<std::string> problems;  // where the screen differs from the image
};

struct Report {
  std::string file;
  // The container.
  bool car = false;  // the file starts with the CAR signature
  bool raw = false;  // a bare image, no CAR header
  uint32_t type = 0;
  uint64_t fileBytes = 0;
  uint32_t checksum = 0, imageSum = 0;
  bool containerSound = false;
  std::vector<std::string> notes;  // things worth knowing that are no problem
  // The cartridge, when the image is one of this menu.
  bool menuCartridge = false;
  uint8_t powerOnBank = 127;
  std::vector<Entry> entries;  // all 26
  int menuSize = 0;            // entries the menu offers
  uint32_t used = 0, free = 0;
  Screen screen;
  // Everything that makes the exit status 1, in the order found.
  std::vector<std::string> problems;
};

// Reads the file's bytes into the report: container, entries, room and
// warnings. `image` receives the 1 MB image when there is one to simulate.
void inspect(const std::vector<uint8_t>& file, Report& report, std::vector<uint8_t>& image);

// Runs the cartridge on the test machine: the menu screen, and every entry
// the menu offers from a fresh power-on. With a path, writes the menu screen
// there as a PNG, twice the machine's picture size; returns false when that
// file cannot be written.
bool simulate(const std::vector<uint8_t>& image, Report& report, const std::string& pngPath);

void writeText(const Report& report, std::FILE* out);
void writeJson(const Report& report, std::FILE* out);

using numbers::grouped;  // "1,048,576"
using numbers::hex4;     // "$2000"
// "$2000..$20FF", or "$2000" for one address
std::string range(uint16_t first, uint16_t last);

}  // namespace check
