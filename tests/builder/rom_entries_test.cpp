// Cartridge ROMs through whole builds: which files are ROMs and which are
// refused with a message (a table), the block of ROM banks at the top of
// the cartridge with the programs below it, more ROMs than free banks, and
// the kind table.

#include <gtest/gtest.h>

#include "carts.h"
#include "support.h"

namespace {

using cartridge::EntryKind;

// An 8 KB ROM that loops at $A000, its init at $A010 an RTS, with the
// trailer given; `fill` differs between ROMs.
Bytes romOf(uint8_t fill = 0x11, uint16_t start = 0xA000, uint8_t cart = 0, uint8_t flags = 4,
            uint16_t init = 0xA010) {
  Bytes rom(cartridge::romBytes8k, fill);
  rom[0] = 0x4C, rom[1] = 0x00, rom[2] = 0xA0;
  rom[0x10] = 0x60;
  const uint8_t trailer[] = {uint8_t(start), uint8_t(start >> 8), cart, flags, uint8_t(init), uint8_t(init >> 8)};
  std::copy(trailer, trailer + 6, rom.end() - 6);
  return rom;
}

Bytes carOf(uint32_t type, const Bytes &image) { return carFile(image, type); }

// A 16 KB ROM, its init at $8000 an RTS and its start at $A000 a loop,
// with the trailer given; each half a pattern of its own.
Bytes rom16Of(uint16_t init = 0x8000, uint8_t flags = 4) {
  Bytes rom(cartridge::romBytes16k);
  for (size_t i = 0; i < rom.size(); i++) rom[i] = uint8_t(i * 5 + (i >> 9));
  rom[0] = 0x60;
  rom[0x2000] = 0x4C, rom[0x2001] = 0x00, rom[0x2002] = 0xA0;
  const uint8_t trailer[] = {0x00, 0xA0, 0, flags, uint8_t(init), uint8_t(init >> 8)};
  std::copy(trailer, trailer + 6, rom.end() - 6);
  return rom;
}

TEST(RomEntries, WhichFilesAreRomsAndWhichAreRefused) {
  const Bytes plainRom = romOf();
  const Bytes short8k(plainRom.begin() + 1, plainRom.end());
  Bytes alsoProgram = romOf();
  alsoProgram[0] = 0xFF, alsoProgram[1] = 0xFF;  // a binary-load header too
  const struct {
    const char *what;
    Bytes file;
    const char *message;  // "" for none
    bool rom;             // placed as a ROM (else placed as a program, or not at all)
    bool placed;
  } cases[] = {
      {"a raw 8 KB ROM", romOf(), "", true, true},
      {"an 8 KB file that is also a binary-load file", alsoProgram, "", true, true},
      {"a CAR file of type 1", carOf(1, romOf()), "", true, true},
      {"a CAR file of type 1 of the wrong length", carOf(1, Bytes(4000, 0)),
       "Error with \"T\", a CAR file of type 1 that is not a standard 8 KB cartridge ROM with a valid "
       "trailer.",
       false, false},
      {"a CAR file of type 1 with CART not 0", carOf(1, romOf(0x11, 0xA000, 1)),
       "Error with \"T\", a CAR file of type 1 that is not a standard 8 KB cartridge ROM with a valid "
       "trailer.",
       false, false},
      {"a CAR file of type 3", carOf(3, Bytes(0x4000, 0)),
       "Error with \"T\", a CAR file of type 3, not a standard 8 KB or 16 KB cartridge.", false, false},
      {"a CAR file of type 42, too long to load",
       carOf(42, Bytes(cartridge::writtenProfile.imageLength(), 0)),
       "Error with \"T\", a CAR file of type 42, not a standard 8 KB or 16 KB cartridge.", false, false},
      {"a raw file with CART not 0", romOf(0x11, 0xA000, 1), "", false, false},
      {"a raw file whose init lies outside the window", romOf(0x11, 0xA000, 0, 4, 0x9FFF), "", false, false},
      {"a raw file whose start lies outside the window", romOf(0x11, 0x2000, 0, 4), "", false, false},
      {"a start outside the window that CARTFG does not use", romOf(0x11, 0x2000, 0, 0), "", true, true},
      {"a file a byte short of 8 KB", short8k, "", false, false},
      {"a raw 16 KB ROM", rom16Of(), "", true, true},
      {"a CAR file of type 2", carOf(2, rom16Of()), "", true, true},
      {"a 16 KB ROM whose init lies in its upper half", rom16Of(0xA003), "", true, true},
      {"a CAR file of type 2 of the wrong length", carOf(2, romOf()),
       "Error with \"T\", a CAR file of type 2 that is not a standard 16 KB cartridge ROM with a valid "
       "trailer.",
       false, false},
      {"a raw 16 KB file whose init lies below $8000", rom16Of(0x7FFF), "", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Build build = buildCartridge(dir, "P|p.xex\nT|t.bin\n", {{"p.xex", programOfLength(100)}, {"t.bin", c.file}});
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_EQ(messages(build.output), std::string(c.message) + (*c.message ? "\n" : ""));
    const uint8_t *image = build.cart.image();
    EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], c.placed ? 2 : 1) << "entry count";
    EXPECT_EQ(cartridge::kindByte(image, 1), uint8_t(c.rom ? EntryKind::rom : EntryKind::program));
    if (c.rom) {
      const bool car = cartridge::startsAsCar(c.file.data(), c.file.size());
      const Bytes rom = car ? Bytes(c.file.begin() + 16, c.file.end()) : c.file;
      if (rom.size() == cartridge::romBytes8k) {
        EXPECT_EQ(build.cart.bytes(126 * bankSize, bankSize), rom) << "the ROM in bank 126";
        continue;
      }
      // A 16 KB ROM: its upper half in bank 126, its init there the reset
      // hook and its flags diagnostic; its lower half and its own init and
      // flags in the stored stream.
      Bytes upper(rom.begin() + bankSize, rom.end());
      upper[bankSize - 2] = uint8_t(cartridge::resetHook), upper[bankSize - 1] = cartridge::resetHook >> 8;
      upper[bankSize - 3] |= atari::CARTFG_DIAGNOSTIC;
      EXPECT_EQ(build.cart.bytes(126 * bankSize, bankSize), upper);
      const uint32_t at = cartridge::writtenCartridge.readPosition(image, 1);
      const auto stream =
          cartridge::readRom16kEntry(image + at, cartridge::writtenCartridge.readPosition(image, 2) - at,
                                     image, cartridge::writtenProfile.banks);
      ASSERT_TRUE(stream.has_value());
      EXPECT_EQ(stream->bank, 126u);
      EXPECT_EQ(stream->rom, rom);
    }
  }
}

