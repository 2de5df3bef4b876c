// Fuzz target: one program file, through the normaliser and its placement as
// the first entry of a cartridge built in memory.

#include "fuzz_support.h"
#include "stages.h"

using namespace cartridge;

namespace {

uint32_t word(const uint8_t* p) { return p[0] | p[1] << 8; }

// The normalised form the menu's loader relies on: one $FF $FF header, then
// segments back to back, the first of them whole-headed with its end not
// below its start. Where the file ended inside a segment, that segment stays
// short and what follows it (the run segment, if one was added) reads as its
// data or as a header of no meaning: the loader meets the entry's end there.
// A program whose segments walk cleanly to its exact end either has a
// segment that covers RUNAD or INITAD, or ends in a run segment to the first
// start.
void checkNormalised(const std::vector<uint8_t>& program, size_t fileLength) {
  size_t length = program.size();
  fuzz::require(length <= fileLength + runSegmentLength, "the normaliser adds at most a run segment");
  fuzz::require(length >= 2 + 4, "a program holds a header and a segment header");
  fuzz::require(program[0] == cartridge::binaryLoadMark && program[1] == cartridge::binaryLoadMark,
                "a program starts with $FF $FF");
  uint32_t firstStart = word(&program[2]);
  fuzz::require(word(&program[4]) >= firstStart, "the first segment does not end below its start");
  size_t p = 2;
  bool covered = false;
  while (p < length && length - p >= 4) {
    uint32_t start = word(&program[p]);
    uint32_t end = word(&program[p + 2]);
    size_t segment = 4 + end - start + 1;
    if (end < start || segment > length - p) return;  // a short segment and what follows it
    if (cartridge::setsVector(start, end, cartridge::RUNAD) || cartridge::setsVector(start, end, cartridge::INITAD))
      covered = true;
    p += segment;
  }
  if (p == length && !covered) {
    const uint8_t* tail = &program[length - runSegmentLength];
    fuzz::require(word(tail) == cartridge::RUNAD && word(tail + 2) == cartridge::RUNAD + 1u &&
                      word(tail + 4) == firstStart,
                  "a program without RUNAD or INITAD ends in a run segment");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The normaliser on exactly the file's bytes, so that any read past them
  // is caught.
  std::vector<std::vector<uint8_t>> programs;
  std::vector<uint8_t> program = builder::normaliseProgram(data, size);
  if (!program.empty()) {
    checkNormalised(program, size);
    programs.push_back(program);
  }

  static const char list[] = "Program|f1\n";
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"f1", std::vector<uint8_t>(data, data + size)}};
  builder::BuildInput input;
  input.list.bytes.assign(list, list + sizeof list - 1);
  input.loadProgram = fuzz::serveFiles(files);
  static builder::BuildResult result;  // its storage reused: no megabyte allocated each time
  builder::buildCartridge(input, result);
  fuzz::require(result.writable(), "the menu list is read");
  fuzz::checkBuiltImage(result.image(), programs);
  const bool placed = result.image()[entryTable] == 0x00;
  fuzz::require(placed == (!program.empty() && size <= builder::programLimit),
                "the entry holds exactly a normalised program, if the file is not too long");
  fuzz::require(placed == (result.entries[0].outcome == builder::EntryOutcome::placed),
                "the entry's outcome says what the table holds");
  return 0;
}
