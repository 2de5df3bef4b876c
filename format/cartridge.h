// The Tarvolin cartridge, described once. The builder writes it, the menu
// program in bank 0 reads it on the Atari, the checker and the tests read it
// back; all of them take its numbers and codes from here.
//
// Image: 1,048,576 bytes, 128 banks of 8,192 bytes, bank n at image offset
// n * 8,192. The Atari sees one bank at a time in the window $A000..$BFFF:
// a write to $D500 + n selects bank n, a write to $D5FF switches the
// cartridge off, so that RAM shows in the window.
//
//   bank 0        the menu bank: the menu bank image, with the entry tables,
//                 the logo area and the title rows filled in by the build
//   banks 1-127   the programs, back to back from the data start (bank 1
//                 $A000, image offset 8,192) up to the data limit: the
//                 start of bank 127's tail ($BFED, offset 1,048,557) less
//                 the menu extension (1,453 bytes of the menu's code, which
//                 it runs from RAM) right below that tail, and less the
//                 titles of the entries past the first page right below
//                 the extension. A program runs straight
//                 across bank boundaries and over the bank tails it meets,
//                 in banks 1 to 126; bank 127 keeps its tail, so a type 42
//                 cartridge, which powers up in bank 127, always starts.
//                 Every other byte is $EA, with the bank tail in the last
//                 19 bytes of each bank no program reaches.
//
// Entries and pages: up to 255 entries, entry k the k-th program placed
// (lines that yield no program take no entry). The menu shows them in
// pages of 26, letters A to Z on each; entry k is letter k mod 26 of page
// k / 26. Entries 0..25, the first page, have their slots and title rows
// in bank 0 as cartridges of 26 entries always had; the titles of entries
// 26 and up, 35 cells each, stand right below the menu extension, the last
// one ending at bank 127 $BA40; the 192 titles nearest it are in bank 127,
// any further ones (of entries 218 and up) in bank 126, and no title
// straddles the two. Where every entry starts is in bank 0's position
// tables, which the loader reads.
//
// Layout mark (bank 0, $A06C): $00 in every image made before pages
// existed, whose builder left these bytes as the menu bank image holds
// them: then 26 entries at most, programs in banks 1 to 63 (data limit
// bank 64 $A000, 516,096 bytes), and the menu offers the entries before
// the first empty one. $01 in the paged layout: the narrow screen's titles
// of 24 cells, bank 0's title rows of 32 bytes at $A280 (letter in byte 3,
// full stop in byte 4, the cells from byte 6 on, the rows shown straight
// from there), the further titles right below bank 127's tail with no
// extension (paged* below). $02 in the wide layout described here.
// Menu bank map (bank 0; CPU address = $A000 + offset):
//   $A000  entry table: 27 slots of 4 bytes. Slot k is where entry k
//          starts, slot k + 1 where it ends (one past its last byte); slot
//          26 only ends entry 25 (or starts entry 26). A slot that no
//          program starts at (k >= the entry count) has the end flag.
//   $A06C  layout mark ($02), $A06D entry count (0..255), $A06E..$A06F
//          the address of entry 26's title cells (with more than 26
//          entries; else 0): a CPU address in bank 127, or below $A000
//          one in bank 126 less $2000
//   $A080  logo area: 16 lines of 32 bytes, 256 x 16 pixels, one bit each,
//          bit 7 leftmost, a set bit foreground
//   $A280  the first page's titles: 26 of 35 internal codes, entry k's at
//          $A280 + 35 k, blank past the last entry
//   $A700  and $BE00: the packed stream's number tables, a page each
//   $A800  font: 128 glyphs of 8 bytes
//   $AC00  position tables: the low address byte, at $AD00 the high
//          address byte ($A0..$BF) and at $AE00 the bank of position i,
//          where entry i starts; position n (n the entry count) is where
//          the last entry ends, and so are the positions after it. 768
//          bytes, written in every paged build. The pages take these
//          tables and about 0.8 KB of the menu's code at $B000 (menu/
//          pages.s); while the menu runs, its screen, its pages and its
//          extension are in RAM at $1000..$29FF (menu/pages.inc), cleared
//          before the hand-over.
//   $AF00  kind table: the kind of each entry, a byte each (kinds.h)
//   $B000  menu program (the cartridge's start address)
//   $BFED  bank tail, the last 19 bytes of every bank that carries it:
//            +0  6 bytes  source of the reset hook (the start-up copies it
//                         to $0100)
//            +6  1 byte   bank-number byte: n in bank n, the menu bank
//                         image's own byte in bank 0; never read
//            +7  $BFF4    cartridge initialisation entry: selects bank 0
//                         and returns (its RTS at $BFF9), whichever bank
//                         the window showed
//            +13 CARTCS ($B000), +15 CART ($00), +16 CARTFG ($04: start at
//                         CARTCS, no disk boot), +17 CARTAD ($BFF4)
//
// The menu's screen (made in RAM): the normal playfield, 40 bytes a line.
// The logo's 32 bytes a line stand in the middle (4 blank bytes each side),
// with the colour bars across the whole line; a title row holds its letter
// in column 2, the full stop in column 3 and the title's 35 cells in
// columns 5 to 39, the columns the OS's screen editor uses.
//
// Cartridge position (one slot), 4 bytes:
//   byte 0  bit 7: end flag, set where no program starts; bits 0..6 are
//           the offset's bits 20 and up, always 0 inside the image
//   byte 1  bank number, 0..127
//   byte 2  high byte of the CPU address, $A0..$BF
//   byte 3  low byte of the CPU address
// A position on a bank boundary is $A000 of the next bank, never $C000 of
// the one before: a program ending at the data limit ends at bank 64 $A000
// ($80 $40 $A0 $00). Slot 0 always holds the data start. The menu offers the
// entries before the first slot, from slot 1 on, whose end flag is set.
//
// Titles: a title cell holds an internal code (the index of a glyph in the
// font; bit 7 would be inverse video, which no title uses). A UTF-8 title
// becomes ATASCII by the table in titles.cpp (ASCII with { } ~ swapped for
// the triangles and the clear-screen arrow; the Polish and German letters,
// £ and four arrows at ATASCII $00..$1F), then internal codes by the
// Atari's rule.
//
// CAR container: a 16-byte header, then the image; numbers big-endian.
//   0  "CART"   4  type: 42 (power-on bank 127; the builder writes it) or
//   75 (the same cartridge, power-on bank 0)   8  checksum: the 32-bit sum
//   of the image bytes   12  four bytes 0
//
// Binary-load files (the programs) and the stored programs the menu's loader
// reads are programs.h's, packed segments among them (a header with the last
// address first, then a stream that pack.h describes); the Atari's own
// addresses are atari.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kinds.h"
#include "programs.h"

