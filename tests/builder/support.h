// Shared pieces of the builder tests: binary-load fixtures of a given length,
// the finished cartridge, and a build through the real tarvolin program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binary_load.h"
#include "files.h"
#include "run_program.h"
#include "stages.h"

using namespace tests;

// The format's and the build's numbers the tests use.
using builder::lineLimit;
using builder::pathLimit;
using builder::programLimit;
using builder::titleLimit;
using cartridge::bankSize;
using cartridge::carHeaderLength;
using cartridge::carLength;
using cartridge::dataLimit;
using cartridge::dataStart;
using cartridge::entryCount;
using cartridge::fillByte;
using cartridge::imageLength;
using cartridge::logoArea;
using cartridge::logoAreaLength;
using cartridge::rowLetter;
using cartridge::rowStop;
using cartridge::rowTitle;
using cartridge::slotCount;
using cartridge::slotSize;
using cartridge::tailBankNumber;
using cartridge::tailLength;
using cartridge::titleCells;
using cartridge::titleRowLength;
using cartridge::titleRows;

// Binary-load fixtures: a segment's bytes (header and data) of `length`
// data bytes that differ by `seed`.
Bytes segmentOfLength(uint16_t start, uint32_t length, uint8_t seed = 0);
// A binary-load file exactly `length` bytes long (at least 13) of segments at
// $2000. With `setsRun` its last segment sets RUNAD, so normalising leaves it
// as it is; without, normalising appends a run segment. The data differ by
// `seed`.
Bytes programOfLength(uint32_t length, uint8_t seed = 1, bool setsRun = true);

// A finished cartridge: the CAR file as written.
struct Cartridge {
  Bytes car;
  const uint8_t *image() const { return car.data() + carHeaderLength; }
  Bytes slot(uint32_t k) const;
  Bytes row(uint32_t k) const;
  Bytes bytes(uint32_t offset, uint32_t length) const;
};
Bytes position(bool flagged, uint32_t offset);  // a slot as the finished image holds it

// Runs the built tarvolin program in `dir` with `args`.
RunResult runTarvolin(const TempDir &dir, const std::vector<std::string> &args);

// Writes `menu` as menu.txt and the named files into `dir`, builds out.car
// and reads it back. `output` receives what the program printed.
struct Build {
  Cartridge cart;
  std::string output;
  int status = -1;
};
Build buildCartridge(const TempDir &dir, const std::string &menu,
                     const std::vector<std::pair<std::string, Bytes>> &files = {});

std::string tarvolinProgram();

// What a build printed between its banner line and its final empty line;
// "<no banner>" when the output does not have that frame.
std::string messages(const std::string &output);
