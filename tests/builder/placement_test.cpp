// Entry placement through whole builds: where programs land, what the entry
// tables and the title rows hold, what happens to lines that yield no
// program, and entries past the first page.

#include <gtest/gtest.h>

#include "support.h"

namespace {

void expectProgramAt(const BuiltCar &cart, uint32_t offset, const Bytes &program) {
  EXPECT_EQ(cart.bytes(offset, uint32_t(program.size())), program) << "program at " << offset;
}

TEST(Placement, OneProgram) {
  TempDir dir;
  Bytes demo = programOfLength(1000);
  Build build = buildCartridge(dir, "Demo|demo.xex\n", {{"demo.xex", demo}});
  EXPECT_EQ(messages(build.output), "");
  EXPECT_EQ(build.cart.slot(0), (Bytes{0x00, 0x01, 0xA0, 0x00}));
  for (uint32_t k = 1; k <= 26; k++) EXPECT_EQ(build.cart.slot(k), (Bytes{0x80, 0x01, 0xA3, 0xE8})) << k;
  expectProgramAt(build.cart, dataStart, demo);
  EXPECT_EQ(build.cart.bytes(dataStart + 1000, 1), Bytes{0xEA});
  Bytes title0 = build.cart.title(0);
  EXPECT_EQ(Bytes(title0.begin(), title0.begin() + 5),
            (Bytes{0x24, 0x65, 0x6D, 0x6F, 0x00}));
  for (uint32_t k = 1; k < 26; k++) EXPECT_EQ(build.cart.title(k), Bytes(titleCells, 0x00)) << k;
}

TEST(Placement, TwoProgramsBackToBack) {
  TempDir dir;
  Bytes first = programOfLength(1000, 1), second = programOfLength(500, 2);
  Build build = buildCartridge(dir, "One|1.xex\nTwo|2.xex\n", {{"1.xex", first}, {"2.xex", second}});
  EXPECT_EQ(build.cart.slot(1), position(false, 9192));
  for (uint32_t k = 2; k <= 26; k++) EXPECT_EQ(build.cart.slot(k), position(true, 9692)) << k;
  expectProgramAt(build.cart, 8192, first);
  expectProgramAt(build.cart, 9192, second);
}

// A line that yields no program takes no entry and no room: the entries
// after it move up, so its letter goes to the next program.
TEST(Placement, ALineWithoutAProgramTakesNoEntryAndTheNextMovesUp) {
  TempDir dir;
  Bytes first = programOfLength(1000, 1), second = programOfLength(500, 2);
  Build build = buildCartridge(dir, "One|1.xex\nno bar here\nThree|3.xex\n", {{"1.xex", first}, {"3.xex", second}});
  EXPECT_EQ(build.cart.slot(1), position(false, 9192));
  EXPECT_EQ(build.cart.slot(2), position(true, 9692));
  expectProgramAt(build.cart, 9192, second);
  EXPECT_EQ(build.cart.title(1)[0], 0x34) << "T of Three, as entry B";
  EXPECT_EQ(build.cart.title(2), Bytes(titleCells, 0x00));
  EXPECT_EQ(build.cart.image()[cartridge::writtenLayout.entryCountOffset], 2);
}

TEST(Placement, TwentySixPrograms) {
  TempDir dir;
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (int k = 0; k < 26; k++) {
    std::string name = std::string(1, char('a' + k)) + ".xex";
    menu += "P" + std::to_string(k) + "|" + name + "\n";
    files.push_back({name, programOfLength(300 + k, uint8_t(k))});
  }
  Build build = buildCartridge(dir, menu, files);
  uint32_t at = dataStart;
  for (uint32_t k = 0; k < 26; k++) {
    EXPECT_EQ(build.cart.slot(k), position(false, at)) << k;
    expectProgramAt(build.cart, at, files[k].second);
    EXPECT_EQ(build.cart.title(k)[0], 0x30) << k;  // P
    at += 300 + k;
  }
  EXPECT_EQ(build.cart.slot(26), position(true, at));
}

TEST(Placement, APositionOnABankBoundaryNamesTheNextBank) {
  TempDir dir;
  Bytes whole = programOfLength(bankSize, 1), next = programOfLength(40, 2);
  Build build = buildCartridge(dir, "Bank|bank.xex\nNext|next.xex\n", {{"bank.xex", whole}, {"next.xex", next}});
  EXPECT_EQ(build.cart.slot(1), (Bytes{0x00, 0x02, 0xA0, 0x00}));
  expectProgramAt(build.cart, dataStart, whole);
  expectProgramAt(build.cart, 2 * bankSize, next);
}

// A file of the largest size with no run address gets the run segment and
// fills the data banks to the limit, right below the menu extension and
// bank 127's tail, which stay.
TEST(Placement, AProgramEndingExactlyAtTheDataLimitFits) {
  TempDir dir;
  Bytes largest = programOfLength(programLimit, 1, false);
  ASSERT_EQ(largest.size(), programLimit);
  Bytes small = programOfLength(50);
  // Plain: packing would make room for the small one.
  Build build = buildCartridge(dir, "Full|full.xex\nSmall|small.xex\n", {{"full.xex", largest}, {"small.xex", small}},
                               {"--pack", "none"});
  EXPECT_EQ(messages(build.output), "Error with \"Small\", need 50 bytes.\n");
  EXPECT_EQ(build.cart.slot(1), (Bytes{0x80, 0x7F, 0xB7, 0x61}));
  EXPECT_EQ(build.cart.slot(2), (Bytes{0x80, 0x7F, 0xB7, 0x61}));
  expectProgramAt(build.cart, dataStart, largest);
  EXPECT_EQ(build.cart.bytes(cartridge::writtenCartridge.dataLimit({}) - 6, 6),
            (Bytes{0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20}));
  EXPECT_EQ(build.cart.bytes(extensionOffset, extensionLength),
            Bytes(tarvolin_bin + menuBankLength, tarvolin_bin + menuBankLength + extensionLength))
      << "the menu extension";
  EXPECT_EQ(extensionOffset + extensionLength, cartridge::writtenCartridge.lastTail());
  // Every bank the profile says keeps its tail, the last among them, has it
  // whole, the full data banks notwithstanding.
  for (uint32_t bank : cartridge::writtenProfile.tailBanks) {
    if (bank == 0) continue;
    Bytes tail = build.cart.bytes(dataStart - tailLength, tailLength);  // bank 0's
    tail[tailBankNumber] = uint8_t(bank);
    EXPECT_EQ(build.cart.bytes(bank * bankSize + cartridge::tailStart, tailLength), tail)
        << "bank " << bank << " keeps its tail";
  }
}

TEST(Placement, AProgramTooLargeForTheRoomLeftIsReportedAndSkipped) {
  TempDir dir;
  Bytes first = programOfLength(300000, 1);
  Bytes large = programOfLength(cartridge::writtenCartridge.dataLimit({}) - dataStart - 300000 + 100,
                                2);  // ends 100 past the limit
  Bytes small = programOfLength(50, 3);
  Build build = buildCartridge(dir, "First|1.xex\nLarge|2.xex\nSmall|3.xex\n",
                               {{"1.xex", first}, {"2.xex", large}, {"3.xex", small}}, {"--pack", "none"});
  EXPECT_EQ(messages(build.output), "Error with \"Large\", need 100 bytes.\n");
  uint32_t p = dataStart + 300000;
  EXPECT_EQ(build.cart.slot(1), position(false, p)) << "Small is entry B";
  EXPECT_EQ(build.cart.slot(2), position(true, p + 50));
  expectProgramAt(build.cart, p, small);
  EXPECT_EQ(build.cart.title(2), Bytes(titleCells, 0x00));
}

// Files longer than the largest program are not cut: the message says how
// far the whole file would pass the data limit where it would have started,
// and at least how far it passes the largest program.
TEST(Placement, AFileLongerThanTheLargestProgramIsNotPlaced) {
  struct Case {
    const char *name;
    uint32_t before;  // length of the program placed in front, 0 for none
    uint32_t length;
    int need;
  } cases[] = {
      {"one byte over, first", 0, programLimit + 1, 1},
      {"far over, first", 0, 1100000, 1100000 - int(programLimit)},
      {"behind another", 100000, 1000000,
       int(dataStart + 100000 + 1000000 - cartridge::writtenCartridge.dataLimit({}))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string menu;
    std::vector<std::pair<std::string, Bytes>> files = {{"long.xex", programOfLength(c.length, 2)},
                                                        {"small.xex", programOfLength(20, 3)}};
    if (c.before) {
      menu = "Before|before.xex\n";
      files.push_back({"before.xex", programOfLength(c.before, 1)});
    }
    menu += "Long|long.xex\nSmall|small.xex\n";
    Build build = buildCartridge(dir, menu, files, {"--pack", "none"});
    uint32_t k = c.before ? 1 : 0;
    uint32_t p = dataStart + c.before;
    EXPECT_EQ(messages(build.output), "Error with \"Long\", need " + std::to_string(c.need) + " bytes.\n");
    EXPECT_EQ(build.cart.slot(k), position(false, p)) << "Small takes the entry";
    EXPECT_EQ(build.cart.slot(k + 1), position(true, p + 20));
    expectProgramAt(build.cart, p, files[1].second);
  }
}

TEST(Placement, FilesThatAreNoProgramLeaveTheirEntryEmpty) {
  TempDir dir;
  Bytes good = programOfLength(100);
  Build build = buildCartridge(dir,
                               "Good|good.xex\nMissing|missing.xex\nEmpty|empty.xex\nOne|one.xex\n"
                               "Text|text.xex\nHeader only|header.xex\nFolder|.\nNo path|\n",
                               {{"good.xex", good},
                                {"empty.xex", {}},
                                {"one.xex", {0xFF}},
                                {"text.xex", {'h', 'e', 'l', 'l', 'o'}},
                                {"header.xex", {0xFF, 0xFF}}});
  EXPECT_EQ(messages(build.output), "Load Error \"missing.xex\".\nLoad Error \".\".\nLoad Error \"\".\n");
  for (uint32_t k = 1; k <= 26; k++) EXPECT_EQ(build.cart.slot(k), position(true, dataStart + 100)) << k;
  for (uint32_t k = 1; k < 8; k++) EXPECT_EQ(build.cart.title(k), Bytes(titleCells, 0x00)) << k;
}

// Letters follow the placed programs, not the lines: the first program is
// entry A whatever lines without one come before it.
TEST(Placement, TheFirstPlacedProgramIsEntryA) {
  const struct {
    const char* list;
    uint32_t length;
    uint8_t titleCode;  // the title's first character
  } cases[] = {
      {"\nB|b.xex\n", 100, 0x22},                                 // B, after an empty line
      {"\n\nno bar\nX|missing.xex\nY|\nF|b.xex\n", 64, 0x26},  // F, on line six
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    TempDir dir;
    Bytes program = programOfLength(c.length);
    Build build = buildCartridge(dir, c.list, {{"b.xex", program}});
    EXPECT_EQ(build.cart.slot(0), position(false, dataStart));
    EXPECT_EQ(build.cart.slot(1), position(true, dataStart + c.length));
    EXPECT_EQ(build.cart.title(0)[0], c.titleCode);
    expectProgramAt(build.cart, dataStart, program);
    for (uint32_t k = 1; k < 26; k++) EXPECT_EQ(build.cart.title(k), Bytes(titleCells, 0x00)) << k;
  }
}

// Builds in one process: each starts again with entry A, and the library
// gives what the program writes.
TEST(Placement, EveryBuildInOneProcessStartsAtEntryA) {
  TempDir dir;
  const std::string menu = "One|1.xex\nTwo|2.xex\n";
  const Bytes one = programOfLength(100, 1), two = programOfLength(200, 2);
  builder::BuildInput input;
  input.listName = "menu.txt";
  input.list.bytes = Bytes(menu.begin(), menu.end());
  input.loadProgram = [&](const std::string &path, uint32_t) {
    return builder::ProgramFile::loaded(path == "1.xex" ? one : two);
  };
  builder::BuildResult a = builder::buildCartridge(input), b = builder::buildCartridge(input);
  ASSERT_TRUE(a.writable());
  EXPECT_EQ(BuiltCar{a.car}.slot(1), position(false, dataStart + 100));
  EXPECT_EQ(a.car, b.car);
  EXPECT_EQ(a.entries[1].start, b.entries[1].start);
  EXPECT_EQ(a.car, buildCartridge(dir, menu, {{"1.xex", one}, {"2.xex", two}}).cart.car);
}

}  // namespace

namespace {

// 26 programs of different lengths, some across bank boundaries: a list
// that fits the way cartridges were laid out before pages.
std::pair<std::string, std::vector<std::pair<std::string, Bytes>>> twentySixLines() {
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (int k = 0; k < 26; k++) {
    std::string name = std::string(1, char('a' + k)) + ".xex";
    menu += "Titel " + std::to_string(k) + " äöü|" + name + "\n";
    files.push_back({name, programOfLength(1500 + 1201 * uint32_t(k), uint8_t(7 * k))});
  }
  return {menu, files};
}

uint64_t fnv1a(const uint8_t *bytes, size_t length, uint64_t hash = 0xCBF29CE484222325ull) {
  for (size_t i = 0; i < length; i++) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

}  // namespace

// A list that fits the old way keeps its programs where the builder before
// pages put them: the entry table, and banks 1 to 127 with the menu
// extension's bytes as fill bytes, hash as the builder of that time wrote
// them.
TEST(Placement, TwentySixLinesThatFitTheOldWayLieAsBefore) {
  TempDir dir;
  auto [menu, files] = twentySixLines();
  Build build = buildCartridge(dir, menu, files);
  ASSERT_EQ(messages(build.output), "");
  Bytes withoutExtension(build.cart.image(), build.cart.image() + cartridge::writtenProfile.imageLength());
  std::fill_n(withoutExtension.begin() + extensionOffset, extensionLength, fillByte);
  const uint8_t *image = withoutExtension.data();
  const struct {
    const char *region;
    uint32_t from, to;
    uint64_t before;
  } regions[] = {
      {"entry table", cartridge::entryTable, cartridge::slotAt(cartridge::writtenLayout.slotCount()),
       0xf197368e1474a9efull},
      {"banks 1 to 127", dataStart, cartridge::writtenProfile.imageLength(), 0xd552201daa8190c9ull},
  };
  for (const auto &r : regions) EXPECT_EQ(fnv1a(image + r.from, r.to - r.from), r.before) << r.region;
  EXPECT_EQ(image[cartridge::layoutMarkOffset], cartridge::wideLayout.version);
  EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], 26);
}