TEST(RomEntries, RomsStandAsABlockAtTheTopWithTheProgramsBelow) {
  TempDir dir;
  // Past the first page, so that bank 127 also holds further titles.
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (int k = 0; k < 30; k++) {
    const std::string name = "f" + std::to_string(k);
    const bool rom = k == 3 || k == 10 || k == 28;
    files.push_back({name, rom ? romOf(uint8_t(k)) : programOfLength(2000, uint8_t(k))});
    menu += "E" + std::to_string(k) + "|" + name + "\n";
  }
  Build build = buildCartridge(dir, menu, files);
  ASSERT_EQ(build.status, 0) << build.output;
  EXPECT_EQ(messages(build.output), "");
  const uint8_t *image = build.cart.image();
  const uint32_t expectedBank[] = {126, 125, 124};
  int rom = 0;
  for (uint32_t k = 0; k < 30; k++) {
    const bool isRom = cartridge::kindByte(image, k) == uint8_t(EntryKind::rom);
    EXPECT_EQ(isRom, k == 3 || k == 10 || k == 28) << k;
    if (!isRom) continue;
    const uint32_t at = cartridge::writtenCartridge.readPosition(image, k);
    EXPECT_EQ(cartridge::writtenCartridge.readPosition(image, k + 1) - at, cartridge::romStartLength) << k;
    EXPECT_EQ(cartridge::romStartBank(image + at, cartridge::romStartLength), expectedBank[rom]) << k;
    EXPECT_EQ(build.cart.bytes(expectedBank[rom] * bankSize, bankSize), romOf(uint8_t(k))) << k;
    rom++;
  }
  // The programs' data end below the lowest ROM bank: one list that does not
  // fit them does not reach into it.
  const uint32_t limit = cartridge::writtenCartridge.dataLimit({30, 3});
  EXPECT_EQ(limit, 124 * bankSize);
  EXPECT_LE(cartridge::writtenCartridge.readPosition(image, 30), limit);
}

