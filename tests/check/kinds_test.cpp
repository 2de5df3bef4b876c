// Kinds of entry as the cartridge says them and the checker reads them: a
// list of programs builds a kind table of programs alone, the menu bank
// image's own bytes there read as programs, and a kind the checker does
// not know is a problem that names it.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"

using namespace tests;

extern const unsigned char tarvolin_bin[];

namespace {

TEST(EntryKinds, TheMenuBankImageReadsAsProgramsInEveryEntry) {
  for (uint32_t i = 0; i < cartridge::writtenLayout.maxEntries; i++)
    ASSERT_EQ(cartridge::kindOf(tarvolin_bin[cartridge::kindTable + i]), cartridge::EntryKind::program)
        << "entry " << i;
}

TEST(EntryKinds, EveryEntryOfAListOfProgramsIsAProgramOnEveryPage) {
  std::vector<ListEntry> list;
  for (uint8_t k = 0; k < 30; k++) list.push_back({"P", markProgram(k)});
  Bytes car = buildCart(list);
  for (uint32_t i = 0; i < cartridge::writtenLayout.maxEntries; i++)
    ASSERT_EQ(imageByte(car, cartridge::kindTable + i), uint8_t(cartridge::EntryKind::program)) << i;
  TempDir dir;
  const Checked run = checkFile(dir, car);
  ASSERT_EQ(run.status, 0) << run.output;
  for (const json::Value& e : run.report["entries"].items) EXPECT_EQ(e["entryKind"].text, "program");
}

TEST(EntryKinds, AKindTheCheckerDoesNotKnowIsAProblemAndIsNotStarted) {
  Bytes car = buildCart({{"One", markProgram(1)}, {"Two", markProgram(2)}, {"Three", markProgram(3)}});
  imageByte(car, cartridge::kindTable + 1) = 0x7F;
  fixChecksum(car);
  TempDir dir;
  const Checked run = checkFile(dir, car);
  EXPECT_EQ(run.status, 1);
  const json::Value& r = run.report;
  EXPECT_TRUE(hasProblem(r, "entry B is of kind $7F in the kind table, which this tarvolin-check does not know"))
      << run.output;
  EXPECT_EQ(r["problems"].items.size(), 1u) << run.output;
  EXPECT_EQ(entry(r, 'B')["entryKind"].text, "unknown");
  EXPECT_EQ(entry(r, 'B')["start"]["result"].text, "not simulated");
  EXPECT_EQ(entry(r, 'A')["start"]["result"].text, "starts");
  EXPECT_EQ(entry(r, 'C')["start"]["result"].text, "starts");
  const Checked text = checkFile(dir, car, false);
  EXPECT_TRUE(contains(text.output, "(of kind $7F, not checked)")) << text.output;
}

}  // namespace

#ifdef CC65_PROGRAMS
namespace {

Bytes rom8(const std::string& name) { return readFile(std::string(CC65_PROGRAMS) + "/rom8_" + name + ".rom"); }
Bytes cc65Cart(const std::string& flags) {
  return readFile(std::string(CC65_PROGRAMS) + "/cc65cart_" + flags + ".rom");
}

// A cartridge ROM among programs: its kind, bank, addresses and flags, its
// start as a cartridge, and its banks counted in the room.
TEST(EntryKinds, ARomEntryIsReportedAndStartsAsACartridge) {
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom8("start")}});
  TempDir dir;
  const Checked run = checkFile(dir, car);
  ASSERT_EQ(run.status, 0) << run.output;
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(b["entryKind"].text, "rom");
  EXPECT_EQ(b["rom"]["bank"].integer(), 126);
  EXPECT_EQ(b["rom"]["bytes"].integer(), 8192);
  EXPECT_EQ(b["rom"]["init"].integer(), 0xA008);
  EXPECT_EQ(b["rom"]["start"].integer(), 0xA000);
  EXPECT_EQ(b["rom"]["flags"].integer(), 4);
  EXPECT_EQ(b["start"]["result"].text, "starts");
  EXPECT_TRUE(contains(b["start"]["text"].text, "starts as a cartridge")) << b["start"]["text"].text;
  EXPECT_TRUE(contains(b["start"]["text"].text, "calls its init at $A008 with bank 126 selected"));
  EXPECT_TRUE(b["warnings"].items.empty());
  // Bank 126 and what the menu's extension leaves of bank 127 below its
  // tail are the ROM's: no program can use them.
  const int64_t used = run.report["room"]["used"].integer();
  EXPECT_EQ(used, int64_t(entry(run.report, 'A')["bytes"].integer() + b["bytes"].integer() +
                          cartridge::tailStart - cartridge::writtenLayout.extensionLength + cartridge::bankSize));
  const Checked text = checkFile(dir, car, false);
  EXPECT_TRUE(contains(text.output, "8 KB cartridge ROM: init $A008, start $A000, flags $04 (start)")) << text.output;
}

