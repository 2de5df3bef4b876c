// The stages of a build, in the order buildCartridge (build.cpp) runs them:
// read the list; write the empty image and the logo; for each line, load
// and normalise its program, place it and write it; then write the titles
// and the entry tables. Each stage takes what the one before it gave; none
// keeps state. Declared here for the tests and fuzzers; callers use build.h.
#pragma once

#include <array>

#include "build.h"

// The menu bank image that every build starts from (menu/, embedded).
extern const unsigned char tarvolin_bin[];
extern const uint32_t tarvolin_bin_len;

namespace builder {

using Entries = std::vector<Entry>;

// --- 1. Reading the menu list (menu_list.cpp) -------------------------------------

enum class LineKind {
  empty,        // no bar: no entry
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
  // Every line read, listLineLimit at most; a line that is too long or
  // whose reading failed is the last.
  std::vector<ListLine> lines;
  // The list goes on past listLineLimit lines: the rest is not read.
  bool goesOn = false;
};

// Reads the lines: title|path, ended by LF, CR LF, a lone CR or the end of
// the bytes. A UTF-8 byte-order mark before the first title is dropped and
// takes none of the first line's lineLimit bytes.
ReadList readMenuList(const MenuList &list);

// --- 2. Loading and normalising each program (programs.cpp) -------------------------

// leftOut: the line names a program after 255 were found before it; it is
// not loaded.
// refused: a cartridge file that the menu cannot start (`refusal` says
// why); noBank: a cartridge ROM for which no bank is free.
enum class LoadOutcome { none, ready, cannotLoad, isOutput, notAProgram, tooLong, leftOut, refused, noBank };

struct LoadedProgram {
  LoadOutcome outcome = LoadOutcome::none;
  cartridge::EntryKind kind = cartridge::EntryKind::program;  // ready: what the file is (format/kinds.h)
  Bytes program;            // ready: normalised, as it is stored in the data run
  uint64_t fileLength = 0;  // tooLong: the file's length
  Bytes rom;                // ready cartridge ROM: its bytes, for its bank
  uint32_t romBank = 0;     //   the bank it takes (assignRomBanks)
  MessageKind refusal = MessageKind::romCarType;  // refused: the message
  uint32_t carType = 0;     // refused: the CAR file's type
  bool packed = false;      // ready: `program` is stored packed (packing.cpp)
  // A ready cartridge ROM whose stored stream found no room (closeRomBlock):
  // it keeps no bank and takes no entry.
  bool noRoom = false;
  uint32_t plainLength = 0; // packed: its length plain
};
using Programs = std::vector<LoadedProgram>;  // one per line

// Brings a binary-load file into the form the menu's loader reads: $FF $FF
// once at the start, then segment headers and data back to back. Inner
// $FF $FF headers are removed, the file is cut before a header whose end
// lies below its start or that has fewer than four bytes, and a run segment
// (RUNAD = the first segment's start) is appended when no segment sets
// RUNAD or INITAD. Nothing for a file that is no program: no $FF $FF
// header, or no segment accepted.
Bytes normaliseProgram(const uint8_t *file, size_t length);
// The same in the file's own storage, without a copy.
Bytes normaliseProgram(Bytes file);

// Asks the loader for the line's file, if the line names one, decides its
// kind and normalises it as that kind (kind_handlers.h).
LoadedProgram loadProgram(const ListLine &line, const ProgramLoader &loader);
// The programs of the lines before `lines`: each line's, up to the 255th
// program found; a line that names a program after that is left out.
Programs loadPrograms(const ReadList &list, uint32_t lines, const ProgramLoader &loader);

// --- 2b. Packing (packing.cpp) ---------------------------------------------------------

// Whether every ready program finds its place below `limit`: the one rule
// of what fits.
bool listFits(const Programs &programs, uint32_t limit);

// Stores programs packed as `packing` asks: automatic packs none while the
// list fits, and otherwise, of the largest programs that hold
// automaticPackLimit bytes together, those saving the most first until it
// fits; all
// packs every program that packing makes shorter; none packs nothing.
// `progress`, if set, is told of each program packed. The programs are
// packed through `runJobs`, one job each, or one after another when it is
// unset; a program found in `cache` (if any) is not packed again.
// `underWindow` says whether a segment under the window may be packed
// (cartridge::Profile::packsUnderWindow); a cache is used only where it may,
// as it keeps the programs packed so.
void packPrograms(Programs &programs, uint32_t limit, Packing packing, const PackProgress &progress,
                  const JobRunner &runJobs, PackCache *cache = nullptr, bool underWindow = true);

// --- 3. Placing (placement.cpp) -----------------------------------------------------

// The entries the list names: every line that names a program (up to 255
// of them), placed or not.
uint32_t namedEntries(const ReadList &list);
// The data limit of a build of this list: the titles of the entries past
// the first page take room right below the last bank's tail, room kept
// for each entry the list names, and below them the `romBanks` banks of
// the cartridge ROMs.
uint32_t dataLimitOf(const ReadList &list, uint32_t romBanks = 0,
                     const cartridge::Cartridge &cart = cartridge::writtenCartridge);

// Gives the ready cartridge ROMs their banks, in line order from the top
// of the cartridge down (cartridge::TopPart::romBanks) as far as banks are
// free: a ROM never takes bank 1, where the data start, nor a bank that
// keeps its tail; a ROM that finds none free is noBank. Writes each ROM's
// bank into its ROM start and returns how many banks the ROMs take.
uint32_t assignRomBanks(Programs &programs, uint32_t namedEntries,
                        const cartridge::Cartridge &cart = cartridge::writtenCartridge);

// Places the programs back to back from the data start, line by line: a
// ready program that ends at or before `limit` becomes the next entry, at
// the running position; every other line takes no room there, nor a ROM
// that gave its bank up (closeRomBlock). Fills each
// line's outcome, index, start, end and need; returns how many entries
// there are.
uint32_t placePrograms(const Programs &programs, uint32_t limit, Entries &entries);

// After a placement: the last cartridge ROM of the list whose stored
// stream found no room gives its bank up (noRoom: placePrograms then says
// what it needs with its bank), and the other ROMs move up into one block
// again, from the top of the cartridge down in line order as
// assignRomBanks gives them, each stream written again in place for its
// bank. Returns the banks the block now takes, from which the data limit
// follows, or nothing where every ROM with a bank was placed (the block
// stays as it is). The caller places the programs again below the new
// block, until every ROM with a bank has its entry: each round gives a
// bank up, the lines first in the list keeping theirs.
std::optional<uint32_t> closeRomBlock(Programs &programs, const Entries &entries, uint32_t namedEntries,
                                      const cartridge::Cartridge &cart);

// --- 4. Writing the image (image.cpp) -------------------------------------------------

// The image before any entry: $EA everywhere, the bank tail with its bank's
// number at the end of every bank, then the menu bank image over bank 0 and
// the menu extension at the top: those of the menu assembled for the
// cartridge's type.
void writeEmptyImage(uint8_t *image, const cartridge::Cartridge &cart = cartridge::writtenCartridge);
// Packs the logo's pixels into the logo area, eight to a byte, leftmost in
// bit 7 (see BuildInput::logo).
void writeLogo(uint8_t *image, const Bytes &pixels);
// Copies each placed program to its place.
void writePrograms(uint8_t *image, const Programs &programs, const Entries &entries);
// Converts a title into the 24 title cells at `cells`, as internal codes;
// cells past the title's end keep what they held.
void writeTitleCells(uint8_t *cells, const std::string &title);
// Each placed entry's title: in its title row on the first page, in bank
// the last bank (and the one before) past it.
void writeTitles(uint8_t *image, const Entries &entries, uint32_t count,
                 const cartridge::Cartridge &cart = cartridge::writtenCartridge);
// The entry tables (cartridge::Cartridge::writeEntries) and the kind table
// (cartridge::writeKinds) of the `count` placed entries.
void writeEntryTables(uint8_t *image, const Entries &entries, uint32_t count,
                      const cartridge::Cartridge &cart = cartridge::writtenCartridge);

}  // namespace builder
