// Kinds of entry: what each entry of a cartridge is, said by the cartridge
// itself.
//
// Kind table (bank 0, $AF00..$AFFE): the byte at $AF00 + i is the kind of
// entry i of the paged layout, one byte for each of the 255 entries, so
// that there is room for up to 256 kinds. An image made before kinds holds
// $00 there, the menu bank image's own bytes, and $00 is a binary-load
// program: so every entry of such an image reads as a program, and so does
// every entry of an image made before pages, which has no table. A list of
// programs alone builds the same bytes as before kinds existed.
//
// Whatever its kind, an entry's stored bytes in the data run are a stream
// that the menu's loader reads (programs.h): the kind says what that stream
// is for and what else of the cartridge belongs to the entry, and so how
// the builder makes it and how the checker reads it back and starts it.
//
//   $00  program: a binary-load program, normalised (the builder's
//        normaliseProgram); started at its run address
//   $01  rom: a standard 8 KB cartridge ROM, in a whole bank of its own in
//        the block of ROM banks at the top of the cartridge (layouts.h:
//        TopPart::romBanks). Its stored stream is the ROM start (below):
//        the menu loads and runs it as it runs a program, and it selects
//        the ROM's bank and jumps to the OS's cold start, which finds the
//        ROM in the window and starts it as when that cartridge alone is
//        plugged in at power-on; RESET then warm-starts the ROM.
//
// A byte with no kind of this list is refused by the checker.
//
// Cartridge ROM files: a file is a cartridge ROM when it is
//   - a CAR file of type 1 (standard 8 KB) with an image of 8,192 bytes, or
//     of type 2 (standard 16 KB) with one of 16,384 bytes, whose trailer is
//     valid; a CAR file of any other type, or of these types with another
//     image length or a trailer that is not valid, is refused with a
//     message;
//   - or a file of exactly 8,192 or 16,384 bytes whose trailer is valid
//     (such a file is a ROM even where it is also a binary-load file).
// The trailer is the last six bytes, $BFFA..$BFFF as the OS reads them:
// CARTCS (2 bytes), CART, CARTFG, CARTAD (2 bytes). It is valid when CART
// is 0, CARTAD lies inside the ROM's window ($A000..$BFFF for 8 KB,
// $8000..$BFFF for 16 KB), and so does CARTCS where CARTFG bit 2 says the
// cartridge starts there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace cartridge {

enum class EntryKind : uint8_t {
  program = 0x00,
  rom = 0x01,
};

constexpr uint32_t kindTable = 0x0F00;  // bank 0 offset: $AF00 + i, the kind of entry i

// The name of a kind as the reports give it (the JSON report's entryKind):
// "program".
const char *kindName(EntryKind kind);
// The kind a kind-table byte names; nothing for a byte that names none.
std::optional<EntryKind> kindOf(uint8_t byte);

// The kind-table byte of entry i in an image of the paged layout.
inline uint8_t kindByte(const uint8_t *image, uint32_t i) { return image[kindTable + i]; }
// Writes the kinds of the `count` entries, and $00 after them.
void writeKinds(uint8_t *image, const EntryKind *kinds, uint32_t count);

// --- Cartridge ROMs ----------------------------------------------------------------

constexpr uint32_t romBytes8k = 0x2000, romBytes16k = 0x4000;
constexpr uint32_t carTypeRom8k = 1, carTypeRom16k = 2;  // CAR types of the standard cartridges
constexpr uint32_t trailerLength = 6;

// A ROM's trailer, as the OS reads it from $BFFA.
struct RomTrailer {
  uint16_t start = 0;  // CARTCS
  uint8_t cart = 0;    // CART: 0 says a cartridge is present
  uint8_t flags = 0;   // CARTFG
  uint16_t init = 0;   // CARTAD
  bool starts() const { return flags & 0x04; }
  bool diagnostic() const { return flags & 0x80; }
  bool boots() const { return flags & 0x01; }
};
// The last trailerLength bytes of a ROM of `length` bytes.
RomTrailer readTrailer(const uint8_t *rom, uint32_t length);
// The first address of the window a ROM of `length` bytes fills.
constexpr uint16_t romWindowStart(uint32_t length) { return uint16_t(0xC000 - length); }
// Whether the trailer is valid for a ROM of `length` bytes (above).
bool trailerValid(const RomTrailer &trailer, uint32_t length);

struct RomFile {
  enum class Verdict {
    notRom,        // neither a CAR file nor a raw ROM: a binary-load file, or nothing
    rom,           // `rom`, `length` bytes
    otherCarType,  // a CAR file of `carType`, which is no standard 8 KB or 16 KB cartridge
    damaged,       // a CAR file of type 1 or 2 whose image has `length` bytes, or whose trailer is not valid
  };
  Verdict verdict = Verdict::notRom;
  uint32_t carType = 0;            // a CAR file's type; 0 for a raw ROM
  const uint8_t *rom = nullptr;    // inside the file
  uint32_t length = 0;
};
// Decides whether a file is a cartridge ROM, by the rules above.
RomFile readRomFile(const uint8_t *file, size_t length);

// The ROM start: the stored stream of an 8 KB ROM entry, a binary-load
// stream of romStartLength bytes: $FF $FF, a segment of six bytes at
// romStartAddress, STA $D500 + bank (which selects the ROM's bank and
// switches the cartridge on) and JMP COLDSV, and a segment that sets RUNAD
// to romStartAddress. The OS's cold start clears the six bytes with the
// rest of the RAM.
constexpr uint16_t romStartAddress = 0x0600;
constexpr uint32_t romStartLength = 18;
void writeRomStart(uint8_t *stream, uint32_t bank);
// The bank that a stored stream of `length` bytes starts, where it is a ROM
// start; nothing where it is not one.
std::optional<uint32_t> romStartBank(const uint8_t *stream, uint32_t length);

}  // namespace cartridge
