// The tarvolin program from outside: command line, console output, exit
// status, the CAR file and how it is written.

#include <gtest/gtest.h>

#include <regex>

#include "support.h"

namespace {

// The whole menu binary. Its first menuBankLength bytes are bank 0 as it stands before a build
// writes into it, and the menu extension follows them, so an offset within bank 0 indexes this
// copy directly.
const Bytes menuImage(tarvolin_bin, tarvolin_bin + tarvolin_bin_len);

// The counts tried are none, one and four, on both sides of the two and three that build. Printing
// the usage counts as success, so the status is 0.
TEST(CommandLine, WrongArgumentCountsPrintTheUsageAndBuildNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"menu.txt"}, {"menu.txt", "logo.raw", "out.car", "more"}};
  for (const auto &args : cases) {
    TempDir dir;
    writeText(dir / "menu.txt", "Demo|demo.xex\n");
    RunResult run = runTarvolin(dir, args);
    SCOPED_TRACE(args.size());
    EXPECT_EQ(run.status, 0);
    // regex_match has to cover the complete output, so an extra message before or after the usage
    // fails the test. The date in the first line is matched by its shape alone, as it changes
    // between builds of the program.
    EXPECT_TRUE(std::regex_match(run.output,
                                 std::regex("Tarvolin - ver: [A-Z][a-z]{2} [0-9]{2} [0-9]{4}\n"
                                            "[^\n]+\n"
                                            "use:\ntarvolin \\[--pack auto\\|all\\|none\\] "
                                            "\\[--type 41\\|42\\|75\\|106\\|107\\|108\\|109\\|110\\|111\\] "
                                            "menu.txt \\[logo.raw\\] file.car\n\n")))
        << run.output;
    EXPECT_EQ(dir.list().size(), 1u) << "only menu.txt";
  }
}

TEST(CommandLine, TwoAndThreeArgumentsBuild) {
  TempDir dir;
  writeFile(dir / "logo.raw", Bytes(4096, 1));
  writeText(dir / "menu.txt", "");
  RunResult two = runTarvolin(dir, {"menu.txt", "two.car"});
  RunResult three = runTarvolin(dir, {"menu.txt", "logo.raw", "three.car"});
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(three.status, 0);
  EXPECT_EQ(messages(two.output), "");
  EXPECT_EQ(messages(three.output), "");
  BuiltCar withoutLogo{readFile(dir / "two.car")}, withLogo{readFile(dir / "three.car")};
  // Without a logo argument the area keeps the bytes of the menu binary. With a logo whose bytes
  // are all 1 the area becomes all $FF, so the logo's bytes are converted, not copied.
  EXPECT_EQ(withoutLogo.bytes(logoArea, logoAreaLength),
            Bytes(menuImage.begin() + logoArea, menuImage.begin() + logoArea + logoAreaLength));
  EXPECT_EQ(withLogo.bytes(logoArea, logoAreaLength), Bytes(logoAreaLength, 0xFF));
}

TEST(CarFile, HeaderChecksumAndMenuBank) {
  TempDir dir;
  Build build = buildCartridge(dir, "Demo|demo.xex\n", {{"demo.xex", programOfLength(1000)}});
  const Bytes &car = build.cart.car;
  // 16 header bytes and 128 banks of 8192 bytes: 16 + 1048576 = 1048592.
  ASSERT_EQ(car.size(), 1048592u);
  // The type is a big-endian 32-bit number behind the four letters, here 42.
  EXPECT_EQ(Bytes(car.begin(), car.begin() + 8), (Bytes{'C', 'A', 'R', 'T', 0, 0, 0, 42}));
  // The checksum adds up the image bytes alone, from offset 16 on. Even 1048576 bytes of $FF give
  // 267386880, so the 32-bit sum cannot wrap.
  uint32_t sum = 0;
  for (size_t i = 16; i < car.size(); i++) sum += car[i];
  // Stored big-endian. The first byte is widened to unsigned before the shift, because a value of
  // $80 or more shifted by 24 would not fit an int.
  uint32_t stored = uint32_t(car[8]) << 24 | car[9] << 16 | car[10] << 8 | car[11];
  EXPECT_EQ(stored, sum);
  EXPECT_EQ(Bytes(car.begin() + 12, car.begin() + 16), Bytes(4, 0));
  // Bank 0 is the menu bank image except where the build writes.
  for (uint32_t i = 0; i < menuBankLength; i++) {
    // Four ranges may differ from the menu binary: the entry table, the layout bytes from the mark
    // through the two-byte address of the further titles, the position tables and the title rows
    // of the page. The logo area is not among them, as this build has no logo. A new field that
    // the builder writes into bank 0 needs its own exception here.
    bool entryTableByte = i < cartridge::writtenLayout.slotCount() * slotSize;
    bool layoutByte =
        i >= cartridge::layoutMarkOffset && i < cartridge::writtenLayout.furtherTitlesOffset + 2;
    bool positionByte = i >= cartridge::writtenLayout.positionLowOffset &&
                        i < (cartridge::writtenLayout.positionBankOffset + 0x100);
    bool titleRowByte = i >= cartridge::writtenLayout.rowsOffset &&
                        i < cartridge::writtenLayout.rowsOffset +
                                cartridge::writtenLayout.pageRows * cartridge::writtenLayout.rowLength;
    if (!entryTableByte && !layoutByte && !positionByte && !titleRowByte)
      ASSERT_EQ(car[16 + i], menuImage[i]) << "bank 0 offset " << i;
  }
}