TEST(EntryKinds, ARomThatSwitchesTheCartridgeUnderItselfIsWarnedOf) {
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom8("touch")}});
  TempDir dir;
  const Checked run = checkFile(dir, car);
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(warningKinds(b), std::vector<std::string>{"rom-cartridge-on"}) << run.output;
  ASSERT_EQ(b["cartAccesses"].items.size(), 1u);
  EXPECT_EQ(b["cartAccesses"].items[0]["address"].integer(), 0xD5FF);
  const std::string warning = b["warnings"].items[0]["text"].text;
  EXPECT_TRUE(contains(warning, "the test machine saw it access $D5FF")) << warning;
  EXPECT_TRUE(contains(warning, "$D500..$D5FF selects another bank or switches the cartridge off under the running ROM"));
}

// A ROM whose flags ask for no start: entered through its init, then the
// OS goes on without it, and the watch of $D500..$D5FF says so.
TEST(EntryKinds, ARomThatAsksForNoStartIsWatchedUntilTheOsGoesOn) {
  const Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom8("nostart")}});
  TempDir dir;
  const Checked run = checkFile(dir, car);
  const json::Value& start = entry(run.report, 'B')["start"];
  EXPECT_EQ(start["result"].text, "starts") << run.output;
  const json::Value& f = start["finding"];
  EXPECT_EQ(f["kind"].text, "starts-as-cartridge");
  EXPECT_EQ(f["bank"].integer(), 126);
  EXPECT_EQ(f["value"].integer(), 0) << "its flags";
  EXPECT_EQ(f["cause"]["kind"].text, "watch-cut");
  EXPECT_EQ(f["cause"]["address"].integer(), 0xD5FF);
  EXPECT_TRUE(contains(start["text"].text, "watched for accesses to $D500..$D5FF")) << start["text"].text;
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(warningKinds(b), std::vector<std::string>{"rom-init-only"});
  EXPECT_EQ(b["warnings"].items[0]["value"].integer(), 0);
}

// Cartridges built with cc65's atari-cart.cfg: with the start flag they
// start with nothing to warn about; with the configuration's default flags
// ($01) the warning says what starts them.
TEST(EntryKinds, Cc65CartridgesAreWarnedOfWhereTheirFlagsStartNothing) {
  const Bytes car = buildCart({{"Started", cc65Cart("4")}, {"Default flags", cc65Cart("default")}});
  TempDir dir;
  const Checked run = checkFile(dir, car);
  const json::Value& a = entry(run.report, 'A');
  EXPECT_EQ(a["start"]["result"].text, "starts") << run.output;
  EXPECT_TRUE(a["warnings"].items.empty());
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(warningKinds(b), std::vector<std::string>{"rom-init-only"});
  EXPECT_EQ(b["warnings"].items[0]["value"].integer(), 1);
  EXPECT_TRUE(contains(b["warnings"].items[0]["text"].text, "does not start it")) << run.output;
  EXPECT_TRUE(contains(b["warnings"].items[0]["text"].text, "__CARTFLAGS__ 4 or 5"));
}

// Lines whose files are missing keep their titles' room, which the
// cartridge does not record: here it pushes the block of ROM banks a bank
// further down than the placed entries' titles alone would, and the ROM
// there is where the block may start.
TEST(EntryKinds, TitlesOfLinesNotPlacedMayPushTheRomBlockDown) {
  std::vector<ListEntry> list = {{"The ROM", rom8("start")}};
  for (int k = 0; k < 209; k++) list.push_back({"P", markProgram(uint8_t(k))});
  for (int k = 0; k < 20; k++) list.push_back({"Gone", {}, true});
  const Bytes car = buildCart(list);
  TempDir dir;
  const Checked run = checkFile(dir, car);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(entry(run.report, 'A')["rom"]["bank"].integer(), 125);
  EXPECT_EQ(run.report["problems"].items.size(), 0u);
}

TEST(EntryKinds, ARomOutsideTheBlockOfRomBanksIsAProblem) {
  Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom8("start")}});
  // Its ROM start names bank 100, which holds no ROM.
  const uint32_t at = carSlotOffset(car, 1);
  imageByte(car, at + 7) = 100;
  fixChecksum(car);
  TempDir dir;
  const Checked run = checkFile(dir, car);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(hasProblem(run.report, "entry B: its cartridge ROM stands in bank 100, not in bank 126")) << run.output;
}

Bytes rom16(const std::string& name) {
  return readFile(std::string(CC65_PROGRAMS) + "/rom16_" + name + ".rom");
}

