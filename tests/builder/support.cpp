#include "support.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

TempDir::TempDir() {
  const char *base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvolin-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

static int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
  return remove(path);
}

TempDir::~TempDir() { nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::vector<std::string> TempDir::list() const {
  std::vector<std::string> names;
  if (DIR *dir = opendir(path_.c_str())) {
    while (struct dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

void writeFile(const std::string &path, const Bytes &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

void writeText(const std::string &path, const std::string &text) {
  writeFile(path, Bytes(text.begin(), text.end()));
}

Bytes readFile(const std::string &path) {
  Bytes bytes;
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(file);
  return bytes;
}

bool fileExists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

Bytes segment(uint16_t start, const Bytes &data) {
  uint16_t end = uint16_t(start + data.size() - 1);
  Bytes bytes = {uint8_t(start), uint8_t(start >> 8), uint8_t(end), uint8_t(end >> 8)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

Bytes segmentOfLength(uint16_t start, uint32_t length, uint8_t seed) {
  Bytes data(length);
  for (uint32_t i = 0; i < length; i++) data[i] = uint8_t(i * 7 + seed * 31 + (i >> 8));
  return segment(start, data);
}

Bytes xex(const std::vector<Bytes> &segments) {
  Bytes bytes = {0xFF, 0xFF};
  for (const Bytes &s : segments) bytes.insert(bytes.end(), s.begin(), s.end());
  return bytes;
}

Bytes programOfLength(uint32_t length, uint8_t seed, bool setsRun) {
  if (length < 13) throw std::invalid_argument("program too short");
  const uint32_t most = 0x8000;  // data bytes in one segment
  std::vector<Bytes> segments;
  uint32_t rest = length - 2 - (setsRun ? 6 : 0);  // less the $FF $FF header and the run segment
  while (rest > 0) {
    uint32_t data = rest - 4;
    if (rest > 4 + most) data = (rest - 4 - most <= 4) ? most - 8 : most;
    segments.push_back(segmentOfLength(0x2000, data, uint8_t(seed + segments.size())));
    rest -= 4 + data;
  }
  if (setsRun) segments.push_back(segment(0x02E0, {0x00, 0x20}));
  return xex(segments);
}

Bytes Cartridge::slot(uint32_t k) const { return bytes(entryTable + k * slotSize, slotSize); }
Bytes Cartridge::row(uint32_t k) const { return bytes(titleRows + k * titleRowLength, titleRowLength); }
Bytes Cartridge::bytes(uint32_t offset, uint32_t length) const {
  if (car.size() < carLength || offset + length > imageLength) return {};
  return Bytes(image() + offset, image() + offset + length);
}

Bytes position(bool flagged, uint32_t offset) {
  return {uint8_t(flagged ? 0x80 : 0x00), uint8_t(offset >> 13), uint8_t(0xA0 + ((offset >> 8) & 0x1F)),
          uint8_t(offset)};
}

std::string tarvolinProgram() { return TARVOLIN_PROGRAM; }

RunResult runTarvolin(const TempDir &dir, const std::vector<std::string> &args) {
  RunOptions options;
  options.workingDir = dir.path();
  return runProgram(tarvolinProgram(), args, options);
}

Build buildCartridge(const TempDir &dir, const std::string &menu,
                     const std::vector<std::pair<std::string, Bytes>> &files) {
  writeText(dir / "menu.txt", menu);
  for (const auto &file : files) writeFile(dir / file.first, file.second);
  Build build;
  RunResult run = runTarvolin(dir, {"menu.txt", "out.car"});
  build.status = run.status;
  build.output = run.output;
  build.cart.car = readFile(dir / "out.car");
  return build;
}

std::string messages(const std::string &output) {
  const std::string banner = "Tarvolin - ver: ";
  size_t lineEnd = output.find('\n');
  if (output.compare(0, banner.size(), banner) != 0 || lineEnd == std::string::npos ||
      output.size() < lineEnd + 2 || output.back() != '\n')
    return "<no banner>";
  return output.substr(lineEnd + 1, output.size() - lineEnd - 2);
}
