// Placing the programs: back to back from the data start, each line at the
// running position, which only a placed program moves on.

#include <algorithm>
#include <climits>
#include <optional>

#include "kind_handlers.h"
#include "stages.h"

namespace builder {

namespace {

// How far a file too long to be loaded would pass the data limit at
// position `start`: the whole file's end beyond the limit, and never less
// than its excess over the largest program, which is what counts at the
// first positions. At most INT_MAX, as the message has always said.
int64_t tooLongNeed(uint32_t start, uint32_t limit, uint64_t length) {
  int64_t need = int64_t(start) + int64_t(length) - int64_t(limit);
  int64_t over = int64_t(length) - int64_t(programLimit);
  if (need < over) need = over;
  return need > INT_MAX ? INT_MAX : need;
}

EntryOutcome unplaced(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::cannotLoad: return EntryOutcome::cannotLoad;
    case LoadOutcome::isOutput: return EntryOutcome::isOutput;
    case LoadOutcome::notAProgram: return EntryOutcome::notAProgram;
    case LoadOutcome::leftOut: return EntryOutcome::menuFull;
    case LoadOutcome::refused: return EntryOutcome::refused;
    case LoadOutcome::noBank: return EntryOutcome::noBank;
    case LoadOutcome::tooLong:
    case LoadOutcome::ready: return EntryOutcome::tooLarge;
    case LoadOutcome::none: break;
  }
  return EntryOutcome::empty;
}

}  // namespace

uint32_t namedEntries(const ReadList &list) {
  uint32_t named = 0;
  for (const ListLine &line : list.lines) named += line.kind == LineKind::program;
  return std::min(named, cartridge::writtenLayout.maxEntries);
}

uint32_t dataLimitOf(const ReadList &list, uint32_t romBanks, const cartridge::Cartridge &cart) {
  return cart.dataLimit({namedEntries(list), romBanks});
}

uint32_t assignRomBanks(Programs &programs, uint32_t named, const cartridge::Cartridge &c) {
  const uint32_t top = c.firstRomBank({named, 0});
  uint32_t bank = top, taken = 0;
  for (LoadedProgram &program : programs) {
    if (program.outcome != LoadOutcome::ready || program.kind != cartridge::EntryKind::rom) continue;
    while (bank > cartridge::firstDataBank && c.profile->keepsTail(bank)) bank--;
    if (bank <= cartridge::firstDataBank) {
      program.outcome = LoadOutcome::noBank;
      continue;
    }
    program.romBank = bank--;
    taken = top - bank;
    writeRomStream(program, program.romBank);
  }
  return taken;
}

std::optional<uint32_t> closeRomBlock(Programs &programs, const Entries &entries, uint32_t named,
                                      const cartridge::Cartridge &c) {
  // The last such ROM of the list: the lines before it come first.
  size_t last = programs.size();
  for (size_t k = 0; k < programs.size(); k++) {
    const LoadedProgram &program = programs[k];
    if (program.outcome == LoadOutcome::ready && program.kind == cartridge::EntryKind::rom && !program.noRoom &&
        entries[k].outcome != EntryOutcome::placed)
      last = k;
  }
  if (last == programs.size()) return std::nullopt;
  programs[last].noRoom = true;
  const uint32_t top = c.firstRomBank({named, 0});
  uint32_t bank = top, taken = 0;
  for (LoadedProgram &program : programs) {
    if (program.outcome != LoadOutcome::ready || program.kind != cartridge::EntryKind::rom || program.noRoom)
      continue;
    while (c.profile->keepsTail(bank)) bank--;
    if (program.romBank != bank) writeRomBank(program, bank);
    taken = top - --bank;
  }
  return taken;
}

uint32_t placePrograms(const Programs &programs, uint32_t limit, Entries &entries) {
  entries.resize(programs.size());
  uint32_t position = cartridge::dataStart, placed = 0;
  for (size_t k = 0; k < programs.size(); k++) {
    const LoadedProgram &program = programs[k];
    Entry &entry = entries[k];
    entry.start = entry.end = position;
    entry.need = 0;
    entry.index = 0;
    entry.outcome = unplaced(program.outcome);
    if (program.outcome == LoadOutcome::tooLong) {
      entry.need = tooLongNeed(position, limit, program.fileLength);
    } else if (program.outcome == LoadOutcome::ready && program.noRoom) {
      // With its stream here and its bank taken from the data.
      entry.need = std::max<int64_t>(1, int64_t(position) + int64_t(program.program.size()) +
                                            int64_t(cartridge::bankSize) - int64_t(limit));
    } else if (program.outcome == LoadOutcome::ready) {
      uint64_t end = uint64_t(position) + program.program.size();
      if (end > limit) {
        entry.need = int64_t(end - limit);
      } else {
        entry.outcome = EntryOutcome::placed;
        entry.index = placed++;
        entry.end = position = uint32_t(end);
      }
    }
  }
  return placed;
}

}  // namespace builder
