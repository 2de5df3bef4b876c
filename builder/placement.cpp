// Placing the programs: back to back from the data start, each line at the
// running position, which only a placed program moves on.

#include <climits>

#include "stages.h"

namespace builder {

namespace {

using cartridge::dataLimit;

// How far a file too long to be loaded would pass the data limit at
// position `start`: the whole file's end beyond the limit, and never less
// than its excess over the largest program, which is what counts at the
// first positions. At most INT_MAX, as the message has always said.
int64_t tooLongNeed(uint32_t start, uint64_t length) {
  int64_t need = int64_t(start) + int64_t(length) - int64_t(dataLimit);
  int64_t over = int64_t(length) - int64_t(programLimit);
  if (need < over) need = over;
  return need > INT_MAX ? INT_MAX : need;
}

EntryOutcome unplaced(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::cannotLoad: return EntryOutcome::cannotLoad;
    case LoadOutcome::isOutput: return EntryOutcome::isOutput;
    case LoadOutcome::notAProgram: return EntryOutcome::notAProgram;
    case LoadOutcome::tooLong:
    case LoadOutcome::ready: return EntryOutcome::tooLarge;
    case LoadOutcome::none: break;
  }
  return EntryOutcome::empty;
}

}  // namespace

void placePrograms(const std::array<LoadedProgram, cartridge::entryCount> &programs, Entries &entries) {
  uint32_t position = cartridge::dataStart;
  for (uint32_t k = 0; k < cartridge::entryCount; k++) {
    const LoadedProgram &program = programs[k];
    Entry &entry = entries[k];
    entry.start = entry.end = position;
    entry.need = 0;
    entry.outcome = unplaced(program.outcome);
    if (program.outcome == LoadOutcome::tooLong) {
      entry.need = tooLongNeed(position, program.fileLength);
    } else if (program.outcome == LoadOutcome::ready) {
      uint64_t end = uint64_t(position) + program.program.size();
      if (end > dataLimit) {
        entry.need = int64_t(end - dataLimit);
      } else {
        entry.outcome = EntryOutcome::placed;
        entry.end = position = uint32_t(end);
      }
    }
  }
}

uint32_t menuSize(const Entries &entries) {
  uint32_t size = 1;
  while (size < cartridge::entryCount && entries[size].outcome == EntryOutcome::placed) size++;
  return size;
}

}  // namespace builder