// Past 26 entries: the first page as before, every position in the position
// tables, and the further titles in bank 127 right below its tail, the data
// limit below them.
TEST(Placement, EntriesPastTheFirstPageHaveTheirTitlesInBank127) {
  TempDir dir;
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  const uint32_t n = 60;
  for (uint32_t k = 0; k < n; k++) {
    std::string name = "p" + std::to_string(k) + ".xex";
    menu += "Entry " + std::to_string(k) + "|" + name + "\n";
    files.push_back({name, programOfLength(100 + k, uint8_t(k))});
  }
  Build build = buildCartridge(dir, menu, files);
  ASSERT_EQ(messages(build.output), "");
  const uint8_t *image = build.cart.image();
  EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], n);
  const uint32_t titles = cartridge::writtenCartridge.dataLimit({n});
  EXPECT_EQ(titles, extensionOffset - (n - 26) * cartridge::writtenLayout.titleCells);
  EXPECT_EQ(image[cartridge::writtenLayout.furtherTitlesOffset] |
                image[cartridge::writtenLayout.furtherTitlesOffset + 1] << 8,
            cartridge::cpuAddress(titles));
  uint32_t at = dataStart;
  for (uint32_t k = 0; k <= n; k++) {
    EXPECT_EQ(cartridge::writtenCartridge.readPosition(image, k), at) << "position " << k;
    if (k < n) expectProgramAt(build.cart, at, files[k].second);
    at += 100 + k;
  }
  for (uint32_t k = 0; k <= 26; k++)
    EXPECT_EQ(build.cart.slot(k), position(false, cartridge::writtenCartridge.readPosition(image, k))) << k;
  for (uint32_t k = 0; k < n; k++) {
    const uint8_t *cells = image + cartridge::writtenCartridge.titleCellsAt(n, k);
    EXPECT_EQ(cartridge::decodeTitle(cells, cartridge::writtenLayout.titleCells),
              "Entry " + std::to_string(k))
        << k;
    if (k >= 26)
      EXPECT_EQ(cartridge::writtenCartridge.titleCellsAt(n, k),
                titles + (k - 26) * cartridge::writtenLayout.titleCells);
  }
}

