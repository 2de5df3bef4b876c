// Shared pieces of the builder tests: a temporary folder, files, binary-load
// fixtures, and a build through the real tarvolin program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"
#include "tarvolin.h"

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  // Names of the files in the folder.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

void writeFile(const std::string &path, const Bytes &bytes);
void writeText(const std::string &path, const std::string &text);
Bytes readFile(const std::string &path);
bool fileExists(const std::string &path);

// Binary-load fixtures.
Bytes segment(uint16_t start, const Bytes &data);
Bytes segmentOfLength(uint16_t start, uint32_t length, uint8_t seed = 0);
Bytes xex(const std::vector<Bytes> &segments);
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