namespace cartridge {

// --- Image and banks --------------------------------------------------------

constexpr uint32_t imageLength = 0x100000;
constexpr uint32_t bankSize = 0x2000;
constexpr uint32_t bankCount = imageLength / bankSize;  // 128
constexpr uint16_t windowStart = 0xA000;                 // the cartridge window
constexpr uint16_t windowEnd = 0xBFFF;
constexpr uint8_t fillByte = 0xEA;                       // bytes no one writes

constexpr uint32_t dataStart = 0x2000;   // bank 1, $A000
constexpr uint32_t firstDataBank = dataStart / bankSize;
constexpr uint32_t lastDataBank = bankCount - 1;  // 127, which keeps its tail
// The images made before pages: data in banks 1 to 63 only.
constexpr uint32_t fixedDataLimit = 0x80000;  // bank 64, $A000
constexpr uint32_t fixedDataCapacity = fixedDataLimit - dataStart;  // 516,096 bytes

// Cartridge control: a write to bankSelect + n selects bank n.
constexpr uint16_t bankSelect = 0xD500;
constexpr uint16_t cartridgeOff = 0xD5FF;

constexpr uint32_t bankOf(uint32_t offset) { return (offset / bankSize) & 0x7F; }
constexpr uint16_t cpuAddress(uint32_t offset) { return uint16_t(windowStart + offset % bankSize); }
constexpr uint32_t imageOffset(uint32_t bank, uint16_t address) {
  return bank * bankSize + uint32_t(address - windowStart);
}

// --- Entry table and positions ----------------------------------------------

constexpr uint32_t entryCount = 26;
constexpr uint32_t slotCount = entryCount + 1;
constexpr uint32_t slotSize = 4;
constexpr uint8_t endFlag = 0x80;  // in byte 0 of a slot

// A slot read back: the image offset it names and its end flag.
struct Slot {
  uint32_t offset = 0;
  bool flagged = false;  // no program starts here
};

// Writes `offset` (dataStart..dataLimit) into a slot's 4 bytes.
void encodeSlot(uint8_t *slot, uint32_t offset, bool flagged);
// Reads a slot; nothing when its bytes name no place in the image: byte 0
// has bits besides the end flag, the bank byte is 128 or more, or the
// address lies outside the window.
std::optional<Slot> decodeSlot(const uint8_t *slot);

// --- Entries, pages and the position tables (paged layout) --------------------

constexpr uint32_t layoutMark = 0x006C;      // bank 0 offset: which layout
constexpr uint8_t layoutFixed = 0x00;        // made before pages: 26 entries, banks 1-63
constexpr uint8_t layoutPaged = 0x01;        // the narrow screen's pages
constexpr uint8_t layoutWide = 0x02;         // the wide screen's pages: this builder's
constexpr uint32_t entryTotal = 0x006D;      // the entry count, 0..255
constexpr uint32_t furtherTitles = 0x006E;   // 2 bytes, low first: CPU address in the title bank
constexpr uint32_t maxEntries = 255;
constexpr uint32_t pageEntries = 26;         // entries on a full page, letters A..Z
constexpr uint32_t maxPages = (maxEntries + pageEntries - 1) / pageEntries;  // 10
constexpr uint32_t titleBank = bankCount - 1;  // holds the titles past the first page
constexpr uint32_t positionLow = 0x0C00;     // $AC00, 256 bytes each
constexpr uint32_t positionHigh = 0x0D00;    // $AD00
constexpr uint32_t positionBank = 0x0E00;    // $AE00
constexpr uint32_t positionTablesEnd = 0x0F00;

constexpr uint32_t pageCount(uint32_t entries) {
  return entries == 0 ? 1 : (entries + pageEntries - 1) / pageEntries;
}
// Bytes the titles past the first page take at the top of the data.
constexpr uint32_t furtherTitleBytes(uint32_t entries);
// No program ends beyond the data limit: the start of the title bank's tail
// less the menu extension and the titles past the first page.
constexpr uint32_t dataLimitFor(uint32_t entries);

// Where position i (entry i's start, or the last entry's end for i = the
// count) is in an image of the paged layout, and writing it.
uint32_t readPosition(const uint8_t *image, uint32_t i);
void writePosition(uint8_t *image, uint32_t i, uint32_t offset);

// Writes everything but the titles that says where the `count` entries are:
// the layout mark, the count, the position tables (positions[0..count], and
// past it the last one again, as the entry table's slots have it),
// the 27 slots of the entry table (slot k holds position min(k, count),
// with the end flag from k = count on) and the address of the further
// titles. positions[0] is the data start.
void writeEntries(uint8_t *image, const uint32_t *positions, uint32_t count);
// The 35 title cells of entry k in an image of `count` entries: in bank 0
// for the first page, below the menu extension past it.
uint32_t titleCellsAt(uint32_t count, uint32_t k);
// The further titles' address as bank 0 holds it (see the map below).
uint16_t furtherTitlesAddress(uint32_t count);

// --- Menu bank map (offsets in bank 0) --------------------------------------

constexpr uint32_t entryTable = 0x0000;  // $A000
constexpr uint32_t logoArea = 0x0080;    // $A080
constexpr uint32_t logoLines = 16;
constexpr uint32_t logoLineBytes = 32;   // 256 pixels, 8 to a byte
constexpr uint32_t logoAreaLength = logoLines * logoLineBytes;
constexpr uint32_t firstTitles = 0x0280;  // $A280
constexpr uint32_t titleCells = 35;
constexpr uint32_t menuFont = 0x0800;     // $A800
constexpr uint16_t menuStart = 0xB000;    // CARTCS

// The paged layout's bank 0 title rows (and those made before pages).
constexpr uint32_t titleRows = 0x0280;   // $A280
constexpr uint32_t titleRowLength = 32;
constexpr uint32_t rowLetter = 3;        // byte of a row: its letter
constexpr uint32_t rowStop = 4;          //   its full stop
constexpr uint32_t rowTitle = 6;         //   the first of its title cells
constexpr uint32_t pagedTitleCells = 24;

// The wide layout's screen: a title row of the menu's screen in RAM.
constexpr uint32_t screenRowLength = 40;
constexpr uint32_t screenLetter = 2;
constexpr uint32_t screenStop = 3;
constexpr uint32_t screenTitle = 5;
constexpr uint32_t logoPad = (screenRowLength - logoLineBytes) / 2;  // bytes left of the logo
static_assert(screenTitle + titleCells == screenRowLength, "the title cells end the row");

constexpr uint32_t slotAt(uint32_t k) { return entryTable + k * slotSize; }
constexpr uint32_t rowAt(uint32_t k) { return titleRows + k * titleRowLength; }
constexpr uint32_t firstTitleAt(uint32_t k) { return firstTitles + k * titleCells; }

static_assert(slotAt(slotCount) <= logoArea, "the entry table fits before the logo");
static_assert(logoArea + logoAreaLength == firstTitles, "the titles follow the logo area");
static_assert(firstTitleAt(entryCount) <= 0x0700, "the first page's titles end before the number tables");

// Internal codes of a title row.
constexpr uint8_t blankCode = 0x00;
constexpr uint8_t stopCode = 0x0E;
constexpr uint8_t letterCode(uint32_t k) { return uint8_t(0x21 + k); }  // A for entry 0

// --- Bank tail ---------------------------------------------------------------

constexpr uint32_t tailLength = 19;
constexpr uint32_t tailStart = bankSize - tailLength;  // $BFED
constexpr uint32_t resetHookLength = 6;                // tail bytes 0..5
constexpr uint32_t tailBankNumber = 6;                 // byte within the tail
constexpr uint32_t tailCartInit = 7;                   // $BFF4
constexpr uint32_t tailCartRts = 12;                   // $BFF9
constexpr uint32_t tailCartcs = 13;                    // $BFFA, 2 bytes
constexpr uint32_t tailCart = 15;                      // $BFFC
constexpr uint32_t tailCartfg = 16;                    // $BFFD
constexpr uint32_t tailCartad = 17;                    // $BFFE, 2 bytes
constexpr uint8_t cartPresent = 0x00;                  // CART
constexpr uint8_t cartFlags = 0x04;                    // CARTFG: start at CARTCS
constexpr uint16_t cartInit = uint16_t(windowStart + tailStart + tailCartInit);
constexpr uint16_t cartRts = uint16_t(windowStart + tailStart + tailCartRts);
static_assert(tailCartad + 2 == tailLength, "CARTAD is the last word of a bank");

// --- Menu image and extension -------------------------------------------------

// The menu image the build embeds: the menu bank, then the menu extension,
// which stands in the title bank right below its tail. Its length leaves
// the bank's room below it a whole number of titles.
constexpr uint32_t menuBankLength = bankSize;
constexpr uint32_t extensionLength = 1453;
constexpr uint32_t menuImageLength = menuBankLength + extensionLength;
constexpr uint32_t extensionStart = tailStart - extensionLength;  // in the title bank: $BA40
static_assert(extensionStart % titleCells == 0, "no title below the extension straddles its bank's start");

// --- Data limit ----------------------------------------------------------------

constexpr uint32_t titleBankTail = titleBank * bankSize + tailStart;  // offset 1,048,557
constexpr uint32_t extensionOffset = titleBankTail - extensionLength;  // offset 1,047,104
constexpr uint32_t furtherTitleBytes(uint32_t entries) {
  return entries > pageEntries ? (entries - pageEntries) * titleCells : 0;
}
constexpr uint32_t dataLimitFor(uint32_t entries) { return extensionOffset - furtherTitleBytes(entries); }
// With no page past the first: the whole cartridge but bank 0, bank 127's
// tail and the menu extension.
constexpr uint32_t dataLimit = dataLimitFor(0);
constexpr uint32_t dataCapacity = dataLimit - dataStart;  // 1,038,912 bytes
static_assert(furtherTitleBytes(maxEntries) == 8015, "255 entries' further titles");
static_assert(furtherTitleBytes(maxEntries) < 2 * bankSize - tailLength - extensionLength,
              "the further titles fit in the last two banks");
// The paged layout's: its further titles of 24 cells right below the tail.
constexpr uint32_t pagedFurtherTitleBytes(uint32_t entries) {
  return entries > pageEntries ? (entries - pageEntries) * pagedTitleCells : 0;
}
constexpr uint32_t pagedDataLimitFor(uint32_t entries) { return titleBankTail - pagedFurtherTitleBytes(entries); }
constexpr uint32_t pagedDataCapacity = pagedDataLimitFor(0) - dataStart;  // 1,040,365 bytes
// Where the paged layout has entry k's 24 title cells.
uint32_t pagedTitleCellsAt(uint32_t count, uint32_t k);
static_assert(positionTablesEnd <= 0x1000 && menuFont + 0x400 <= positionLow, "the position tables lie between the font and the code");

// --- Titles ------------------------------------------------------------------

// A character the menu font shows in a title, beyond ASCII: its UTF-8
// bytes and the ATASCII code it becomes.
struct TitleCharacter {
  const char *utf8;
  uint8_t atascii;
};
extern const TitleCharacter titleCharacters[];
extern const size_t titleCharacterCount;

// The Atari's rule from ATASCII to internal codes, alike in both halves.
uint8_t atasciiToInternal(uint8_t atascii);

// Converts a UTF-8 title into at most `cells` internal codes at `dest`, and
// returns how many it wrote. The title ends at a NUL or after `length`
// bytes (bytes past them read as NUL, also inside a character's sequence);
// cells it does not reach keep what they held. A lead byte $C2..$C5 takes
// the next byte with it and $E2 the next two, whatever they are; a Latin
// letter with a mark that the font lacks shows as its plain letter or
// letters (é as e, Æ as AE, a cell each), another character the font lacks
// as a blank, and any other byte, a control character or a byte of another
// sequence, as a blank of its own.
uint32_t encodeTitle(uint8_t *dest, uint32_t cells, const char *title, size_t length);

// The character that becomes internal code `code` (UTF-8): E and e for the
// codes that Ë and ë share with them, a space for the blank. Nothing for a
// code that no title character becomes ($51, $7B, and $80 and up).
const char *titleCharacter(uint8_t code);

// A title row's cells as text: each cell's character, U+FFFD for a code no
// title character becomes, trailing blanks dropped.
std::string decodeTitle(const uint8_t *cells, uint32_t count);

// --- CAR container -------------------------------------------------------------

constexpr uint32_t carHeaderLength = 16;
constexpr uint32_t carLength = carHeaderLength + imageLength;
constexpr uint32_t carType = 42;       // powers up in bank 127; the builder writes it
constexpr uint32_t carTypeBank0 = 75;  // the same cartridge, powering up in bank 0

uint32_t imageChecksum(const uint8_t *image, size_t length);
void writeCarHeader(uint8_t *header, uint32_t checksum, uint32_t type = carType);

// How many first bytes startsAsCar looks at.
constexpr size_t carSignatureLength = 7;
// Whether `size` bytes at `start` begin as every CAR file of a known type
// does: "CART" and the three high bytes of the type, which are zero. No
// text starts so; a file that does is taken for a cartridge.
bool startsAsCar(const uint8_t *start, size_t size);

enum class CarFault {
  noSignature,  // no "CART" at the start, and not a raw image either
  unknownType,  // a type other than 42 and 75
  wrongLength,  // the header is not followed by exactly one image
  badChecksum,  // the header's checksum is not the sum of the image
  unusedBytes,  // the header's bytes 12 to 15, which the format keeps zero, are not
};

// A CAR file (or a raw image of exactly imageLength bytes) as read.
struct CarFile {
  bool raw = false;               // no header: the file is the image
  uint32_t type = 0;              // from the header; carType for a raw image
  uint32_t storedChecksum = 0;    // from the header
  uint32_t imageSum = 0;          // the sum of the bytes after the header
  uint32_t unused = 0;            // the header's bytes 12 to 15, big-endian
  size_t imageBytes = 0;          // how many bytes follow the header
  const uint8_t *image = nullptr; // they, inside the caller's buffer
  std::vector<CarFault> faults;   // every fault found, in the order above
  bool sound() const { return faults.empty(); }
};
// Does not copy: `image` points into `file`.
CarFile readCar(const uint8_t *file, size_t size);
// One line that says what is wrong, with the numbers.
std::string describe(CarFault fault, const CarFile &car);

}  // namespace cartridge