// The room: a program may end right below the further titles, which end
// right below bank 127's tail; one more byte does not fit.
TEST(Placement, TheLastProgramMayEndRightBelowTheFurtherTitles) {
  for (uint32_t over : {0u, 1u}) {
    SCOPED_TRACE(over ? "one byte over" : "exactly");
    TempDir dir;
    std::string menu;
    std::vector<std::pair<std::string, Bytes>> files;
    const uint32_t n = 30, small = 200;
    for (uint32_t k = 0; k + 1 < n; k++) {
      std::string name = "p" + std::to_string(k) + ".xex";
      menu += "E" + std::to_string(k) + "|" + name + "\n";
      files.push_back({name, programOfLength(small, uint8_t(k))});
    }
    const uint32_t last = cartridge::writtenCartridge.dataLimit({n}) - dataStart - (n - 1) * small + over;
    menu += "Last|last.xex\n";
    files.push_back({"last.xex", programOfLength(last, 99)});
    Build build = buildCartridge(dir, menu, files, {"--pack", "none"});
    const uint8_t *image = build.cart.image();
    if (over) {
      EXPECT_EQ(messages(build.output), "Error with \"Last\", need 1 bytes.\n");
      continue;
    }
    EXPECT_EQ(messages(build.output), "");
    EXPECT_EQ(cartridge::writtenCartridge.readPosition(image, n), cartridge::writtenCartridge.dataLimit({n}));
    expectProgramAt(build.cart, dataStart + (n - 1) * small, files.back().second);
    EXPECT_EQ(cartridge::decodeTitle(image + cartridge::writtenCartridge.dataLimit({n}),
                                     cartridge::writtenLayout.titleCells),
              "E26");
    Bytes tail = build.cart.bytes(dataStart - tailLength, tailLength);
    tail[tailBankNumber] = uint8_t(cartridge::writtenProfile.lastBank());
    EXPECT_EQ(build.cart.bytes(cartridge::writtenCartridge.lastTail(), tailLength), tail);
  }
}

