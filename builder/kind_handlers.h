// The kinds of entry as the build handles them (format/kinds.h says what
// each is on the cartridge): one row of handlers for each kind, which the
// stages of stages.h go through instead of asking what an entry is.
#pragma once

#include <array>

#include "stages.h"

namespace builder {

struct KindHandlers {
  cartridge::EntryKind kind;
  // Reads a loaded file as this kind. True when this kind decides what the
  // file is: `into.outcome` is ready, with `into.program` the entry's
  // stored stream in the form the menu's loader reads (and what else the
  // kind keeps), or refused, with the message. False, leaving `file` as it
  // was, when the file is not of this kind.
  bool (*normalise)(Bytes &file, LoadedProgram &into);
  // Writes a placed entry into the image: its stored stream at the entry's
  // place in the data run, and whatever else of the cartridge it takes.
  void (*write)(uint8_t *image, const LoadedProgram &program, const Entry &entry);
};

// Every kind, in the order in which a file's kind is decided: the first
// whose normalise takes the file.
extern const std::array<KindHandlers, 2> entryKinds;
const KindHandlers &handlersOf(cartridge::EntryKind kind);

// Writes the stored stream of the cartridge ROM `rom` (its `rom` bytes, 8
// or 16 KB) for `bank`: the ROM start, or the 16 KB ROM start with the
// lower half (format/kinds.h), plain.
void writeRomStream(LoadedProgram &rom, uint32_t bank);
// Gives the ROM `rom` another bank, its stored stream (plain or packed)
// changed in place to name it.
void writeRomBank(LoadedProgram &rom, uint32_t bank);

}  // namespace builder
