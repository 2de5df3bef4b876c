// The handlers of each kind of entry, in one table.
#include "kind_checks.h"

#include <array>

namespace check {

namespace {

const std::array<KindChecks, 2> kinds = {{
    {cartridge::EntryKind::program, readProgramEntry, startProgram, programColumns, programFields},
    {cartridge::EntryKind::rom, readRomEntry, startRom, romColumns, romFields},
}};

}  // namespace

const KindChecks *kindChecks(const Entry &e) {
  if (!e.kind) return nullptr;
  for (const KindChecks &k : kinds)
    if (k.kind == *e.kind) return &k;
  return nullptr;
}

}  // namespace check
