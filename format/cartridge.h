// The Tarvolin cartridge, described once. The builder writes it, the menu
// program in bank 0 reads it on the Atari, the checker and the tests read it
// back; all of them take its numbers and codes from here. What depends on the
// cartridge's hardware is its profile, a row of profiles.h picked by the CAR
// type; how the entries lie is its layout, a row of layouts.h picked by the
// layout mark; a Cartridge (below) is the two together. The builder writes
// writtenCartridge: type 42 in the wide layout, described here.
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
//                 start of the last bank's tail ($BFED, offset 1,048,557)
//                 less the top of the cartridge (layouts.h): the menu
//                 extension (2,188 bytes of the menu's code, which it runs
//                 from RAM) right below that tail, and the titles of the
//                 entries past the first page right below the extension.
//                 A program runs straight across bank boundaries
//                 and over the bank tails it meets, in banks 1 to 126; bank
//                 127 keeps its tail, so a type 42 cartridge, which powers
//                 up in bank 127, always starts (the profile's tailBanks).
//                 Every other byte is $EA, with the bank tail in the last
//                 19 bytes of each bank no program reaches.
//
// Entries and pages: up to 255 entries, entry k the k-th program placed
// (lines that yield no program take no entry). The menu shows them in
// pages of 26, letters A to Z on each; entry k is letter k mod 26 of page
// k / 26. Entries 0..25, the first page, have their slots and titles in
// bank 0; the titles of entries 26 and up, 35 cells each, stand right below
// the menu extension, the last one ending at bank 127 $B904: the 183 nearest
// it in bank 127, any further ones (of entries 209 and up) in bank 126, and
// none straddles the two. Where every entry starts is in bank 0's position
// tables, which the loader reads.
//
// Layout mark (bank 0, $A06C): the layout's version. $00 in every image
// made before pages existed, whose builder left these bytes as the menu
// bank image holds them: then 26 entries at most, programs in banks 1 to 63
// (data limit bank 64 $A000, 516,096 bytes), and the menu offers the
// entries before the first empty one. $01 in the paged layout of the
// narrower screen: 24-cell titles in bank 0's rows of 32 bytes at $A280
// (letter in byte 3, full stop in byte 4, the cells from byte 6 on), shown
// straight from there, and the further titles right below the last bank's
// tail. $02 in the first wide layout, whose menu extension was 1,558 bytes
// (so its further titles stand 630 bytes higher), and $03 in the wide
// layout described here.
// Menu bank map (bank 0; CPU address = $A000 + offset):
//   $A000  entry table: 27 slots of 4 bytes. Slot k is where entry k
//          starts, slot k + 1 where it ends (one past its last byte); slot
//          26 only ends entry 25 (or starts entry 26). A slot that no
//          program starts at (k >= the entry count) has the end flag.
//   $A06C  layout mark ($03), $A06D entry count (0..255), $A06E..$A06F
//          the address of entry 26's title cells (with more than 26
//          entries; else 0): a CPU address in bank 127, or below $A000 one
//          in bank 126 less $2000
//   $A070  the identification, which the menu bank image carries: the
//          signature "TARVOLIN" in ASCII, then at $A078 the version of the
//          layout its menu program reads ($03). Images made before it hold
//          0 there; the checker knows a Tarvolin cartridge by it.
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
//          extension are in RAM at $1000..$2CFF (menu/pages.inc), cleared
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
//   0  "CART"   4  type: a row of profiles.h (42, power-on bank 127, by
//   default; 41, 75, 106 to 111)   8  checksum: the 32-bit sum of the image
//   bytes   12  four bytes 0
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
#include "layouts.h"
#include "profiles.h"
#include "programs.h"

