// The kinds of entry and the kind table.
#include "kinds.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "atari.h"
#include "cartridge.h"
#include "pack.h"
#include "programs.h"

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

uint8_t cartridgeChecksum(const uint8_t *last16) {
  unsigned sum = 0;
  for (int i = 0; i < 16; i++) sum = (sum & 0xFF) + (sum >> 8) + last16[i];
  return uint8_t(sum);
}

// --- 16 KB ROMs ----------------------------------------------------------------------

namespace {

constexpr uint32_t halfLength = romBytes16k / 2;
constexpr uint32_t cartadOffset = halfLength - 2;     // in the upper half
// In the start code: the operands of its STA $D5nn, its LDA #flags and its
// JMP to the init.
constexpr size_t startBankAt = 22, startFlagsAt = 31, startInitAt = 38;
constexpr uint32_t cartfgOffset = halfLength - 3;  // in the upper half

// The 6502 code of the 16 KB ROM start (kinds.h says what it does), assembled
// at rom16kStartAddress: a few opcodes, a label a position, a branch its
// offset from the byte after it.
class StartCode {
 public:
  std::vector<uint8_t> bytes;
  size_t bankAt = 0, flagsAt = 0, initAt = 0;

  uint16_t here() const { return uint16_t(rom16kStartAddress + bytes.size()); }
  void op(uint8_t opcode) { bytes.push_back(opcode); }
  void imm(uint8_t opcode, uint8_t value) { bytes.insert(bytes.end(), {opcode, value}); }
  void abs(uint8_t opcode, uint16_t address) {
    bytes.insert(bytes.end(), {opcode, uint8_t(address), uint8_t(address >> 8)});
  }
  // A branch back to `to`, or forward over `ahead` bytes.
  void back(uint8_t opcode, uint16_t to) { imm(opcode, uint8_t(to - (here() + 2))); }
  void over(uint8_t opcode, uint8_t ahead) { imm(opcode, ahead); }
};

enum : uint8_t {
  SEI = 0x78,
  CLI = 0x58,
  TXS = 0x9A,
  PHA = 0x48,
  INX = 0xE8,
  INY = 0xC8,
  DEX = 0xCA,
  LDA_IMM = 0xA9,
  LDX_IMM = 0xA2,
  LDY_IMM = 0xA0,
  AND_IMM = 0x29,
  LDA_ABS = 0xAD,
  STA_ABS = 0x8D,
  STX_ABS = 0x8E,
  STY_ABS = 0x8C,
  INC_ABS = 0xEE,
  STA_ZP = 0x85,
  STA_ZP_X = 0x95,
  STA_ABS_Y = 0x99,
  BNE = 0xD0,
  BPL = 0x10,
  JMP = 0x4C,
  JSR = 0x20,
};

std::vector<uint8_t> rom16kStartCode(uint32_t bank, uint8_t flags, uint16_t init, uint16_t returnTo,
                                     uint8_t checksum) {
  using namespace atari;
  StartCode c;
  c.op(SEI);
  // Port B and BASICF as the cold start sets them: BASIC on, or off with
  // OPTION held.
  c.imm(LDX_IMM, 0xFD);
  c.imm(LDY_IMM, 0);
  c.abs(LDA_ABS, CONSOL);
  c.imm(AND_IMM, CONSOL_OPTION);
  c.over(BNE, 3);
  c.imm(LDX_IMM, PORTB_POWER_ON);
  c.op(INY);
  c.abs(STX_ABS, PORTB);
  c.abs(STY_ABS, BASICF);
  c.bankAt = c.bytes.size() + 1;
  c.abs(STA_ABS, uint16_t(bankSelect + bank));  // the ROM's bank on
  // TRIG3 is 1 from here: the OS's copy follows at once, so that no vertical
  // blank finds them apart (the OS would hang waiting for RESET).
  c.abs(LDA_ABS, TRIG3);
  c.abs(STA_ABS, GINTLK);
  // A diagnostic cartridge: entered at once, nothing else set up. (The
  // ROM's own flags: its bank says diagnostic whatever they are.)
  c.flagsAt = c.bytes.size() + 1;
  c.imm(LDA_IMM, flags);
  c.over(BPL, 6);
  c.imm(LDX_IMM, 0xFF);
  c.op(TXS);
  c.initAt = c.bytes.size() + 1;
  c.abs(JMP, init);
  // The RAM the cold start clears that holds no OS variable: $0080..$00FF,
  // $0480..$04FF, then the pages $05..$7F.
  c.imm(LDA_IMM, 0);
  c.abs(STA_ABS, SDMCTL);  // the display off while it clears; the screen's open puts it on
  c.abs(STA_ABS, DMACTL);
  c.imm(LDX_IMM, 0x80);
  const uint16_t zeroPage = c.here();
  c.imm(STA_ZP_X, 0x00);
  c.op(INX);
  c.back(BNE, zeroPage);
  c.imm(LDY_IMM, 0x80);
  const uint16_t page4 = c.here();
  c.abs(STA_ABS_Y, 0x0400);
  c.op(INY);
  c.back(BNE, page4);
  c.imm(LDX_IMM, uint8_t((lowerHalfStart >> 8) - 0x05));
  const uint16_t pages = c.here();
  c.abs(STA_ABS_Y, 0x0500);  // its page byte counts up
  c.op(INY);
  c.back(BNE, pages);
  c.abs(INC_ABS, uint16_t(pages + 2));
  c.op(DEX);
  c.back(BNE, pages);
  // The OS's variables as its cold start leaves them with this cartridge.
  c.imm(LDA_IMM, lowerHalfStart >> 8);
  c.imm(STA_ZP, uint8_t(RAMTOP));
  c.abs(STA_ABS, RAMSIZ);
  c.imm(LDA_IMM, checksum);
  c.abs(STA_ABS, CARTCK);
  c.imm(LDA_IMM, 1);
  c.imm(STA_ZP, uint8_t(TRAMSZ));
  c.imm(LDA_IMM, 0);
  c.abs(STA_ABS, COLDST);
  for (uint16_t zp : {WARMST, BOOTQ, DOSINI, uint16_t(DOSINI + 1), CASINI, uint16_t(CASINI + 1)})
    c.imm(STA_ZP, uint8_t(zp));
  c.imm(LDA_IMM, 0xFF);
  c.abs(STA_ABS, CH);
  // The screen editor anew below the new RAMTOP.
  c.imm(LDX_IMM, 0);
  c.imm(LDA_IMM, CIO_CLOSE);
  c.abs(STA_ABS, ICCOM0);
  c.abs(JSR, CIOV);
  c.imm(LDX_IMM, 0);
  c.imm(LDA_IMM, CIO_OPEN);
  c.abs(STA_ABS, ICCOM0);
  const size_t nameAt = c.bytes.size() + 1;
  c.imm(LDA_IMM, 0);  // the name's address, low
  c.abs(STA_ABS, ICBAL0);
  c.imm(LDA_IMM, rom16kStartAddress >> 8);
  c.abs(STA_ABS, uint16_t(ICBAL0 + 1));
  c.imm(LDA_IMM, CIO_READ_WRITE);
  c.abs(STA_ABS, ICAX1_0);
  c.abs(STX_ABS, ICAX2_0);  // X = 0
  c.abs(JSR, CIOV);
  // The ROM's init, with the stack empty, returning to its start.
  c.imm(LDX_IMM, 0xFF);
  c.op(TXS);
  c.imm(LDA_IMM, uint8_t(returnTo >> 8));
  c.op(PHA);
  c.imm(LDA_IMM, uint8_t(returnTo));
  c.op(PHA);
  c.op(CLI);
  c.abs(JMP, init);
  c.bytes[nameAt] = uint8_t(c.here());
  c.bytes.insert(c.bytes.end(), {'E', ':', EOL});
  static_assert(rom16kStartAddress + rom16kStartLength <= loaderAreaStart,
                "the start code lies below the loader's area, which holds the start wait that enters it");
  // The lengths and places kinds.h and readRom16kStream count on.
  if (c.bytes.size() != rom16kStartLength || c.bankAt != startBankAt || c.flagsAt != startFlagsAt ||
      c.initAt != startInitAt)
    abort();
  return c.bytes;
}

}  // namespace

