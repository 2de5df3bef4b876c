// Loading and normalising each program: the file a line names, asked of
// the caller, in the form the menu's loader reads.

#include "kind_handlers.h"
#include "stages.h"

#include <cstring>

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

ProgramFile ProgramFile::tooLong(uint64_t length, Bytes head) {
  ProgramFile file;
  file.outcome = Outcome::tooLong;
  file.length = length;
  if (head.size() > cartridge::carHeaderLength) head.resize(cartridge::carHeaderLength);
  file.head = std::move(head);
  return file;
}

// The file read as a DOS reads it (cartridge::readFile), its segments put
// back to back behind one $FF $FF: each moves down over the headers removed
// before it, so the file's own storage holds the program.
Bytes normaliseProgram(Bytes file) {
  const cartridge::StreamReading read = cartridge::readFile(file.data(), uint32_t(file.size()));
  if (!read.isProgram()) return {};
  size_t length = cartridge::binaryLoadHeaderLength;
  for (const cartridge::Segment &segment : read.segments) {
    if (segment.endBelowStart()) break;  // damaged: the program ends before this header
    // Header and data; data that runs past the end of the file stays short.
    const size_t bytes = segment.data() + segment.bytes - segment.header;
    memmove(file.data() + length, file.data() + segment.header, bytes);
    length += bytes;
  }
  file.resize(length);
  if (read.needsRunSegment()) {
    uint8_t run[cartridge::runSegmentLength];
    cartridge::writeRunSegment(run, read.segments.front().first);
    file.insert(file.end(), run, run + sizeof run);
  }
  return file;
}

Bytes normaliseProgram(const uint8_t *file, size_t length) { return normaliseProgram(Bytes(file, file + length)); }

namespace {

// A file too long to load that starts as a CAR file is a cartridge whose
// type says it is no ROM of 8 or 16 KB, or one that is damaged: refused as
// such rather than as too long.
void refuseLongCartridge(const Bytes &head, LoadedProgram &loaded) {
  if (head.size() < cartridge::carHeaderLength || !cartridge::startsAsCar(head.data(), head.size())) return;
  const cartridge::RomFile rom = cartridge::readRomFile(head.data(), head.size());
  loaded.outcome = LoadOutcome::refused;
  loaded.carType = rom.carType;
  loaded.refusal = rom.verdict == cartridge::RomFile::Verdict::otherCarType ? MessageKind::romCarType
                                                                             : MessageKind::romDamaged;
}

}  // namespace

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
      refuseLongCartridge(file.head, loaded);
      break;
    case ProgramFile::Outcome::loaded:
      // A loader that hands more than it was asked for gives a file that is
      // too long, as one that keeps to the limit would have said.
      if (file.bytes.size() > programLimit) {
        loaded.outcome = LoadOutcome::tooLong;
        loaded.fileLength = file.bytes.size();
        refuseLongCartridge(file.bytes, loaded);
        break;
      }
      loaded.outcome = LoadOutcome::notAProgram;
      for (const KindHandlers &handlers : entryKinds)
        if (handlers.normalise(file.bytes, loaded)) {
          loaded.kind = handlers.kind;
          break;
        }
      break;
  }
  return loaded;
}

Programs loadPrograms(const ReadList &list, uint32_t lines, const ProgramLoader &loader) {
  Programs programs(lines);
  uint32_t found = 0;
  for (uint32_t k = 0; k < lines; k++) {
    if (list.lines[k].kind == LineKind::program && found == cartridge::writtenLayout.maxEntries) {
      programs[k].outcome = LoadOutcome::leftOut;
      continue;
    }
    programs[k] = loadProgram(list.lines[k], loader);
    found += programs[k].outcome == LoadOutcome::ready;
  }
  return programs;
}

}  // namespace builder