namespace cartridge {

// --- Image and banks --------------------------------------------------------

constexpr uint16_t windowStart = 0xA000;  // the cartridge window
constexpr uint16_t windowEnd = 0xBFFF;
constexpr uint8_t fillByte = 0xEA;  // bytes no one writes

constexpr uint32_t dataStart = 0x2000;  // bank 1, $A000
constexpr uint32_t firstDataBank = dataStart / bankSize;

constexpr uint32_t bankOf(uint32_t offset) { return (offset / bankSize) & 0x7F; }
constexpr uint16_t cpuAddress(uint32_t offset) { return uint16_t(windowStart + offset % bankSize); }
constexpr uint32_t imageOffset(uint32_t bank, uint16_t address) {
  return bank * bankSize + uint32_t(address - windowStart);
}

// --- Entry table and positions ----------------------------------------------

constexpr uint32_t slotSize = 4;
constexpr uint8_t endFlag = 0x80;  // in byte 0 of a slot

// A slot read back: the image offset it names and its end flag.
struct Slot {
  uint32_t offset = 0;
  bool flagged = false;  // no program starts here
};

// Writes `offset` (dataStart..dataLimit) into a slot's 4 bytes.
void encodeSlot(uint8_t *slot, uint32_t offset, bool flagged);
// Reads a slot of a cartridge of `banks` banks; nothing when its bytes name
// no place in the image: byte 0 has bits besides the end flag, the bank
// byte is `banks` or more, or the address lies outside the window.
std::optional<Slot> decodeSlot(const uint8_t *slot, uint32_t banks);

// --- Layout mark and identification (bank 0 offsets) --------------------------

constexpr uint32_t layoutMarkOffset = 0x006C;  // the layout's version (layouts.h)
// The menu bank's identification, which its menu program carries: the
// signature, then the version of the layout that menu reads.
constexpr uint32_t menuSignatureOffset = 0x0070;
constexpr uint32_t menuSignatureLength = 8;
constexpr char menuSignature[menuSignatureLength + 1] = "TARVOLIN";
constexpr uint32_t layoutVersionOffset = menuSignatureOffset + menuSignatureLength;  // $A078

// --- Menu bank map (offsets in bank 0) --------------------------------------

constexpr uint32_t entryTable = 0x0000;  // $A000
constexpr uint32_t logoArea = 0x0080;    // $A080
constexpr uint32_t logoLines = 16;
constexpr uint32_t logoLineBytes = 32;   // 256 pixels, 8 to a byte
constexpr uint32_t logoAreaLength = logoLines * logoLineBytes;
constexpr uint32_t menuFont = 0x0800;     // $A800
constexpr uint16_t menuStart = 0xB000;    // CARTCS

constexpr uint32_t slotAt(uint32_t k) { return entryTable + k * slotSize; }

// Internal codes of a title row.
constexpr uint8_t blankCode = 0x00;
constexpr uint8_t stopCode = 0x0E;
constexpr uint8_t letterCode(uint32_t k) { return uint8_t(0x21 + k); }  // A for entry 0

// --- Bank tail ---------------------------------------------------------------

constexpr uint32_t tailLength = 19;
constexpr uint32_t tailStart = bankSize - tailLength;  // $BFED
constexpr uint32_t resetHookLength = 6;                // tail bytes 0..5
constexpr uint16_t resetHook = 0x0100;                 // where the start-up copies it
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

// --- The cartridge as described ---------------------------------------------------

// A cartridge: its profile (from the CAR header's type) and its layout (from
// bank 0's layout mark). Whatever depends on both, the top of the cartridge
// and where each entry's title and position stand, is asked of it.
struct Cartridge {
  const Profile *profile;
  const Layout *layout;

  constexpr uint32_t imageLength() const { return profile->imageLength(); }
  // The last bank's tail, below which the top of the cartridge stands.
  constexpr uint32_t lastTail() const { return profile->lastBank() * bankSize + tailStart; }
  // Where a part of the top of the cartridge starts (it runs up to the part
  // above it, or to the last bank's tail).
  constexpr uint32_t topStart(TopPart part, const Contents &contents) const {
    uint32_t at = lastTail();
    for (TopPart p : layout->top) {
      // Whole banks start at the boundary below the part above.
      if (p == TopPart::romBanks && contents.romBanks) at -= at % bankSize;
      at -= layout->topLength(p, contents);
      if (p == part) break;
    }
    return at;
  }
  // No program ends beyond the data limit: the lowest part of the top, or the
  // layout's fixed limit.
  constexpr uint32_t dataLimit(const Contents &contents) const {
    return layout->fixedDataLimit ? layout->fixedDataLimit : topStart(TopPart::none, contents);
  }
  // The data bytes of a cartridge with nothing at its top.
  constexpr uint32_t dataCapacity() const { return dataLimit({}) - dataStart; }
  // The bytes the top takes for `contents`, the part of a bank that whole
  // banks leave below the part above them included.
  constexpr uint32_t topLength(const Contents &contents) const {
    return layout->fixedDataLimit ? 0 : lastTail() - topStart(TopPart::none, contents);
  }
  // The bank of the first ROM entry's ROM (the next ones stand below it).
  constexpr uint32_t firstRomBank(const Contents &contents) const {
    return topStart(TopPart::romBanks, {contents.entries, 1}) / bankSize;
  }