void writeStoredUpperHalf(uint8_t *bank, const uint8_t *rom16k) {
  memcpy(bank, rom16k + halfLength, halfLength);
  bank[cartadOffset] = uint8_t(resetHook);
  bank[cartadOffset + 1] = uint8_t(resetHook >> 8);
  bank[cartfgOffset] |= atari::CARTFG_DIAGNOSTIC;
}

void writeRom16kStream(uint8_t *stream, const uint8_t *rom16k, uint32_t bank) {
  uint8_t upper[halfLength];
  writeStoredUpperHalf(upper, rom16k);
  const RomTrailer trailer = readTrailer(rom16k, romBytes16k);
  const uint16_t returnTo = uint16_t((trailer.starts() ? trailer.start : resetHook) - 1);
  const std::vector<uint8_t> code =
      rom16kStartCode(bank, trailer.flags, trailer.init, returnTo, cartridgeChecksum(upper + halfLength - 16));
  uint8_t *at = stream;
  auto word = [&](uint16_t w) {
    *at++ = uint8_t(w);
    *at++ = uint8_t(w >> 8);
  };
  word(0xFFFF);
  word(lowerHalfStart);
  word(lowerHalfEnd);
  memcpy(at, rom16k, halfLength);
  at += halfLength;
  word(rom16kStartAddress);
  word(uint16_t(rom16kStartAddress + code.size() - 1));
  memcpy(at, code.data(), code.size());
  at += code.size();
  word(atari::RUNAD);
  word(atari::RUNAD + 1);
  word(rom16kStartAddress);
}