// A program runs from bank 63 on into bank 64 and over the tails between.
TEST(Placement, ProgramsRunOnPastBank63) {
  TempDir dir;
  const uint32_t first = 64 * bankSize - dataStart - 1000;
  Bytes a = programOfLength(first, 1), b = programOfLength(5000, 2);
  Build build = buildCartridge(dir, "A|a.xex\nB|b.xex\n", {{"a.xex", a}, {"b.xex", b}});
  ASSERT_EQ(messages(build.output), "");
  EXPECT_EQ(build.cart.slot(1), (Bytes{0x00, 0x3F, 0xBC, 0x18}));  // bank 63, $BC18
  EXPECT_EQ(build.cart.slot(2), position(true, 64 * bankSize + 4000));
  expectProgramAt(build.cart, 64 * bankSize - 1000, b);
}

// The first 255 programs become entries; a later line that names one is
// left out with a message, and its file is not even opened.
TEST(Placement, ProgramsPastThe255thAreLeftOut) {
  TempDir dir;
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (uint32_t k = 0; k < 258; k++) {
    std::string name = "p" + std::to_string(k) + ".xex";
    menu += (k == 3 ? "no bar\n" : "") + std::string("P") + std::to_string(k) + "|" + name + "\n";
    if (k < 255) files.push_back({name, programOfLength(20, uint8_t(k))});
  }
  Build build = buildCartridge(dir, menu, files);
  EXPECT_EQ(messages(build.output), "Error with \"P255\", the menu is full: 255 entries.\n"
                                    "Error with \"P256\", the menu is full: 255 entries.\n"
                                    "Error with \"P257\", the menu is full: 255 entries.\n");
  const uint8_t *image = build.cart.image();
  EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], 255);
  EXPECT_EQ(cartridge::writtenCartridge.readPosition(image, 255), dataStart + 255 * 20);
  EXPECT_EQ(cartridge::decodeTitle(image + cartridge::writtenCartridge.titleCellsAt(255, 254),
                                   cartridge::writtenLayout.titleCells),
            "P254");
}
