// Cartridges built by the real tarvolin program, run in a temporary folder
// as a user runs it, and read back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cartridge.h"
#include "files.h"
#include "run_program.h"

namespace tests {

// The built tarvolin program.
std::string tarvolinProgram();
// Runs it in `dir` with `args`, and with `environment` (NAME=value) set.
RunResult runTarvolin(const TempDir &dir, const std::vector<std::string> &args,
                      const std::vector<std::string> &environment = {});

// A cartridge the tarvolin program built: the CAR file as written.
struct BuiltCar {
  Bytes car;
  const uint8_t *image() const { return car.data() + cartridge::carHeaderLength; }
  Bytes slot(uint32_t k) const;
  Bytes title(uint32_t k) const;  // entry k's title cells in bank 0 (the first page)
  Bytes bytes(uint32_t offset, uint32_t length) const;
};
Bytes position(bool flagged, uint32_t offset);  // a slot as the finished image holds it

// Writes `menu` as menu.txt and the named files into `dir`, builds out.car
// and reads it back, with `options` (such as --pack all) before the
// arguments. `output` receives what the program printed.
struct Build {
  BuiltCar cart;
  std::string output;
  int status = -1;
};
Build buildCartridge(const TempDir &dir, const std::string &menu,
                     const std::vector<std::pair<std::string, Bytes>> &files = {},
                     const std::vector<std::string> &options = {});

// What a build printed between its banner line and its final empty line;
// "<no banner>" when the output does not have that frame.
std::string messages(const std::string &output);

// One line of a menu list for buildCart: "title|pK.xex" with the program
// written as pK.xex (K its line's index). Without a program the line is the
// title as it stands (an empty line, or a line of the test's own making);
// with `missing`, the line names pK.xex but no such file is written.
struct ListEntry {
  std::string title;
  Bytes program;
  bool missing = false;
};
// Builds a cartridge of the entries in a fresh folder and returns the CAR
// file's bytes; throws std::runtime_error when tarvolin fails.
Bytes buildCart(const std::vector<ListEntry> &entries, const std::vector<std::string> &options = {});

}  // namespace tests
