// tarvolin: builds a menu cartridge for the Atari 8-bit XL/XE from a menu
// list of up to 26 binary-load programs. The output is a CAR file of
// cartridge type 42: a 16-byte header and a 1 MB image of 128 banks of 8 KB.
//
// The image, as the build leaves it:
//   bank 0       the menu bank: the menu bank image tarvolin_bin, with the
//                entry table ($A000, 27 slots of 4 bytes), the logo area
//                ($A080, 512 bytes) and the title rows ($A280, 26 x 32 bytes)
//                filled in by the build
//   banks 1-63   the programs, back to back from bank 1 $A000 (the data
//                start, image offset 8,192) up to bank 64 $A000 at most (the
//                data limit, image offset 524,288); the rest is $EA, with the
//                bank tail in the last 19 bytes of every bank that no program
//                reaches
//   banks 64-127 $EA and the bank tail
// The bank tail (the menu bank image's last 19 bytes) carries the cartridge
// header and the entry that selects bank 0, so the cartridge starts from
// whatever bank is selected at power-on; byte 6 of it holds the bank's number.
//
// A cartridge position (one slot of the entry table) is four bytes: end flag
// (bit 7, set where no program starts), bank number, address high, address
// low. While the entries are placed the address is the offset in the bank
// ($00..$1F high); the last step of addData turns it into the CPU address
// ($A0..$BF high).
//
// Declared here for the tests; the program itself is builder/tarvolin.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

extern const unsigned char tarvolin_bin[];
extern const uint32_t tarvolin_bin_len;

// The numbers of a build.
constexpr uint32_t imageLength = 0x100000;    // 128 banks of 8 KB
constexpr uint32_t bankSize = 0x2000;
constexpr uint8_t fillByte = 0xEA;
constexpr uint32_t tailLength = 19;
constexpr uint32_t tailBankNumber = 6;        // bank-number byte within the tail
constexpr uint32_t carHeaderLength = 16;
constexpr uint32_t carType = 42;
constexpr uint32_t carLength = carHeaderLength + imageLength;
constexpr uint32_t logoInputLength = 4096;    // 256 x 16 pixels, a byte each
constexpr uint32_t logoPixelsPerByte = 8;
constexpr uint32_t dataStart = 0x2000;        // bank 1, $A000
constexpr uint32_t dataLimit = 0x80000;       // bank 64, $A000
constexpr uint32_t programBufferSize = 0x80000;
constexpr uint32_t maxProgram = 516090;       // data banks less a run segment
constexpr uint32_t runSegmentLength = 6;
constexpr uint32_t entryCount = 26;
constexpr uint32_t slotCount = 27;
constexpr uint32_t slotSize = 4;
constexpr uint8_t endFlag = 0x80;

// The menu bank map (offsets into bank 0).
constexpr uint32_t entryTable = 0x0000;       // $A000
constexpr uint32_t logoArea = 0x0080;         // $A080
constexpr uint32_t logoAreaLength = 512;
constexpr uint32_t titleRows = 0x0280;        // $A280
constexpr uint32_t titleRowLength = 32;
constexpr uint32_t rowLetter = 3;
constexpr uint32_t rowStop = 4;
constexpr uint32_t rowTitle = 6;
constexpr uint32_t titleCells = 24;

// Menu-list fields.
constexpr uint32_t titleFieldSize = 48;       // at most 47 title bytes kept
constexpr uint32_t pathFieldSize = 1024;      // at most 1,023 path bytes

// What readLine found on a line.
constexpr uint8_t lineNoPath = 0;             // no bar: an empty entry
constexpr uint8_t lineHasPath = 1;            // title and path
constexpr uint8_t linePathTooLong = 2;        // a path of 1,024 bytes or more

// Build driver and container.
int tarvolin(const char *menuPath, const char *logoPath, const char *outPath);
void fillData(uint8_t *buffer, uint32_t length, uint8_t value);
void addMenu(uint8_t *image, uint32_t length, const uint8_t *menu,
             uint32_t menuLength, uint32_t tail);
int saveCAR(const char *path, const uint8_t *image, uint32_t length);

// Logo packer.
void addLogo(uint8_t *image, const char *logoPath, uint32_t inputLength,
             uint32_t inputPerByte);

// Menu list reader.
int addData(uint8_t *image, uint32_t limit, const char *menuPath);
uint8_t readLine(FILE *list, char *title, char *path, bool firstLine = false);

// Program file normaliser.
long loadFile(const char *path, uint8_t *program, uint32_t max);
uint32_t repairFile(uint8_t *program, uint32_t length);

// Entry placement. addPos(nullptr, ...) restarts the entry counter.
uint32_t addPos(uint8_t *image, uint32_t limit, const char *title,
                const char *path, uint8_t hasPath);
uint32_t insertPos(const char *title, uint8_t *image, uint32_t limit,
                   uint32_t k, const uint8_t *program, uint32_t count);
uint32_t clearPos(uint8_t *image, uint32_t k);

// Title text conversion.
void fillATASCII(uint8_t *dest, const char *title, uint32_t width);
uint8_t ATASCII2Internal(uint8_t code);
