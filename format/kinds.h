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
//        plugged in at power-on; RESET then warm-starts the ROM. A 16 KB
//        ROM keeps its $A000..$BFFF half in its bank, its init address
//        changed to the menu's reset hook, and its stored stream is the
//        16 KB ROM start (below): the $8000..$9FFF half, which the menu
//        loads into RAM as a program's segment, and code that sets the
//        machine up as a cold start with that cartridge does, then enters
//        the ROM's own init and start.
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
#include <vector>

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

// The checksum the OS keeps in CARTCK at power-on and compares at a warm
// start: the 8-bit sum of $BFF0..$BFFF (`last16`), each byte added with
// the carry of the one before (ADC after one CLC).
uint8_t cartridgeChecksum(const uint8_t *last16);

// --- 16 KB ROMs --------------------------------------------------------------------
//
// A 16 KB ROM fills $8000..$BFFF. The cartridge shows 8 KB at $A000..$BFFF,
// so the ROM's upper half takes a bank of the block, and its lower half is
// loaded into the RAM at $8000..$9FFF, where the OS's own cold start would
// find RAM, size memory up to $A000 and clear the copy. So the menu does
// not cold-start it: the 16 KB ROM start sets the machine up as the OS's
// cold start does with that cartridge plugged in, and enters the ROM.
//
// The stored upper half is the ROM's $A000..$BFFF with CARTAD set to the
// menu's reset hook ($0100, which stays in RAM) and CARTFG's bit 7 set: on
// RESET the OS's warm start, finding the checksum it was given (CARTCK, the
// stored bank's), calls that init, and the hook cold-starts the menu before
// anything runs the copy of the lower half that the warm start's screen has
// damaged. Where the OS cold-starts instead (the ROM jumps to COLDSV, or
// the OS takes it for another cartridge), the diagnostic bit has it enter
// the hook at once, before it clears any RAM.
//
// The stored stream, plain, is rom16kStreamLength bytes: $FF $FF; a segment
// $8000..$9FFF, the lower half (the builder may pack it, as a program's);
// a segment of rom16kStartLength bytes at rom16kStartAddress, the start
// code; and a segment that sets RUNAD to it. The start code, with the
// cartridge off as the menu starts a program:
//   - the PIA's port B as the cold start sets it: $FD, or $FF (BASIC off)
//     with OPTION held, and BASICF 0 or 1 with it;
//   - STA $D500 + bank: the ROM's bank on, and GINTLK = TRIG3 at once;
//   - with the ROM's own CARTFG bit 7 (a diagnostic cartridge), S = $FF and
//     JMP to the ROM's init at once, as the OS does before it sets anything
//     up;
//   - else the RAM that the cold start clears and the OS keeps nothing in
//     cleared: $0080..$00FF and $0480..$7FFF; RAMTOP and RAMSIZ $80,
//     TRAMSZ 1, CARTCK the stored bank's checksum, COLDST,
//     WARMST, BOOT?, DOSINI and CASINI 0, CH $FF, the display off while
//     it clears (SDMCTL and DMACTL 0); the screen
//     editor closed and opened again on IOCB 0, which puts its screen below
//     $8000; then S = $FF, a return address pushed (CARTCS - 1 where CARTFG
//     bit 2 says the ROM starts, else the reset hook's - 1, so that a ROM
//     that does not start brings the menu back), interrupts enabled, and a
//     jump to the ROM's own init (its original CARTAD). The init's RTS so
//     enters CARTCS with S = $FF, as the OS's JMP (CARTCS) does.
// DOSVEC stays the menu's reset hook: a ROM's way to DOS brings the menu
// back. The start code stays in the stack page below the stack, above the
// reset hook.
constexpr uint16_t lowerHalfStart = 0x8000, lowerHalfEnd = 0x9FFF;
constexpr uint16_t rom16kStartAddress = 0x0106;  // right above the reset hook
constexpr uint32_t rom16kStartLength = 169;
constexpr uint32_t rom16kStreamLength = 2 + 4 + 0x2000 + 4 + rom16kStartLength + 6;
// The stored upper half: `rom`'s $A000..$BFFF with CARTAD the reset hook
// and CARTFG bit 7 set.
void writeStoredUpperHalf(uint8_t *bank, const uint8_t *rom16k);
// The plain stored stream of the 16 KB ROM `rom16k` in `bank`
// (rom16kStreamLength bytes).
void writeRom16kStream(uint8_t *stream, const uint8_t *rom16k, uint32_t bank);
// The part of the stream that the builder may pack: the header and the
// lower half's segment. The start code and the run segment after it stay
// plain, so that the bank can be written again in place.
constexpr uint32_t rom16kPackedPart = 2 + 4 + 0x2000;
// Writes `bank` into the start code of a 16 KB ROM's stored stream of
// `length` bytes (plain or packed).
void writeRom16kBank(uint8_t *stream, size_t length, uint32_t bank);
// Where a plain stream of `length` bytes is the builder's stream of a 16 KB
// ROM in its bank: the ROM's own bytes (its own init and flags put back
// into the upper half from the stream), given the stored bank that the
// stream names (`image` holds the banks, `banks` of them).
struct Rom16kStream {
  uint32_t bank = 0;
  uint16_t init = 0;         // the ROM's own CARTAD
  std::vector<uint8_t> rom;  // the original 16,384 bytes
};
std::optional<Rom16kStream> readRom16kStream(const uint8_t *stream, size_t length, const uint8_t *image,
                                             uint32_t banks);
// The same of an entry's stored stream, its packed segments decoded first
// (`packed`: some were).
std::optional<Rom16kStream> readRom16kEntry(const uint8_t *stored, size_t length, const uint8_t *image,
                                            uint32_t banks, bool *packed = nullptr);

}  // namespace cartridge