TEST(RomEntries, AProgramThatWouldReachIntoTheRomBanksDoesNotFit) {
  TempDir dir;
  const uint32_t room = cartridge::writtenCartridge.dataLimit({2, 1}) - dataStart;
  Build build = buildCartridge(dir, "Big|big.xex\nROM|rom.bin\n",
                               {{"big.xex", programOfLength(room + 1)}, {"rom.bin", romOf()}}, {"--pack", "none"});
  EXPECT_EQ(messages(build.output), "Error with \"Big\", need 1 bytes.\n");
  Build fits = buildCartridge(dir, "Big|big.xex\nROM|rom.bin\n",
                              {{"big.xex", programOfLength(room - cartridge::romStartLength)}, {"rom.bin", romOf()}},
                              {"--pack", "none"});
  EXPECT_EQ(messages(fits.output), "");
}

TEST(RomEntries, MoreRomsThanFreeBanks) {
  TempDir dir;
  // Banks 126 down to 2 take ROMs: 125 of them; bank 1 keeps the data start.
  std::string menu;
  for (int k = 0; k < 127; k++) menu += "R" + std::to_string(k) + "|rom.bin\n";
  Build build = buildCartridge(dir, menu, {{"rom.bin", romOf()}});
  ASSERT_EQ(build.status, 0) << build.output;
  EXPECT_EQ(messages(build.output),
            "Error with \"R125\", no bank is free for its cartridge ROM.\n"
            "Error with \"R126\", no bank is free for its cartridge ROM.\n");
  const uint8_t *image = build.cart.image();
  EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], 125);
  EXPECT_EQ(cartridge::romStartBank(image + cartridge::writtenCartridge.readPosition(image, 124), cartridge::romStartLength), 2u);
}

// A 16 KB ROM takes its bank from the block and its stored stream from the
// data, whose room it counts; packed, its lower half is stored in less,
// and reads back whole.
TEST(RomEntries, ASixteenKilobyteRomTakesABankAndItsLowerHalfsRoom) {
  TempDir dir;
  const uint32_t room = cartridge::writtenCartridge.dataLimit({2, 1}) - dataStart;
  const Bytes zeros16 = [] {
    Bytes rom = rom16Of();
    std::fill(rom.begin() + 1, rom.begin() + 0x2000, 0);  // a lower half that packs well
    return rom;
  }();
  Build fits = buildCartridge(
      dir, "Big|big.xex\nROM|rom.bin\n",
      {{"big.xex", programOfLength(room - cartridge::rom16kStreamLength)}, {"rom.bin", zeros16}},
      {"--pack", "none"});
  EXPECT_EQ(messages(fits.output), "");
  Build plain = buildCartridge(
      dir, "Big|big.xex\nROM|rom.bin\n",
      {{"big.xex", programOfLength(room - cartridge::rom16kStreamLength + 1)}, {"rom.bin", zeros16}},
      {"--pack", "none"});
  EXPECT_EQ(messages(plain.output), "Error with \"ROM\", need 1 bytes.\n");
  Build packed = buildCartridge(
      dir, "Big|big.xex\nROM|rom.bin\n",
      {{"big.xex", programOfLength(room - cartridge::rom16kStreamLength + 1)}, {"rom.bin", zeros16}},
      {"--pack", "all"});
  const std::string out = messages(packed.output);
  EXPECT_NE(
      out.find("Packed \"ROM\", " + std::to_string(cartridge::rom16kStreamLength) + " bytes stored in "),
      std::string::npos)
      << out;
  const uint8_t *image = packed.cart.image();
  EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], 2);
  const uint32_t at = cartridge::writtenCartridge.readPosition(image, 1);
  const auto stream =
      cartridge::readRom16kEntry(image + at, cartridge::writtenCartridge.readPosition(image, 2) - at, image,
                                 cartridge::writtenProfile.banks);
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(stream->rom, zeros16);
}

