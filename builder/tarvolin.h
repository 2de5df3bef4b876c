// tarvolin: builds a menu cartridge for the Atari 8-bit XL/XE from a menu
// list of up to 26 binary-load programs. The output is a CAR file of
// cartridge type 42: a 16-byte header and a 1 MB image of 128 banks of 8 KB.
// The image and its container are described in format/cartridge.h; the
// build fills bank 0 (the menu bank image tarvolin_bin with the entry table,
// the logo area and the title rows written), packs the programs into banks 1
// to 63 and leaves the bank tail in every bank no program reaches.
//
// Declared here for the tests; the program itself is builder/tarvolin.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cartridge.h"

extern const unsigned char tarvolin_bin[];
extern const uint32_t tarvolin_bin_len;

// The format's numbers the build uses.
using cartridge::bankSize;
using cartridge::carHeaderLength;
using cartridge::carLength;
using cartridge::carType;
using cartridge::fixedDataLimit;
using cartridge::dataStart;
using cartridge::endFlag;
using cartridge::entryCount;
using cartridge::entryTable;
using cartridge::fillByte;
using cartridge::imageLength;
using cartridge::logoArea;
using cartridge::logoAreaLength;
using cartridge::rowLetter;
using cartridge::rowStop;
using cartridge::rowTitle;
using cartridge::runSegmentLength;
using cartridge::slotCount;
using cartridge::slotSize;
using cartridge::tailBankNumber;
using cartridge::tailLength;
using cartridge::titleCells;
using cartridge::titleRowLength;
using cartridge::titleRows;

// The build's own numbers.
constexpr uint32_t logoInputLength = 4096;    // 256 x 16 pixels, a byte each
constexpr uint32_t logoPixelsPerByte = 8;
constexpr uint32_t programBufferSize = 0x80000;  // a largest file, a byte more, a run segment
constexpr uint32_t maxProgram = cartridge::fixedDataCapacity - runSegmentLength;  // 516,090

// Menu-list fields.
constexpr uint32_t titleFieldSize = 48;       // at most 47 title bytes kept
constexpr uint32_t pathFieldSize = 1024;      // at most 1,023 path bytes
constexpr uint32_t lineLimit = 8192;          // bytes a line may have before its end

// What readLine found on a line.
constexpr uint8_t lineNoPath = 0;             // no bar: an empty entry
constexpr uint8_t lineHasPath = 1;            // title and path
constexpr uint8_t linePathTooLong = 2;        // a path of 1,024 bytes or more
constexpr uint8_t lineTooLong = 3;            // more than lineLimit bytes: not read to its end
constexpr uint8_t lineReadError = 4;          // a read failed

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

// Title text conversion: a title in its field into `width` cells.
void fillATASCII(uint8_t *dest, const char *title, uint32_t width);
