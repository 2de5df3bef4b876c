// tarvolin-check as a user meets it first: the command line, files it cannot
// read, and containers that are damaged, of another type or no cartridge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"

using cartridge::carHeaderLength;
using namespace tests;

namespace {

// Reads the example cartridge on the first call and hands out the same bytes from then on. They
// are shared by the tests here, so a test that damages the cartridge takes a copy first.
const Bytes& exampleCar() {
  static const Bytes car = readFile(TARVOLIN_EXAMPLE_CAR);
  return car;
}

// Status 2 is for runs that never get to a verdict, while a file that was read and found wanting
// gives 1. The message is looked for on standard error, not in the report.
TEST(CheckCommandLine, UsageAndFilesItCannotReadExitWithTwo) {
  TempDir dir;
  // The valid cartridge has to be there, so that a case naming cart.car can fail only for its
  // options or its picture path.
  writeFile(dir / "cart.car", exampleCar());
  mkdir((dir / "folder.car").c_str(), 0755);
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {"no file", {}, "use:"},
      {"two files", {"cart.car", "cart.car"}, "use:"},
      {"an unknown option", {"--pgn", "x.png", "cart.car"}, "use:"},
      {"--png without its file", {"cart.car", "--png"}, "use:"},
      {"--png with an empty name", {"--png", "", "cart.car"}, "use:"},
      {"--png twice", {"--png", "a.png", "--png", "b.png", "cart.car"}, "use:"},
      {"--jobs without a number", {"cart.car", "--jobs"}, "use:"},
      {"--jobs 0", {"--jobs", "0", "cart.car"}, "use:"},
      {"--jobs -1", {"--jobs", "-1", "cart.car"}, "use:"},
      {"--jobs with a word", {"--jobs", "all", "cart.car"}, "use:"},
      {"--jobs beyond 1024", {"--jobs", "99999999999999999999", "cart.car"}, "use:"},
      {"--xe with --extract", {"--extract", "out", "--xe", "cart.car"}, "use:"},
      {"--pal with --extract", {"--pal", "--extract", "out", "cart.car"}, "use:"},
      {"a file that does not exist", {"missing.car"}, "cannot read \"missing.car\""},
      {"a folder", {"folder.car"}, "cannot read \"folder.car\": it is a folder"},
      {"a picture that cannot be written",
       {"--png", "no/such/folder/m.png", "cart.car"},
       "cannot write \"no/such/folder/m.png\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = runCheck(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
  }
  const Checked help = runCheck(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("tarvolin-check [--png FILE] [--json] [--jobs N] [--xe] [--pal] file.car"),
            std::string::npos);
  // A file name that starts with a dash, after "--".
  writeFile(dir / "-odd.car", exampleCar());
  EXPECT_EQ(runCheck(dir, {"--", "-odd.car"}).status, 0);
}

TEST(CheckContainer, EachProblemIsAClearLineAndTheRestIsStillChecked) {
  TempDir dir;
  Bytes badSum = exampleCar();
  // The checksum stands in header bytes 8 to 11, highest byte first. Flipping its lowest bit
  // leaves the image alone, so the stored and the computed sum differ in bit 0 only, which the
  // last check of this test relies on.
  badSum[11] ^= 0x01;
  Bytes otherType = exampleCar();
  // The sum covers the image and not the header, so a changed type needs no new checksum and
  // yields one problem alone.
  otherType[7] = 43;
  Bytes both = badSum;
  both[7] = 43;
  Bytes unused = exampleCar();
  // Byte 14 is the third of the four bytes 12 to 15, hence $00002A00 in the message.
  unused[14] = 0x2A;
  const struct {
    const char* what;
    Bytes file;
    std::vector<std::string> problems;
  } cases[] = {
      {"a bad checksum", badSum, {"checksum is $"}},
      {"a wrong type", otherType, {"CAR type 43 is not type 42"}},
      {"both", both, {"CAR type 43 is not type 42", "checksum is $"}},
      {"header bytes 12 to 15 not zero", unused,
       {"the CAR header's bytes 12 to 15 are $00002A00, not zero"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = checkFile(dir, c.file);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.report["container"]["sound"].boolean);
    // The exact count matters: a second, unexpected problem fails the case even when the expected
    // one is present.
    ASSERT_EQ(run.report["problems"].items.size(), c.problems.size()) << run.output;
    for (const std::string& p : c.problems) EXPECT_TRUE(hasProblem(run.report, p)) << p;
    // The image itself is sound: its entries are read and they start.
    EXPECT_TRUE(run.report["menuCartridge"].boolean);
    EXPECT_EQ(entry(run.report, 'A')["start"]["result"].text, "starts");
  }
  // The checksum line names both numbers.
  const uint32_t sum = uint32_t(badSum[8]) << 24 | badSum[9] << 16 | badSum[10] << 8 | badSum[11];
  char line[64];
  // `sum` is the damaged number from the header; flipping bit 0 back gives what the image really
  // adds up to.
  std::snprintf(line, sizeof line, "checksum is $%08X, the image sums to $%08X", sum, sum ^ 1);
  EXPECT_TRUE(hasProblem(checkFile(dir, badSum).report, line)) << line;
}

TEST(CheckContainer, TypeSeventyFiveAndARawImageAreAcceptedAndSaidSo) {
  TempDir dir;
  Bytes bank0Type = exampleCar();
  bank0Type[7] = 75;
  const Checked type75 = checkFile(dir, bank0Type);
  EXPECT_EQ(type75.status, 0) << type75.output;
  EXPECT_EQ(type75.report["powerOnBank"].integer(), 0);
  // Must hold before notes[0] is read below.
  ASSERT_EQ(type75.report["notes"].items.size(), 1u);
  EXPECT_NE(type75.report["notes"][0].text.find("type 75"), std::string::npos);

  // Both calls return the same static vector, so the two iterators belong together. Dropping the
  // header leaves the bare image.
  const Bytes raw(exampleCar().begin() + carHeaderLength, exampleCar().end());
  const Checked image = checkFile(dir, raw);
  EXPECT_EQ(image.status, 0) << image.output;
  EXPECT_TRUE(image.report["container"]["raw"].boolean);
  // Without a header there is no type to go by, and the last bank is reported: 1,048,576 bytes are
  // 128 banks of 8,192, numbered 0 to 127.
  EXPECT_EQ(image.report["powerOnBank"].integer(), 127);
  EXPECT_EQ(entry(image.report, 'D')["start"]["result"].text, "starts");
}

TEST(CheckContainer, FilesThatAreNoCartridgeOfThisMenuExitWithOne) {
  TempDir dir;
  const Bytes& car = exampleCar();
  // Less the 16 header bytes, 499,984 image bytes remain, the number in the expected message.
  Bytes cut(car.begin(), car.begin() + 500000);
  Bytes longer = car;
  longer.push_back(0);
  Bytes zeros(cartridge::writtenProfile.imageLength() + carHeaderLength, 0);
  // Only the first eight bytes, up to the type, are kept. With the checksum set to match the
  // zeros, the file passes as a CAR file and fails on what bank 0 holds.
  std::copy(car.begin(), car.begin() + 8, zeros.begin());
  fixChecksum(zeros);
  Bytes badTable = car;
  // A slot takes four bytes, so slot 3 starts at 12 in the image and offset 14 is the high byte of
  // its address.
  badTable[carHeaderLength + 4 * 3 + 2] = 0xC0;  // slot 3 names $C0xx
  fixChecksum(badTable);
  Bytes otherMenu = car;
  // Bank 0 appears at $A000, so image offset $1000 is $B000. The entry table and the bank tail
  // stay intact: the cartridge still counts as one of this menu, and the fault shows only when the
  // menu is run.
  otherMenu[carHeaderLength + 0x1000] ^= 0xFF;  // a byte of the menu program at $B000
  fixChecksum(otherMenu);
  const std::string text = "Title|program.xex\n";
  const struct {
    const char* what;
    Bytes file;
    const char* problem;
    bool menuCartridge;
  } cases[] = {
      {"a truncated file", cut, "followed by 499,984 image bytes, not 1,048,576", false},
      {"a file one byte too long", longer, "followed by 1,048,577 image bytes", true},
      {"a text file", Bytes(text.begin(), text.end()), "not a CAR file", false},
      {"an empty file", Bytes{}, "not a CAR file", false},
      {"a CAR file of zeros", zeros,
       "not a cartridge of this menu: bank 0 does not end in the menu's bank tail", false},
      {"an entry table that does not decode", badTable, "not a cartridge of this menu: slot 3", false},
      {"a changed menu program", otherMenu, "menu screen: the menu does not come up", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = checkFile(dir, c.file);
    EXPECT_EQ(run.status, 1);
    // Looks for one matching problem among possibly several, unlike the exact count in the test of
    // single damages.
    EXPECT_TRUE(hasProblem(run.report, c.problem)) << run.output;
    EXPECT_EQ(run.report["menuCartridge"].boolean, c.menuCartridge);
  }
}

}  // namespace

// A stream that never ends (a device, a pipe) is read 2 MB far, and told
// as "more than" that: twice the largest image, past any cartridge file.
TEST(CheckContainer, AStreamThatNeverEndsIsReadTwoMegabytesFar) {
  TempDir dir;
  // The device is named on the command line itself, since checkFile would need its bytes in memory
  // to write cart.car.
  const Checked text = runCheck(dir, {"/dev/zero"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.output.find("Container: more than 2,097,152 bytes,"), std::string::npos) << text.output;
  const json::Value report = json::parse(runCheck(dir, {"--json", "/dev/zero"}).output);
  // Twice 1,048,576. The count stops at the limit, so moreBytes is what tells an endless stream
  // from a file of just that length.
  EXPECT_EQ(report["container"]["bytes"].integer(), 2097152);
  EXPECT_TRUE(report["container"]["moreBytes"].boolean);
}
