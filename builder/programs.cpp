// Loading and normalising each program: the file a line names, asked of
// the caller, in the form the menu's loader reads.

#include "stages.h"

namespace builder {

ProgramFile ProgramFile::loaded(Bytes bytes) {
  ProgramFile file;
  file.outcome = Outcome::loaded;
  file.bytes = std::move(bytes);
  return file;
}

ProgramFile ProgramFile::cannotLoad() { return ProgramFile(); }

ProgramFile ProgramFile::isOutput() {
  ProgramFile file;
  file.outcome = Outcome::isOutput;
  return file;
}

ProgramFile ProgramFile::tooLong(uint64_t length) {
  ProgramFile file;
  file.outcome = Outcome::tooLong;
  file.length = length;
  return file;
}

namespace {

uint16_t word(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

Bytes normaliseProgram(const uint8_t *file, size_t length) {
  using cartridge::binaryLoadMark;
  if (length < 2 || file[0] != binaryLoadMark || file[1] != binaryLoadMark) return {};
  Bytes program;
  program.reserve(length + cartridge::runSegmentLength);
  program.insert(program.end(), file, file + 2);
  size_t read = 2;
  bool haveFirst = false;
  uint16_t firstStart = 0;
  bool vectorSet = false;  // a segment sets RUNAD or INITAD
  while (read < length) {
    if (read + 1 < length && file[read] == binaryLoadMark && file[read + 1] == binaryLoadMark) {
      read += 2;
      if (read >= length) break;
    }
    if (length - read < cartridge::segmentHeaderLength) break;  // a header cut short: dropped
    uint16_t start = word(file + read);
    uint16_t end = word(file + read + 2);
    if (end < start) break;  // damaged: the program ends before this header
    if (!haveFirst) {
      haveFirst = true;
      firstStart = start;
    }
    if (cartridge::setsVector(start, end, cartridge::RUNAD) ||
        cartridge::setsVector(start, end, cartridge::INITAD))
      vectorSet = true;
    // Header and data; data that runs past the end of the file stays short.
    size_t segment = cartridge::segmentHeaderLength + size_t(end - start) + 1;
    if (segment > length - read) segment = length - read;
    program.insert(program.end(), file + read, file + read + segment);
    read += segment;
  }
  if (!haveFirst) return {};
  if (!vectorSet) {
    uint8_t run[cartridge::runSegmentLength];
    cartridge::writeRunSegment(run, firstStart);
    program.insert(program.end(), run, run + sizeof run);
  }
  return program;
}

LoadedProgram loadProgram(const ListLine &line, const ProgramLoader &loader) {
  LoadedProgram loaded;
  if (line.kind == LineKind::pathTooLong) {
    loaded.outcome = LoadOutcome::cannotLoad;
    return loaded;
  }
  if (line.kind != LineKind::program) return loaded;
  ProgramFile file = loader ? loader(line.path, programLimit) : ProgramFile::cannotLoad();
  switch (file.outcome) {
    case ProgramFile::Outcome::cannotLoad:
      loaded.outcome = LoadOutcome::cannotLoad;
      break;
    case ProgramFile::Outcome::isOutput:
      loaded.outcome = LoadOutcome::isOutput;
      break;
    case ProgramFile::Outcome::tooLong:
      loaded.outcome = LoadOutcome::tooLong;
      loaded.fileLength = file.length;
      break;
    case ProgramFile::Outcome::loaded:
      // A loader that hands more than it was asked for gives a file that is
      // too long, as one that keeps to the limit would have said.
      if (file.bytes.size() > programLimit) {
        loaded.outcome = LoadOutcome::tooLong;
        loaded.fileLength = file.bytes.size();
        break;
      }
      loaded.program = normaliseProgram(file.bytes.data(), file.bytes.size());
      loaded.outcome = loaded.program.empty() ? LoadOutcome::notAProgram : LoadOutcome::ready;
      break;
  }
  return loaded;
}

}  // namespace builder