// A ROM whose stream finds no room leaves no hole in the block: the ROMs
// after it move up, their streams naming their new banks.
TEST(RomEntries, ARomThatFindsNoRoomLeavesNoHoleInTheBlock) {
  TempDir dir;
  const uint32_t room = cartridge::writtenCartridge.dataLimit({4, 3}) - dataStart;
  // The program leaves room for the 8 KB ROM's start but not for the second
  // 16 KB ROM's stream.
  const uint32_t program = room - cartridge::rom16kStreamLength - 1000;
  Build build = buildCartridge(dir, "X|x.rom\nP|p.xex\nY|y.rom\nZ|z.rom\n",
                               {{"x.rom", rom16Of()},
                                {"p.xex", programOfLength(program)},
                                {"y.rom", rom16Of(0x8000, 5)},
                                {"z.rom", romOf()}},
                               {"--pack", "none"});
  ASSERT_EQ(build.status, 0) << build.output;
  EXPECT_NE(messages(build.output).find("Error with \"Y\", need "), std::string::npos) << build.output;
  const uint8_t *image = build.cart.image();
  EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], 3);
  const uint32_t z = cartridge::writtenCartridge.readPosition(image, 2);
  EXPECT_EQ(cartridge::romStartBank(image + z, cartridge::romStartLength), 125u) << "next to X's bank 126";
  EXPECT_EQ(build.cart.bytes(125 * bankSize, bankSize), romOf());
}

}  // namespace

namespace {

// More 16 KB ROMs than the cartridge holds with their lower halves: the
// first lines keep their banks and entries, as many as fit with the banks
// of those before them; each ROM after them gives its bank up, so that the
// data reach down to the block, and says what it needs.
TEST(RomEntries, MoreSixteenKilobyteRomsThanFitKeepTheFirstLines) {
  TempDir dir;
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (int k = 0; k < 100; k++) {
    Bytes rom = rom16Of();
    for (size_t i = 1; i < 0x2000; i++) rom[i] = uint8_t((i * 131 + k * 17) ^ (i >> 3));
    files.push_back({"r" + std::to_string(k) + ".rom", rom});
    menu += "R" + std::to_string(k) + "|r" + std::to_string(k) + ".rom\n";
  }
  Build build = buildCartridge(dir, menu, files, {"--pack", "none"});
  ASSERT_EQ(build.status, 0) << build.output;
  const uint8_t *image = build.cart.image();
  const uint32_t kept = image[cartridge::writtenLayout.entryCountOffset];
  const uint32_t end = cartridge::writtenCartridge.readPosition(image, kept);
  EXPECT_LE(end, cartridge::writtenCartridge.dataLimit({100, kept}));
  EXPECT_GT(end + cartridge::rom16kStreamLength, cartridge::writtenCartridge.dataLimit({100, kept + 1}))
      << "one more would not fit with its bank";
  EXPECT_GT(kept, 55u);
  for (uint32_t k = 0; k < kept; k++) {
    const uint32_t at = cartridge::writtenCartridge.readPosition(image, k);
    const auto stream = cartridge::readRom16kEntry(image + at, cartridge::writtenCartridge.readPosition(image, k + 1) - at,
                                                   image, cartridge::writtenProfile.banks);
    ASSERT_TRUE(stream.has_value()) << k;
    EXPECT_EQ(stream->bank, 126 - k) << "line order, from the top down";
    EXPECT_TRUE(stream->rom == files[k].second) << k;
  }
  const std::string out = messages(build.output);
  EXPECT_EQ(out.find("Error with \"R" + std::to_string(kept - 1) + "\""), std::string::npos);
  EXPECT_NE(out.find("Error with \"R" + std::to_string(kept) + "\", need "), std::string::npos) << out;
  EXPECT_NE(out.find("Error with \"R99\", need "), std::string::npos) << out;
}

}  // namespace
