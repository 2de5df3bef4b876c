// The stages of a build, in the order buildCartridge (build.cpp) runs them:
// read the list, load and normalise each program, place the programs, then
// write the image: the empty image, the logo, the programs, the title rows
// and the entry table. Each stage takes what the one before it gave; none
// keeps state. Declared here for the tests and fuzzers; callers use build.h.
#pragma once

#include <array>

#include "build.h"

// The menu bank image that every build starts from (menu/, embedded).
extern const unsigned char tarvolin_bin[];
extern const uint32_t tarvolin_bin_len;

namespace builder {

using Entries = std::array<Entry, cartridge::entryCount>;

// --- 1. Reading the menu list (menu_list.cpp) -------------------------------------

enum class LineKind {
  empty,        // no bar: an empty entry; so is every line after the list's end
  program,      // title and path
  pathTooLong,  // a path of more than pathLimit bytes: never loaded
  tooLong,      // more than lineLimit bytes before its end: the list ends here
  unreadable,   // reading the list failed in this line
};

struct ListLine {
  LineKind kind = LineKind::empty;
  std::string title;  // the first titleLimit bytes before the bar, up to a NUL
  std::string path;   // program, pathTooLong: the first pathLimit bytes, up to a NUL
};

struct ReadList {
  bool isCartridge = false;  // the list starts as a CAR file does: no line is read
  std::array<ListLine, cartridge::entryCount> lines;
};

// Reads the first 26 lines: title|path, ended by LF, CR LF, a lone CR or
// the end of the bytes. A UTF-8 byte-order mark before the first title is
// dropped. After a line that is too long, or one whose reading failed,
// every line is empty.
ReadList readMenuList(const MenuList &list);

// --- 2. Loading and normalising each program (programs.cpp) -------------------------

enum class LoadOutcome { none, ready, cannotLoad, isOutput, notAProgram, tooLong };

struct LoadedProgram {
  LoadOutcome outcome = LoadOutcome::none;
  Bytes program;            // ready: normalised, as it is stored
  uint64_t fileLength = 0;  // tooLong: the file's length
  bool packed = false;      // ready: `program` is stored packed (packing.cpp)
  uint32_t plainLength = 0; // packed: its length plain
};
using Programs = std::array<LoadedProgram, cartridge::entryCount>;

// Brings a binary-load file into the form the menu's loader reads: $FF $FF
// once at the start, then segment headers and data back to back. Inner
// $FF $FF headers are removed, the file is cut before a header whose end
// lies below its start or that has fewer than four bytes, and a run segment
// (RUNAD = the first segment's start) is appended when no segment sets
// RUNAD or INITAD. Nothing for a file that is no program: no $FF $FF
// header, or no segment accepted.
Bytes normaliseProgram(const uint8_t *file, size_t length);

// Asks the loader for the line's file, if the line names one, and
// normalises it.
LoadedProgram loadProgram(const ListLine &line, const ProgramLoader &loader);

// --- 2b. Packing (packing.cpp) ---------------------------------------------------------

// Whether every ready program finds its place: the one rule of what fits.
bool listFits(const Programs &programs);

// Stores programs packed as `packing` asks: automatic packs none while the
// list fits, and otherwise those saving the most first until it fits; all
// packs every program that packing makes shorter; none packs nothing.
// `progress`, if set, is told of each program packed.
void packPrograms(Programs &programs, Packing packing, const PackProgress &progress);

// --- 3. Placing (placement.cpp) -----------------------------------------------------

// Places the programs back to back from the data start, line by line: a
// ready program that ends at or before the data limit is placed at the
// running position; every other entry takes no room there. Fills each
// entry's outcome, start, end and need.
void placePrograms(const std::array<LoadedProgram, cartridge::entryCount> &programs, Entries &entries);

// --- 4. Writing the image (image.cpp) -------------------------------------------------

// The image before any entry: $EA everywhere, the bank tail with its bank's
// number at the end of every bank, then the menu bank image over bank 0.
void writeEmptyImage(uint8_t *image);
// Packs the logo's pixels into the logo area, eight to a byte, leftmost in
// bit 7 (see BuildInput::logo).
void writeLogo(uint8_t *image, const Bytes &pixels);
// Copies each placed program to its place.
void writePrograms(uint8_t *image, const std::array<LoadedProgram, cartridge::entryCount> &programs,
                   const Entries &entries);
// Converts a title into the 24 title cells at `cells`, as internal codes;
// cells past the title's end keep what they held.
void writeTitleCells(uint8_t *cells, const std::string &title);
// A placed entry's row gets its title; an entry that is not placed loses
// its letter and full stop and shows blank.
void writeTitleRows(uint8_t *image, const Entries &entries);
// Slot k holds entry k's start, its end flag set when entry k is not
// placed; slot 26 the end of entry 25, flagged.
void writeEntryTable(uint8_t *image, const Entries &entries);

// How many entries the menu offers (BuildResult::menuSize).
uint32_t menuSize(const Entries &entries);

}  // namespace builder