TEST(CarFile, BanksWithoutDataCarryTheTailWithTheirNumber) {
  TempDir dir;
  Build build = buildCartridge(dir, "Big|big.xex\n", {{"big.xex", programOfLength(20000)}});
  const uint8_t *image = build.cart.image();
  ASSERT_EQ(build.cart.car.size(), cartridge::writtenCarLength);
  // The pattern is the end of the menu bank itself. The other banks repeat it with a single byte
  // changed, the one at tailBankNumber.
  const uint8_t *tail = tarvolin_bin + cartridge::menuBankLength - tailLength;
  // The program covers bank 1, $A000 up to bank 3, $AE1F; banks 3 to 127
  // keep their tail, banks 1 and 2 lose it to the program.
  for (uint32_t bank = 3; bank < 128; bank++) {
    const uint8_t *end = image + bank * bankSize + bankSize - tailLength;
    SCOPED_TRACE(bank);
    for (uint32_t i = 0; i < tailLength; i++)
      ASSERT_EQ(end[i], i == tailBankNumber ? bank : tail[i]) << "tail byte " << i;
    if (bank >= 64) {
      // Bank 127 has less fill than the others, because the menu extension lies between the fill
      // and its tail.
      const uint32_t fill = bank == 127 ? extensionOffset % bankSize : bankSize - tailLength;
      for (uint32_t i = 0; i < fill; i++) ASSERT_EQ(image[bank * bankSize + i], 0xEA);
    }
  }
  EXPECT_EQ(image[bankSize - tailLength + tailBankNumber], 0xEA) << "bank 0 keeps the menu bank's byte";
  EXPECT_EQ(Bytes(image + extensionOffset, image + extensionOffset + extensionLength),
            Bytes(tarvolin_bin + menuBankLength, tarvolin_bin + menuBankLength + extensionLength))
      << "the menu extension below bank 127's tail";
  // These two banks lie wholly under the program: 20000 bytes from 8192 on end at 28192, past the
  // start of bank 3 at 24576.
  for (uint32_t bank = 1; bank <= 2; bank++)
    EXPECT_NE(Bytes(image + bank * bankSize + bankSize - tailLength, image + (bank + 1) * bankSize),
              Bytes(tail, tail + tailLength));
}

// Emulators start a type 42 cartridge with bank 127 selected: every bank a
// program does not reach must start the menu by itself.
TEST(CarFile, EveryBankWithoutDataStartsTheMenuInBankZero) {
  TempDir dir;
  // An empty list places no program, so all 128 banks must still have their tail.
  Build build = buildCartridge(dir, "");
  const uint8_t *image = build.cart.image();
  ASSERT_EQ(build.cart.car.size(), cartridge::writtenCarLength);
  // Once STA $D500 has switched banks, the processor fetches the next instruction from bank 0 at
  // the following address. The code therefore works only if bank 0 holds the same bytes at the
  // same place, which is why the loop below includes bank 0.
  const Bytes resetHook = {0x8D, 0x00, 0xD5, 0x4C, 0x77, 0xE4};  // STA $D500, JMP $E477
  const Bytes selectBankZero = {0xA9, 0x00, 0x8D, 0x00, 0xD5, 0x60};  // at $BFF4
  // Low byte first: run address $B000, a zero byte that marks a cartridge as present, the flags,
  // and the init address $BFF4. The system calls the init address first, so bank 0 is already
  // selected when it jumps to $B000.
  const Bytes header = {0x00, 0xB0, 0x00, 0x04, 0xF4, 0xBF};           // at $BFFA
  for (uint32_t bank = 0; bank < 128; bank++) {
    const uint8_t *end = image + bank * bankSize + bankSize - tailLength;  // $BFED
    SCOPED_TRACE(bank);
    EXPECT_EQ(Bytes(end, end + 6), resetHook);
    // Byte 6 is left out of the comparison, since it holds the bank number and differs from bank
    // to bank. The three pieces and this byte make up the 19 bytes from $BFED to $BFFF.
    EXPECT_EQ(Bytes(end + 7, end + 13), selectBankZero);
    EXPECT_EQ(Bytes(end + 13, end + 19), header);
  }
}

