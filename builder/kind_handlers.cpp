// The handlers of each kind of entry.
#include "kind_handlers.h"

#include <cstring>

namespace builder {

namespace {

// --- Binary-load programs --------------------------------------------------------

bool normaliseAsProgram(Bytes &file, LoadedProgram &into) {
  if (!cartridge::readFile(file.data(), uint32_t(file.size())).isProgram()) return false;
  into.program = normaliseProgram(std::move(file));
  into.outcome = LoadOutcome::ready;
  return true;
}

// Straight across bank boundaries and over the bank tails it meets.
void writeProgram(uint8_t *image, const LoadedProgram &program, const Entry &entry) {
  memcpy(image + entry.start, program.program.data(), program.program.size());
}

// --- Cartridge ROMs -----------------------------------------------------------------

// The ROM's bytes kept for its bank, and a ROM start whose bank
// assignRomBanks writes (writeRomStream).
bool normaliseAsRom(Bytes &file, LoadedProgram &into) {
  using Verdict = cartridge::RomFile::Verdict;
  const cartridge::RomFile rom = cartridge::readRomFile(file.data(), file.size());
  into.carType = rom.carType;
  switch (rom.verdict) {
    case Verdict::notRom: return false;
    case Verdict::otherCarType:
      into.outcome = LoadOutcome::refused;
      into.refusal = MessageKind::romCarType;
      return true;
    case Verdict::damaged:
      into.outcome = LoadOutcome::refused;
      into.refusal = MessageKind::romDamaged;
      return true;
    case Verdict::rom: break;
  }
  into.rom.assign(rom.rom, rom.rom + rom.length);
  writeRomStream(into, 0);
  into.outcome = LoadOutcome::ready;
  return true;
}

// An 8 KB ROM whole in its bank; a 16 KB ROM's upper half, its lower half
// being in the stored stream.
void writeRom(uint8_t *image, const LoadedProgram &program, const Entry &entry) {
  writeProgram(image, program, entry);
  uint8_t *bank = image + program.romBank * cartridge::bankSize;
  if (program.rom.size() == cartridge::romBytes16k)
    cartridge::writeStoredUpperHalf(bank, program.rom.data());
  else
    memcpy(bank, program.rom.data(), program.rom.size());
}

}  // namespace

void writeRomStream(LoadedProgram &rom, uint32_t bank) {
  if (rom.rom.size() == cartridge::romBytes16k) {
    rom.program.assign(cartridge::rom16kStreamLength, 0);
    cartridge::writeRom16kStream(rom.program.data(), rom.rom.data(), bank);
  } else {
    rom.program.assign(cartridge::romStartLength, 0);
    cartridge::writeRomStart(rom.program.data(), bank);
  }
  rom.packed = false;
}

// ROMs first: a ROM file may also read as a binary-load file.
const std::array<KindHandlers, 2> entryKinds = {{
    {cartridge::EntryKind::rom, normaliseAsRom, writeRom},
    {cartridge::EntryKind::program, normaliseAsProgram, writeProgram},
}};

const KindHandlers &handlersOf(cartridge::EntryKind kind) {
  for (const KindHandlers &handlers : entryKinds)
    if (handlers.kind == kind) return handlers;
  return entryKinds.front();
}

void writeRomBank(LoadedProgram &rom, uint32_t bank) {
  rom.romBank = bank;
  if (rom.rom.size() == cartridge::romBytes16k)
    cartridge::writeRom16kBank(rom.program.data(), rom.program.size(), bank);
  else
    cartridge::writeRomStart(rom.program.data(), bank);
}

}  // namespace builder
