// What tarvolin-check finds on a cartridge: the container, the entries with
// their stored programs, the room left, the menu screen and the simulated
// start of every entry the menu offers. inspect() fills in what the image
// says, simulate() what the test machine shows; the writers print it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cartridge.h"
#include "findings.h"
#include "jobs.h"
#include "numbers.h"

namespace check {

struct Range {
  uint16_t first = 0;
  uint16_t last = 0;
};

// How far the check goes. The command line uses these; the fuzz targets
// smaller ones, through the same code.
struct Limits {
  // Each entry's simulated load, from its key press, INIT routines
  // included: the loader's cost for its stored and its loaded bytes at this
  // many cycles a byte (well above what it needs, packed too), plus
  // entrySeconds.
  int loaderCyclesPerByte = 200;
  double entrySeconds = 10.0;
  // The simulated loads of all entries together, in the machine's time:
  // where their limits add up to more, the longest are cut to one cap that
  // keeps them within it, each entry's share. It keeps a whole check within
  // a minute of one core, whatever the cartridge holds.
  double cartridgeSeconds = 3600.0;
  // After a program starts, the test machine watches it this long for
  // accesses to the cartridge's bank selection.
  double watchSeconds = 2.0;
  // From power-on until the menu shows.
  double menuSeconds = 2.0;
  // Kept per entry: warnings (the rest counted), INIT calls of a simulated
  // start (the rest counted).
  size_t warningsKept = 100;
  size_t initCallsKept = 256;
  // Listed per entry in the text report: load ranges and warnings (the
  // rest counted: "... and 98,000 more").
  size_t textItems = 8;
};

// The Atari the entries are simulated on: an NTSC 800XL unless the command
// line asks for a 130XE (64 KB of extended memory more) or PAL.
struct TestMachine {
  bool xe = false;
  bool pal = false;
  const char* model() const { return xe ? "130XE" : "800XL"; }
  const char* video() const { return pal ? "PAL" : "NTSC"; }
  // "an NTSC 800XL", "a PAL 130XE"
  std::string name() const { return std::string(pal ? "a PAL " : "an NTSC ") + model(); }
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

// An instruction of a program that accesses $D500..$D57F, the cartridge's
// bank selection.
struct CartAccess {
  uint16_t pc = 0;       // the instruction
  uint16_t address = 0;  // its operand (the first of an indexed one's range)
};

// The watch of a started program on the test machine.
struct Watch {
  double seconds = 0;                // how long it ran after the start
  bool complete = false;             // all of Limits::watchSeconds
  std::optional<Finding> stop;       // why it ended early
  std::optional<CartAccess> access;  // the first access to $D500..$D57F seen
  // The last address of the accesses watched for: the type's selection end
  // ($D57F, on type 41 $D50F), or for a cartridge ROM, which runs from its
  // bank, the last that switches the cartridge ($D5FF, on type 41 $D51F).
  uint16_t last = 0xD57F;
};

struct Start {
  Outcome outcome = Outcome::notSimulated;
  double seconds = 0;               // from the key press (power-on for a lone entry)
  double limit = 0;                 // the time it had from there: its limit, or its share
  bool budgetEnded = false;         // its share of Limits::cartridgeSeconds ended it
  uint16_t address = 0;             // where it started, or the address a fault names
  int segments = 0;                 // segments of the program
  std::vector<uint16_t> initCalls;  // INIT routines called, in order (Limits::initCallsKept)
  uint64_t initCallCount = 0;       // all of them
  Finding finding;                  // how it ended: "starts at $2000 after 0.21 s, ..."
  Watch watch;                      // after a start
  bool failed() const {
    return outcome == Outcome::coldStart || outcome == Outcome::fault ||
           outcome == Outcome::noStart;
  }
};

struct Entry {
  int index = 0;
  char letter = 'A';
  int page = 1;          // the menu page it is on, 1 first
  bool stored = false;   // it holds a program
  bool offered = false;  // the menu lets it be chosen
  // What it is, from the kind table (format/kinds.h); nothing for a kind-table
  // byte that names no kind this check knows, which kindByte then holds.
  std::optional<cartridge::EntryKind> kind = cartridge::EntryKind::program;
  uint8_t kindByte = 0;
  std::string title;     // as the menu shows it, in UTF-8
  uint32_t start = 0;    // image offsets of its first byte and one past its last
  uint32_t end = 0;
  uint32_t bytes() const { return end - start; }
  int firstBank = 0, lastBank = 0;
  int segments = 0;
  bool packed = false;              // some of its segments are stored packed
  uint32_t loaded = 0;              // the data bytes its segments load (decoded)
  std::vector<Range> loads;         // the RAM it loads, adjacent segments joined
  std::vector<uint16_t> initCalls;  // the INIT routines its segments set, in order
  std::optional<uint16_t> run;      // RUNAD after the load
  bool runAdded = false;            // the run segment looks like the builder's
  std::vector<Finding> warnings;    // Limits::warningsKept of them
  uint64_t moreWarnings = 0;        // the rest, counted
  std::vector<CartAccess> cartAccesses;  // found by following its code (Limits::warningsKept)
  uint64_t cartAccessCount = 0;          // all of them
  // A cartridge ROM entry's ROM (kind rom): its bank, its size and its
  // trailer as the OS reads it with the ROM alone (a 16 KB ROM's own init
  // address, which its ROM start holds); nothing where its ROM start is
  // damaged.
  struct Rom {
    uint32_t bank = 0;
    uint32_t bytes = 0;
    cartridge::RomTrailer trailer;
    uint16_t storedInit = 0;                  // 16 KB: the init address in the bank, the menu's reset hook
    int dataFirstBank = 0, dataLastBank = 0;  // 16 KB: the banks of its stored stream
  };
  std::optional<Rom> rom;
  std::optional<Finding> unreachable;  // why a stored entry cannot be chosen
  std::optional<Finding> coldStart;    // why the image says the menu will cold-start instead
  Start simulated;
};

struct Screen {
  bool checked = false;               // the check ran (the menu shows a screen)
  bool up = false;                    // the menu came up
  std::optional<Finding> note;        // why it was not checked
  std::vector<std::string> rows;      // the first page's title rows as the screen shows them
  // Every page's title rows as the screen shows them, the first page's too.
  std::vector<std::vector<std::string>> pages;
  std::vector<Finding> problems;      // where the screen differs from the image
};

// Which entries a check starts on the test machine: entries first to
// first + count - 1 (by index, 0 first) of those the menu offers; the
// others stay not simulated. All of them unless a caller shares the starts
// out, as the studio's page does among its workers.
struct EntryRange {
  size_t first = 0;
  size_t count = SIZE_MAX;
  bool holds(int index) const { return size_t(index) >= first && size_t(index) - first < count; }
};

struct Report {
  std::string file;
  TestMachine machine;  // what simulate() runs the cartridge on
  // The container.
  bool car = false;  // the file starts with the CAR signature
  bool raw = false;  // a bare image, no CAR header
  uint32_t type = 0;
  uint64_t fileBytes = 0;
  bool moreBytes = false;  // a stream longer than the checker reads: fileBytes or more
  uint32_t checksum = 0, imageSum = 0;
  bool containerSound = false;
  std::vector<Finding> notes;  // things worth knowing that are no problem
  // The profile of the CAR type (the written type's for a raw image or an
  // unknown type, which is checked as that).
  const cartridge::Profile* profile = &cartridge::writtenProfile;
  // The cartridge, when the image is one of this menu.
  bool menuCartridge = false;
  // Its menu bank carries the identification: the signature and the layout
  // version its menu reads (without, it is of a tarvolin before it).
  bool identified = false;
  uint8_t powerOnBank = 127;
  // The layout, by bank 0's layout mark: with position tables and pages,
  // or made before pages: 26 entries in banks 1 to 63, offered up to the
  // first empty one. Null until the menu bank is read.
  const cartridge::Layout* layout = nullptr;
  cartridge::Cartridge cartridge() const { return {profile, layout}; }
  std::vector<Entry> entries;  // with position tables: every entry; before pages: all 26
  int menuSize = 0;            // entries the menu offers
  int pages = 1;               // pages of the menu
  uint32_t capacity = 0;       // data bytes the layout has room for
  uint32_t used = 0, free = 0;
  Screen screen;
  // The entries whose starts the check simulated (simulate()'s range).
  EntryRange simulated;
  // Everything that makes the exit status 1, in the order found.
  std::vector<Finding> problems;
};

// Reads the file's bytes into the report: container, entries, room and
// warnings. `fileLength` is the file's length, which may be more than the
// bytes read. `image` receives the 1 MB image when there is one to simulate.
void inspect(const std::vector<uint8_t>& file, uint64_t fileLength, const Limits& limits,
             Report& report, std::vector<uint8_t>& image);

// Runs the cartridge on the test machine: the menu screen, and every entry
// of `entries` that the menu offers from the menu as it came up after
// power-on (a copy of the machine each), one job each through `runJobs`
// (unset: one after another on the calling thread). With `png`, puts the
// menu screen there as PNG bytes, twice the machine's picture size (nothing
// when the menu does not show; with more than one page, every page's
// screen, one below the other). Then adds the warnings about the
// cartridge's bank selection.
void simulate(const std::vector<uint8_t>& image, const Limits& limits, const JobRunner& runJobs,
              Report& report, std::vector<uint8_t>* png, EntryRange entries = {});

// Adds a warning to the entry, or past Limits::warningsKept counts it.
void addWarning(Entry& e, const Limits& limits, Finding w);

// The instructions of the program in `memory` (64 KB, `loaded` marking the
// bytes the program put there) reachable from `starts` that access
// $D500..`last` with an absolute or absolute-indexed operand (follow.cpp):
// for a program the profile's selection (Profile::selectionLast), for a
// cartridge ROM every address that changes the window under it
// (Profile::switchingLast).
std::vector<CartAccess> followCode(const uint8_t* memory, const std::vector<bool>& loaded,
                                   const std::vector<uint16_t>& starts, uint16_t last);
// The warning about them and what the watch saw, if there is anything to
// warn about.
void warnCartridgeOn(Entry& e, const Limits& limits);
// A watch that ended before Limits::watchSeconds, as a finding.
Finding watchCut(const Watch& w, const Limits& limits);

// How the report names an entry: its letter, with its page in front when
// the menu has more than one ("3C").
std::string entryName(const Report& report, const Entry& e);

// The report's closing sentence: "No problems: ..." with what was shown of
// the entries (those the test machine followed only part of the way named),
// or how many problems were found (verdict.cpp).
Finding verdict(const Report& report);

void writeText(const Report& report, const Limits& limits, std::FILE* out);
void writeJson(const Report& report, std::FILE* out);
// A finding as the JSON report writes one: its kind, its fields, its cause
// and its words.
std::string findingJson(const Report& report, const Finding& finding);
// How the JSON report names a start's outcome ("starts", "cold start"),
// and the outcome of a name (notSimulated for any other).
const char* outcomeName(Outcome outcome);
Outcome outcomeNamed(const std::string& name);
// A string as the JSON report writes one, in double quotes.
std::string jsonString(const std::string& text);

// No cartridge file of a type in the profile table is larger than a header
// and its largest image: the check reads a longer one only as far as two
// images (2 MB), which a header and an image never reach.
constexpr size_t largestImage() {
  size_t largest = 0;
  for (const cartridge::Profile& p : cartridge::profiles)
    largest = std::max<size_t>(largest, p.imageLength());
  return largest;
}
constexpr size_t readLimit = 2 * largestImage();

using numbers::grouped;  // "1,048,576"
using numbers::hex4;     // "$2000"
// "$2000..$20FF", or "$2000" for one address
std::string range(uint16_t first, uint16_t last);
// "0.21 s"
std::string seconds(double value);

}  // namespace check
