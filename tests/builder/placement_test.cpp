// Entry placement through whole builds: where programs land, what the entry
// table and the title rows hold, and what happens to entries that fail.

#include <gtest/gtest.h>

#include "support.h"

namespace {

const uint8_t letterA = 0x21, fullStop = 0x0E;

void expectProgramAt(const Cartridge &cart, uint32_t offset, const Bytes &program) {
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
  Bytes row0 = build.cart.row(0);
  EXPECT_EQ(row0[rowLetter], letterA);
  EXPECT_EQ(row0[rowStop], fullStop);
  EXPECT_EQ(Bytes(row0.begin() + rowTitle, row0.begin() + rowTitle + 5), (Bytes{0x24, 0x65, 0x6D, 0x6F, 0x00}));
  for (uint32_t k = 1; k < 26; k++) EXPECT_EQ(build.cart.row(k), Bytes(32, 0x00)) << k;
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

TEST(Placement, AnEmptyEntryBetweenProgramsTakesNoRoom) {
  TempDir dir;
  Bytes first = programOfLength(1000, 1), second = programOfLength(500, 2);
  Build build = buildCartridge(dir, "One|1.xex\nno bar here\nThree|3.xex\n", {{"1.xex", first}, {"3.xex", second}});
  EXPECT_EQ(build.cart.slot(1), position(true, 9192));
  EXPECT_EQ(build.cart.slot(2), position(false, 9192));
  EXPECT_EQ(build.cart.slot(3), position(true, 9692));
  expectProgramAt(build.cart, 9192, second);
  EXPECT_EQ(build.cart.row(1), Bytes(32, 0x00)) << "no letter, and the text is shown nowhere";
  EXPECT_EQ(build.cart.row(2)[rowLetter], letterA + 2);
}

TEST(Placement, AnEmptyFirstEntryStartsAtTheDataStart) {
  TempDir dir;
  Bytes program = programOfLength(100);
  Build build = buildCartridge(dir, "\nB|b.xex\n", {{"b.xex", program}});
  EXPECT_EQ(build.cart.slot(0), position(true, dataStart));
  EXPECT_EQ(build.cart.slot(1), position(false, dataStart));
  EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 100));
  expectProgramAt(build.cart, dataStart, program);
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
    EXPECT_EQ(build.cart.row(k)[rowLetter], letterA + k);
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
// fills the data banks to the limit.
TEST(Placement, AProgramEndingExactlyAtTheDataLimitFits) {
  TempDir dir;
  Bytes largest = programOfLength(programLimit, 1, false);
  ASSERT_EQ(largest.size(), programLimit);
  Bytes small = programOfLength(50);
  // Plain: packing would make room for the small one.
  Build build = buildCartridge(dir, "Full|full.xex\nSmall|small.xex\n", {{"full.xex", largest}, {"small.xex", small}},
                               {"--pack", "none"});
  EXPECT_EQ(messages(build.output), "Error with \"Small\", need 50 bytes.\n");
  EXPECT_EQ(build.cart.slot(1), (Bytes{0x80, 0x40, 0xA0, 0x00}));
  EXPECT_EQ(build.cart.slot(2), (Bytes{0x80, 0x40, 0xA0, 0x00}));
  expectProgramAt(build.cart, dataStart, largest);
  EXPECT_EQ(build.cart.bytes(dataLimit - 6, 6), (Bytes{0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20}));
  EXPECT_EQ(build.cart.bytes(dataLimit, 1), Bytes{0xEA}) << "bank 64 holds no data";
}

TEST(Placement, AProgramTooLargeForTheRoomLeftIsReportedAndSkipped) {
  TempDir dir;
  Bytes first = programOfLength(300000, 1);
  Bytes large = programOfLength(dataLimit - dataStart - 300000 + 100, 2);  // ends 100 past the limit
  Bytes small = programOfLength(50, 3);
  Build build = buildCartridge(dir, "First|1.xex\nLarge|2.xex\nSmall|3.xex\n",
                               {{"1.xex", first}, {"2.xex", large}, {"3.xex", small}}, {"--pack", "none"});
  EXPECT_EQ(messages(build.output), "Error with \"Large\", need 100 bytes.\n");
  uint32_t p = dataStart + 300000;
  EXPECT_EQ(build.cart.slot(1), position(true, p));
  EXPECT_EQ(build.cart.slot(2), position(false, p));
  EXPECT_EQ(build.cart.slot(3), position(true, p + 50));
  expectProgramAt(build.cart, p, small);
  EXPECT_EQ(build.cart.row(1), Bytes(32, 0x00));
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
      {"far over, first", 0, 600000, 600000 - int(programLimit)},
      {"behind another", 100000, 600000, int(dataStart + 100000 + 600000 - dataLimit)},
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
    Build build = buildCartridge(dir, menu, files);
    uint32_t k = c.before ? 1 : 0;
    uint32_t p = dataStart + c.before;
    EXPECT_EQ(messages(build.output), "Error with \"Long\", need " + std::to_string(c.need) + " bytes.\n");
    EXPECT_EQ(build.cart.slot(k), position(true, p));
    EXPECT_EQ(build.cart.slot(k + 1), position(false, p));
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
  for (uint32_t k = 1; k < 8; k++) EXPECT_EQ(build.cart.row(k), Bytes(32, 0x00)) << k;
}

// The entry counter counts lines, whatever they hold.
TEST(Placement, LineFiveFillsEntryF) {
  TempDir dir;
  Bytes program = programOfLength(64);
  Build build = buildCartridge(dir, "\n\nno bar\nX|missing.xex\nY|\nF|f.xex\n", {{"f.xex", program}});
  EXPECT_EQ(build.cart.slot(5), position(false, dataStart));
  EXPECT_EQ(build.cart.slot(6), position(true, dataStart + 64));
  EXPECT_EQ(build.cart.row(5)[rowLetter], letterA + 5);
  EXPECT_EQ(build.cart.row(5)[rowTitle], 0x26);  // F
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
  EXPECT_EQ(Cartridge{a.car}.slot(1), position(false, dataStart + 100));
  EXPECT_EQ(a.car, b.car);
  EXPECT_EQ(a.entries[1].start, b.entries[1].start);
  EXPECT_EQ(a.car, buildCartridge(dir, menu, {{"1.xex", one}, {"2.xex", two}}).cart.car);
}

}  // namespace
