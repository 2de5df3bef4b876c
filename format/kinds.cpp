// The kinds of entry and the kind table.
#include "kinds.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "atari.h"
#include "cartridge.h"

namespace cartridge {

static_assert(kindTable >= writtenLayout.positionBankOffset + 0x100 &&
              kindTable + writtenLayout.maxEntries <= 0x1000,
              "the kind table lies between the position tables and the menu's code");

const char *kindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::program: return "program";
    case EntryKind::rom: return "rom";
  }
  return "unknown";
}

std::optional<EntryKind> kindOf(uint8_t byte) {
  switch (EntryKind(byte)) {
    case EntryKind::program:
    case EntryKind::rom: return EntryKind(byte);
  }
  return std::nullopt;
}

void writeKinds(uint8_t *image, const EntryKind *kinds, uint32_t count) {
  for (uint32_t i = 0; i < writtenLayout.maxEntries; i++) image[kindTable + i] = i < count ? uint8_t(kinds[i]) : 0;
}

RomTrailer readTrailer(const uint8_t *rom, uint32_t length) {
  const uint8_t *t = rom + length - trailerLength;
  RomTrailer trailer;
  trailer.start = uint16_t(t[0] | t[1] << 8);
  trailer.cart = t[2];
  trailer.flags = t[3];
  trailer.init = uint16_t(t[4] | t[5] << 8);
  return trailer;
}

bool trailerValid(const RomTrailer &trailer, uint32_t length) {
  const uint16_t first = romWindowStart(length);
  auto inside = [&](uint16_t address) { return address >= first && address <= windowEnd; };
  return trailer.cart == 0 && inside(trailer.init) && (!trailer.starts() || inside(trailer.start));
}

RomFile readRomFile(const uint8_t *file, size_t length) {
  RomFile r;
  if (startsAsCar(file, length) && length >= carHeaderLength) {
    r.carType = uint32_t(file[4]) << 24 | uint32_t(file[5]) << 16 | uint32_t(file[6]) << 8 | file[7];
    if (r.carType != carTypeRom8k && r.carType != carTypeRom16k) {
      r.verdict = RomFile::Verdict::otherCarType;
      return r;
    }
    r.rom = file + carHeaderLength;
    r.length = uint32_t(std::min<size_t>(length - carHeaderLength, UINT32_MAX));
    const uint32_t expected = r.carType == carTypeRom8k ? romBytes8k : romBytes16k;
    r.verdict = r.length == expected && trailerValid(readTrailer(r.rom, r.length), r.length)
                    ? RomFile::Verdict::rom
                    : RomFile::Verdict::damaged;
    return r;
  }
  if ((length == romBytes8k || length == romBytes16k) && trailerValid(readTrailer(file, uint32_t(length)), uint32_t(length))) {
    r.verdict = RomFile::Verdict::rom;
    r.rom = file;
    r.length = uint32_t(length);
  }
  return r;
}

void writeRomStart(uint8_t *stream, uint32_t bank) {
  const uint16_t select = uint16_t(bankSelect + bank);
  const uint8_t bytes[romStartLength] = {
      0xFF, 0xFF,
      uint8_t(romStartAddress), uint8_t(romStartAddress >> 8),
      uint8_t(romStartAddress + 5), uint8_t((romStartAddress + 5) >> 8),
      0x8D, uint8_t(select), uint8_t(select >> 8),                        // STA $D500 + bank
      0x4C, uint8_t(atari::COLDSV), uint8_t(atari::COLDSV >> 8),          // JMP COLDSV
      uint8_t(atari::RUNAD), uint8_t(atari::RUNAD >> 8),
      uint8_t(atari::RUNAD + 1), uint8_t((atari::RUNAD + 1) >> 8),
      uint8_t(romStartAddress), uint8_t(romStartAddress >> 8),
  };
  memcpy(stream, bytes, romStartLength);
}

std::optional<uint32_t> romStartBank(const uint8_t *stream, uint32_t length) {
  if (length != romStartLength) return std::nullopt;
  const uint32_t bank = stream[7];
  if (stream[8] != bankSelect >> 8 || bank >= 0x80) return std::nullopt;
  uint8_t expected[romStartLength];
  writeRomStart(expected, bank);
  if (memcmp(expected, stream, romStartLength) != 0) return std::nullopt;
  return bank;
}

}  // namespace cartridge
