// The handlers of each kind of entry.
#include "kind_handlers.h"

#include <cstring>

namespace builder {

namespace {

// --- Binary-load programs --------------------------------------------------------

bool normaliseAsProgram(Bytes &file, LoadedProgram &into) {
  if (!cartridge::readFile(file.data(), uint32_t(file.size())).isProgram()) return false;
  into.program = normaliseProgram(std::move(file));
  return true;
}

// Straight across bank boundaries and over the bank tails it meets.
void writeProgram(uint8_t *image, const LoadedProgram &program, const Entry &entry) {
  memcpy(image + entry.start, program.program.data(), program.program.size());
}

}  // namespace

const std::array<KindHandlers, 1> entryKinds = {{
    {cartridge::EntryKind::program, normaliseAsProgram, writeProgram},
}};

const KindHandlers &handlersOf(cartridge::EntryKind kind) {
  for (const KindHandlers &handlers : entryKinds)
    if (handlers.kind == kind) return handlers;
  return entryKinds.front();
}

}  // namespace builder