// A 16 KB ROM among programs and an 8 KB one: its kind, size, bank, its
// own init (not the stored reset hook), flags and lower half, its start
// as a cartridge, plain and packed, and room counted as its bank plus its
// stored stream.
TEST(EntryKinds, ASixteenKilobyteRomEntryIsReportedAndStartsAsACartridge) {
  for (const char* packing : {"none", "all"}) {
    SCOPED_TRACE(packing);
    const Bytes car =
        buildCart({{"Program", markProgram(1)}, {"The ROM", rom16("start")}, {"Eight", rom8("start")}},
                  {"--pack", packing});
    TempDir dir;
    const Checked run = checkFile(dir, car);
    ASSERT_EQ(run.status, 0) << run.output;
    const json::Value& b = entry(run.report, 'B');
    EXPECT_EQ(b["entryKind"].text, "rom");
    EXPECT_EQ(b["rom"]["bank"].integer(), 126);
    EXPECT_EQ(b["rom"]["bytes"].integer(), 16384);
    EXPECT_EQ(b["rom"]["init"].integer(), 0x8000) << "its own init, which its ROM start enters";
    EXPECT_EQ(b["rom"]["storedInit"].integer(), cartridge::resetHook);
    EXPECT_EQ(b["rom"]["start"].integer(), 0xA000);
    EXPECT_EQ(b["rom"]["flags"].integer(), 4);
    EXPECT_EQ(b["rom"]["lowerHalf"]["first"].integer(), 0x8000);
    EXPECT_EQ(b["rom"]["lowerHalf"]["last"].integer(), 0x9FFF);
    EXPECT_EQ(b["rom"]["lowerHalf"]["packed"].boolean, std::string(packing) == "all");
    EXPECT_EQ(b["packed"].boolean, std::string(packing) == "all");
    EXPECT_EQ(b["rom"]["lowerHalf"]["firstBank"].integer(), 1);
    EXPECT_TRUE(entry(run.report, 'C')["rom"]["lowerHalf"].kind == json::Value::Null);
    EXPECT_EQ(entry(run.report, 'C')["rom"]["bank"].integer(), 125);
    EXPECT_EQ(b["start"]["result"].text, "starts");
    const json::Value& f = b["start"]["finding"];
    EXPECT_EQ(f["kind"].text, "starts-as-cartridge-16k");
    EXPECT_EQ(f["init"].integer(), 0x8000);
    EXPECT_EQ(f["bank"].integer(), 126);
    EXPECT_EQ(f["value"].integer(), 4) << "its own flags";
    EXPECT_TRUE(f.has("seconds"));
    EXPECT_EQ(f.fields.size(), 6u) << "kind, init, value, seconds, bank and text";
    EXPECT_TRUE(contains(b["start"]["text"].text, "calls its init at $8000, with bank 126 selected"))
        << b["start"]["text"].text;
    EXPECT_TRUE(b["warnings"].items.empty()) << run.output;
    const int64_t used = run.report["room"]["used"].integer();
    EXPECT_EQ(used, int64_t(entry(run.report, 'A')["bytes"].integer() + b["bytes"].integer() +
                            entry(run.report, 'C')["bytes"].integer() + cartridge::tailStart -
                            cartridge::writtenLayout.extensionLength + 2 * cartridge::bankSize));
    const Checked text = checkFile(dir, car, false);
    EXPECT_TRUE(contains(text.output,
                         "16 KB cartridge ROM: init $8000, start $A000, flags $04 (start); "
                         "$8000..$9FFF loaded into RAM from bank"))
        << text.output;
  }
}

// The watch after a 16 KB ROM's start covers the whole control area too,
// and a ROM that does not start is watched until it enters the reset hook.
TEST(EntryKinds, ASixteenKilobyteRomIsWatchedAsAnEightKilobyteOne) {
  const Bytes car =
      buildCart({{"Program", markProgram(1)}, {"Touch", rom16("touch")}, {"No start", rom16("nostart")}});
  TempDir dir;
  const Checked run = checkFile(dir, car);
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(warningKinds(b), std::vector<std::string>{"rom-cartridge-on"}) << run.output;
  ASSERT_EQ(b["cartAccesses"].items.size(), 1u);
  EXPECT_EQ(b["cartAccesses"].items[0]["address"].integer(), 0xD5FF);
  EXPECT_TRUE(contains(b["warnings"].items[0]["text"].text, "the test machine saw it access $D5FF"));
  const json::Value& c = entry(run.report, 'C')["start"];
  EXPECT_EQ(c["result"].text, "starts") << run.output;
  EXPECT_EQ(c["finding"]["cause"]["kind"].text, "watch-cut") << run.output;
  EXPECT_EQ(c["finding"]["cause"]["cause"]["kind"].text, "watched-reset-hook");
}

// A 16 KB ROM's start code that is not the builder's is run as it stands,
// as a program, and said to be damaged.
TEST(EntryKinds, ADamagedSixteenKilobyteRomStartIsWarnedOf) {
  Bytes car = buildCart({{"Program", markProgram(1)}, {"The ROM", rom16("start")}}, {"--pack", "none"});
  const uint32_t at = carSlotOffset(car, 1);
  imageByte(car, at + 2 + 4 + 0x2000 + 4 + 40) ^= 0x01;  // a byte of its RAM clear
  fixChecksum(car);
  TempDir dir;
  const Checked run = checkFile(dir, car);
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(warningKinds(b).front(), "rom-start-damaged") << run.output;
  EXPECT_EQ(b["rom"].kind, json::Value::Null);
}

}  // namespace
#endif