TEST(MenuList, ThatCannotBeOpenedWritesNothingAndFails) {
  TempDir dir;
  writeText(dir / "out.car", "earlier");
  RunResult run = runTarvolin(dir, {"missing.txt", "out.car"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messages(run.output), "Open Error \"missing.txt\".\n");
  EXPECT_EQ(readFile(dir / "out.car"), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  // A folder in place of the list gives the same message and status as a missing file, and no
  // output file appears.
  RunResult folder = runTarvolin(dir, {".", "new.car"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(messages(folder.output), "Open Error \".\".\n");
  EXPECT_FALSE(fileExists(dir / "new.car"));
}

TEST(SavingTheCar, OutputThatCannotBeOpenedFails) {
  TempDir dir;
  writeText(dir / "menu.txt", "");
  RunResult run = runTarvolin(dir, {"menu.txt", "no/such/folder/out.car"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messages(run.output), "Save Error \"no/such/folder/out.car\".\n");
  EXPECT_EQ(dir.list().size(), 1u);
}

// A write that fails part way (here: the file size limit) leaves the earlier
// file as it was and no partial file beside it.
TEST(SavingTheCar, WriteThatFallsShortKeepsTheEarlierFile) {
  // The limits stop the write before the first byte, inside the 16-byte header, right behind it,
  // in the middle of the banks and one byte before the end.
  const long long limits[] = {0, 10, 16, 500000, cartridge::writtenCarLength - 1};
  for (long long limit : limits) {
    SCOPED_TRACE(limit);
    TempDir dir;
    writeText(dir / "menu.txt", "");
    writeText(dir / "out.car", "earlier cartridge");
    RunOptions options;
    options.workingDir = dir.path();
    options.fileSizeLimit = limit;
    RunResult run = runProgram(tarvolinProgram(), {"menu.txt", "out.car"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(messages(run.output), "Save Error \"out.car\".\n");
    EXPECT_EQ(readFile(dir / "out.car"), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'c', 'a', 'r', 't',
                                                'r', 'i', 'd', 'g', 'e'}));
    EXPECT_EQ(dir.list().size(), 2u) << "menu.txt and out.car only";
  }
  // The counterpart to the loop: a limit of exactly the file's length succeeds, so the failures
  // above come from the missing room and not from running under a limit.
  TempDir dir;
  writeText(dir / "menu.txt", "");
  RunOptions options;
  options.workingDir = dir.path();
  options.fileSizeLimit = cartridge::writtenCarLength;
  RunResult run = runProgram(tarvolinProgram(), {"menu.txt", "out.car"}, options);
  EXPECT_EQ(run.status, 0) << "exactly enough room";
  EXPECT_EQ(readFile(dir / "out.car").size(), cartridge::writtenCarLength);
}

TEST(SavingTheCar, ReplacesAnEarlierFile) {
  TempDir dir;
  writeText(dir / "out.car", "earlier cartridge");
  Build build = buildCartridge(dir, "");
  EXPECT_EQ(build.status, 0);
  EXPECT_EQ(build.cart.car.size(), cartridge::writtenCarLength);
  EXPECT_EQ(dir.list().size(), 2u);
}

// Entries that fail are reported and the build goes on with status 0.
TEST(ExitStatus, FailedEntriesDoNotFailTheBuild) {
  TempDir dir;
  // One line for each kind of failure: a file that does not exist, an empty path and a program one
  // byte too long. The first two take no room, so the third is measured from the start of the data
  // and needs just 1 byte more.
  Build build = buildCartridge(dir, "A|missing.xex\nB|\nC|big.xex\n",
                               {{"big.xex", programOfLength(programLimit + 1)}});
  EXPECT_EQ(build.status, 0);
  EXPECT_EQ(messages(build.output),
            "Load Error \"missing.xex\".\nLoad Error \"\".\nError with \"C\", need 1 bytes.\n");
  EXPECT_EQ(build.cart.car.size(), cartridge::writtenCarLength);
}

#ifdef TARVOLIN_EXAMPLE_CAR
TEST(Examples, TheExampleCartridgeHoldsItsFourPrograms) {
  BuiltCar cart{readFile(TARVOLIN_EXAMPLE_CAR)};
  ASSERT_EQ(cart.car.size(), cartridge::writtenCarLength);
  // The first byte of a slot is $00 for an entry with a program and $80 for one without, so slot 4
  // with $80 shows that the list ends after four.
  for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(cart.slot(k)[0], 0x00) << k;
  EXPECT_EQ(cart.slot(4)[0], 0x80);
  // Entry A's title, "Witaj → Hello": the arrow is internal code $5F.
  EXPECT_EQ(cart.title(0)[6], 0x5F);
}
#endif

}  // namespace