  // Where position i (entry i's start, or the last entry's end for i = the
  // count) is, in a layout with position tables, and writing it.
  uint32_t readPosition(const uint8_t *image, uint32_t i) const;
  void writePosition(uint8_t *image, uint32_t i, uint32_t offset) const;
  // Writes everything but the titles that says where the `count` entries
  // are: the layout mark, the count, the position tables (positions[0..count],
  // and past it the last one again, as the entry table's slots have it), the
  // slots of the entry table (slot k holds position min(k, count), with the
  // end flag from k = count on), the letter and full stop of the first
  // page's rows (blank for rows with no entry) and the address of the
  // further titles. positions[0] is the data start.
  void writeEntries(uint8_t *image, const uint32_t *positions, uint32_t count) const;
  // The title cells of entry k in an image of `count` entries: in bank 0's
  // title row k for the first page, at the top of the cartridge past it.
  uint32_t titleCellsAt(uint32_t count, uint32_t k) const;
  // The further titles' address as bank 0 holds it: a CPU address in the
  // last bank, or below the window one in the bank before, $2000 lower.
  uint16_t furtherTitlesAddress(uint32_t count) const;
};

// The menu image the build embeds: the menu bank, then the menu extension
// (writtenLayout.extensionLength bytes), which the build puts at the top of
// the cartridge.
constexpr uint32_t menuBankLength = bankSize;

// What the builder writes.
inline constexpr Cartridge writtenCartridge{&writtenProfile, &writtenLayout};

static_assert(slotAt(writtenLayout.slotCount()) <= layoutMarkOffset,
              "the entry table ends before the layout mark");
static_assert(logoArea + logoAreaLength == writtenLayout.rowsOffset, "the titles follow the logo area");
static_assert(writtenLayout.rowAt(writtenLayout.pageRows) <= 0x0700,
              "the first page's titles end before the packed stream's number table");
static_assert(writtenLayout.topLength(TopPart::furtherTitles, {writtenLayout.maxEntries}) == 8015,
              "255 entries' further titles");
static_assert(writtenCartridge.topLength({writtenLayout.maxEntries}) < 2 * bankSize - tailLength,
              "the top of the cartridge fits in the last two banks");
static_assert((tailStart - writtenLayout.extensionLength) % writtenLayout.furtherTitleStride == 0,
              "no further title straddles the last bank's start");
static_assert(writtenLayout.screenTitle + writtenLayout.titleCells == writtenLayout.screenRowLength,
              "the title cells end the screen's row");
static_assert(writtenLayout.positionBankOffset + 0x100 <= 0x1000 &&
                  menuFont + 0x400 <= writtenLayout.positionLowOffset,
              "the position tables lie between the font and the code");
static_assert(writtenCartridge.dataCapacity() == 1038177, "the data banks as the README gives them");
static_assert(Cartridge{&writtenProfile, &pagesLayout}.dataCapacity() == 1040365,
              "the narrower pages' data banks, as the README gives them");
static_assert(writtenProfile.keepsTail(writtenProfile.lastBank()) && writtenProfile.keepsTail(0),
              "the top of the cartridge ends at the last bank's tail, which the written type keeps, "
              "as it keeps the menu bank's");

// --- Titles ------------------------------------------------------------------

// A character the menu font shows in a title, beyond ASCII: its UTF-8
// bytes and the ATASCII code it becomes.
struct TitleCharacter {
  const char *utf8;
  uint8_t atascii;
  const char *plain = nullptr;  // a letter's plain letter or letters: Ą A, ß ss
};
extern const TitleCharacter titleCharacters[];
extern const size_t titleCharacterCount;

// The plain letter or letters of a Latin letter with a mark given as its
// UTF-8 bytes, whether the font shows it (Ł as L, ß as ss) or not (é as e);
// nothing for any other character.
const char *plainLetterOf(const uint8_t *sequence, size_t length);

// The Atari's rule from ATASCII to internal codes, alike in both halves.
uint8_t atasciiToInternal(uint8_t atascii);
// And back from an internal code to ATASCII.
uint8_t internalToAtascii(uint8_t code);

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
// The CAR file the builder writes.
constexpr uint32_t writtenCarLength = carHeaderLength + writtenProfile.imageLength();

uint32_t imageChecksum(const uint8_t *image, size_t length);
void writeCarHeader(uint8_t *header, uint32_t checksum, uint32_t type = writtenProfile.carType);

// How many first bytes startsAsCar looks at.
constexpr size_t carSignatureLength = 7;
// Whether `size` bytes at `start` begin as every CAR file of a type in the
// profile table does: "CART" and the three high bytes of the type, which are
// zero. No text starts so; a file that does is taken for a cartridge.
bool startsAsCar(const uint8_t *start, size_t size);

enum class CarFault {
  noSignature,  // no "CART" at the start, and not a raw image either
  unknownType,  // a type with no profile (profiles.h)
  wrongLength,  // the header is not followed by exactly one image of its profile
  badChecksum,  // the header's checksum is not the sum of the image
  unusedBytes,  // the header's bytes 12 to 15, which the format keeps zero, are not
};

// A CAR file (or a raw image of exactly the written profile's length) as
// read.
struct CarFile {
  bool raw = false;               // no header: the file is the image
  uint32_t type = 0;              // from the header; the written type for a raw image
  const Profile *profile = nullptr;  // the type's; null for an unknown type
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