void writeRom16kBank(uint8_t *stream, size_t length, uint32_t bank) {
  stream[length - (rom16kStreamLength - rom16kPackedPart) + 4 + startBankAt] = uint8_t(bankSelect + bank);
}

std::optional<Rom16kStream> readRom16kStream(const uint8_t *stream, size_t length, const uint8_t *image,
                                             uint32_t banks) {
  if (length != rom16kStreamLength) return std::nullopt;
  constexpr size_t codeAt = 2 + 4 + halfLength + 4;
  // The bank, the flags and the init from their places in the code, checked by
  // writing the stream again from the ROM they give.
  const uint8_t *code = stream + codeAt;
  Rom16kStream r;
  r.bank = code[startBankAt];
  if (code[startBankAt + 1] != bankSelect >> 8 || r.bank >= banks) return std::nullopt;
  r.init = uint16_t(code[startInitAt] | code[startInitAt + 1] << 8);
  r.rom.resize(romBytes16k);
  memcpy(r.rom.data(), stream + 6, halfLength);
  memcpy(r.rom.data() + halfLength, image + r.bank * bankSize, halfLength);
  r.rom[halfLength + cartadOffset] = uint8_t(r.init);
  r.rom[halfLength + cartadOffset + 1] = uint8_t(r.init >> 8);
  r.rom[halfLength + cartfgOffset] = code[startFlagsAt];
  std::vector<uint8_t> expected(rom16kStreamLength);
  writeRom16kStream(expected.data(), r.rom.data(), r.bank);
  if (memcmp(expected.data(), stream, length) != 0) return std::nullopt;
  return r;
}

std::optional<Rom16kStream> readRom16kEntry(const uint8_t *stored, size_t length, const uint8_t *image,
                                            uint32_t banks, bool *packed) {
  const std::optional<std::vector<uint8_t>> plain = unpackProgram(stored, length);
  if (!plain) return std::nullopt;
  if (packed) *packed = plain->size() != length;
  return readRom16kStream(plain->data(), plain->size(), image, banks);
}

}  // namespace cartridge
