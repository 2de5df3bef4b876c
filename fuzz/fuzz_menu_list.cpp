// Fuzz target: a whole menu list with the program files it may name.
// Input: the menu list, then up to four program files, each behind a
// separator line "\n@@\n"; they are served as f1 to f4 in the scratch
// folder, so a line "Title|f2" names the second one. Paths to anything else
// make entries that cannot be loaded.

#include "fuzz_support.h"
#include "tarvolin.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const programNames[] = {"f1", "f2", "f3", "f4"};

// What an entry naming this file may hold: the normalised program, if any.
void addCandidate(const std::vector<uint8_t>& file, std::vector<std::vector<uint8_t>>& programs) {
  if (file.size() > maxProgram) return;
  std::vector<uint8_t> program(file);
  program.resize(file.size() + runSegmentLength);
  uint32_t length = repairFile(program.data(), uint32_t(file.size()));
  if (length == 0) return;
  program.resize(length);
  programs.push_back(program);
}

// Line by line, as a build reads them (a byte-order mark dropped on the
// first), the fields the reader fills always end in a NUL.
void checkFields(const std::vector<uint8_t>& list) {
  if (list.empty()) return;
  std::vector<uint8_t> copy(list);
  FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
  if (!stream) return;
  char title[titleFieldSize];
  char path[pathFieldSize];
  for (uint32_t line = 0; line < entryCount + 4; line++) {
    uint8_t hasPath = readLine(stream, title, path, line == 0);
    fuzz::require(title[titleFieldSize - 1] == 0, "the title field ends in a NUL");
    if (hasPath == lineHasPath)
      fuzz::require(memchr(path, 0, pathFieldSize) != nullptr, "a path that is opened ends in a NUL");
  }
  fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterScratchFolder();
  auto parts = fuzz::splitParts(data, size);
  std::vector<std::vector<uint8_t>> programs;
  for (size_t i = 0; i < 4; i++) {
    bool present = i + 1 < parts.size();
    fuzz::serveFile(programNames[i], present ? parts[i + 1] : std::vector<uint8_t>(), present);
    if (present) addCandidate(parts[i + 1], programs);
  }
  fuzz::serveFile("menu.txt", parts[0]);

  // A list that starts as a CAR file does is the output given in its place.
  // The signature is written out here, apart from the format library's.
  static const uint8_t carSignature[] = {'C', 'A', 'R', 'T', 0, 0, 0};
  const bool looksLikeCartridge =
      parts[0].size() >= sizeof carSignature &&
      std::memcmp(parts[0].data(), carSignature, sizeof carSignature) == 0;

  static uint8_t image[imageLength];
  fuzz::prepareImage(image);
  int read = addData(image, fixedDataLimit, "menu.txt");
  fuzz::require(read == (looksLikeCartridge ? 0 : 1), "a readable menu list is read, a cartridge is not");
  if (read) fuzz::checkBuiltImage(image, programs);
  checkFields(parts[0]);
  return 0;
}
