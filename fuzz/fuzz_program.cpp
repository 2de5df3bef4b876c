// Fuzz target: one program file, through the normaliser and its placement as
// the first entry of a cartridge built in memory.

#include <algorithm>
#include <optional>

#include "fuzz_support.h"
#include "pack.h"
#include "stages.h"

using namespace cartridge;

namespace {

uint32_t word(const uint8_t* p) { return p[0] | p[1] << 8; }

// The normalised form the menu's loader relies on, read back in stored form:
// one $FF $FF header, then the file's segments as a DOS reads them, in
// order, with their addresses and bytes, the first of them whole-headed with
// its end not below its start; nothing of what followed a header cut short
// or ending below its start. Where the file ended inside a segment, that
// segment stays short and what follows it (the run segment, if one was
// added) reads as its data. A program that the loader reads cleanly to its
// exact end either has a segment that covers RUNAD or INITAD, or ends in a
// run segment to the first start.
void checkNormalised(const std::vector<uint8_t>& program, const std::vector<uint8_t>& file) {
  using namespace cartridge;
  const size_t length = program.size();
  fuzz::require(length <= file.size() + runSegmentLength, "the normaliser adds at most a run segment");
  const StreamReading stored = readStored(program.data(), uint32_t(length));
  const StreamReading read = readFile(file.data(), uint32_t(file.size()));
  fuzz::require(stored.isProgram(), "a program starts with $FF $FF and a whole first segment");
  size_t kept = 0;
  for (const Segment& s : read.segments) {
    if (s.endBelowStart()) break;
    fuzz::require(kept < stored.segments.size(), "every segment of the file is kept");
    const Segment& t = stored.segments[kept++];
    fuzz::require(t.first == s.first && t.last == s.last, "a kept segment keeps its addresses");
    fuzz::require(t.bytes >= s.bytes && std::equal(file.begin() + s.data(), file.begin() + s.data() + s.bytes,
                                                   program.begin() + t.data()),
                  "a kept segment keeps its bytes");
  }
  const size_t dropped = size_t(std::count_if(read.droppedHeaders.begin(), read.droppedHeaders.end(),
                                              [&read](uint32_t at) { return at < read.kept; }));
  const size_t added = read.needsRunSegment() ? runSegmentLength : 0;
  fuzz::require(length == read.kept - binaryLoadHeaderLength * dropped + added,
                "the program is the file up to its cut, less the dropped headers, and the run segment");
  if (stored.end == StreamEnd::clean && !stored.coversRun && !stored.coversInit) {
    const uint8_t* tail = &program[length - runSegmentLength];
    fuzz::require(word(tail) == RUNAD && word(tail + 2) == RUNAD + 1u &&
                      word(tail + 4) == stored.segments.front().first,
                  "a program without RUNAD or INITAD ends in a run segment");
  }
}

// What a loader makes of a stored program: the bytes it leaves in memory
// (address + 1, 0 for none), the INIT calls and the run address, up to the
// segment it refuses.
struct Loaded {
  std::vector<uint32_t> memory = std::vector<uint32_t>(65536, 0);
  std::vector<uint16_t> inits;
  std::optional<uint16_t> run;
  StreamEnd end;
  bool operator==(const Loaded& o) const {
    return memory == o.memory && inits == o.inits && run == o.run && end == o.end;
  }
};
Loaded load(const std::vector<uint8_t>& program) {
  const StreamReading r = readStored(program.data(), uint32_t(program.size()));
  Loaded l;
  for (size_t i = 0; i < r.segments.size() && i != r.refused; i++) {
    const Segment& s = r.segments[i];
    const uint8_t* bytes = s.packed ? s.unpacked.data() : program.data() + s.data();
    for (uint32_t k = 0; k < s.bytes; k++) l.memory[uint16_t(s.first + k)] = bytes[k] + 1u;
  }
  l.inits = r.initCalls();
  l.run = r.run;
  l.end = r.end;
  return l;
}

// The program stored packed loads as it does plain, and is no longer.
void checkPacked(const std::vector<uint8_t>& program) {
  const PackedProgram packed = packProgram(program.data(), program.size());
  fuzz::require(packed.bytes.size() <= program.size(), "packing never makes a program longer");
  fuzz::require((packed.packedSegments == 0) == (packed.bytes == program), "a program packs where it changes");
  fuzz::require(load(packed.bytes) == load(program), "packed, a program loads the same bytes, INIT calls and run");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The normaliser on exactly the file's bytes, so that any read past them
  // is caught.
  const std::vector<uint8_t> file(data, data + size);
  std::vector<std::vector<uint8_t>> programs;
  std::vector<uint8_t> program = builder::normaliseProgram(data, size);
  const StreamReading read = readFile(data, uint32_t(size));
  fuzz::require(!program.empty() == read.isProgram(), "exactly a binary-load file with a segment is a program");
  if (!program.empty()) {
    checkNormalised(program, file);
    checkPacked(program);
    programs.push_back(program);
  }

  static const char list[] = "Program|f1\n";
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"f1", file}};
  builder::BuildInput input;
  input.list.bytes.assign(list, list + sizeof list - 1);
  input.loadProgram = fuzz::serveFiles(files);
  static builder::BuildResult result;  // its storage reused: no megabyte allocated each time
  builder::buildCartridge(input, result);
  fuzz::require(result.writable(), "the menu list is read");
  // A cartridge ROM's file is decided before any other: an 8 or 16 KB one
  // is placed as a ROM, any other cartridge file is refused.
  const RomFile rom = readRomFile(data, size);
  std::vector<std::vector<uint8_t>> roms;
  const bool isRom = rom.verdict == RomFile::Verdict::rom;
  if (isRom) roms.emplace_back(rom.rom, rom.rom + rom.length);
  fuzz::checkBuiltImage(result.image(), programs, roms);
  const bool placed = result.image()[entryTable] == 0x00;
  fuzz::require(placed == (isRom || (rom.verdict == RomFile::Verdict::notRom && !program.empty() &&
                                     size <= builder::programLimit)),
                "the entry holds exactly a normalised program, if the file is not too long, or the ROM it is");
  fuzz::require(placed == (result.entries[0].outcome == builder::EntryOutcome::placed),
                "the entry's outcome says what the table holds");
  return 0;
}
