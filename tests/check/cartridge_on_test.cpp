// The warning for a program whose code touches $D500..$D57F, which on this
// cartridge type switches the cartridge back on: found by following the
// code from its run and INIT addresses and by watching its start.
#include <gtest/gtest.h>

#include <filesystem>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"
#include "numbers.h"

using namespace tests;

namespace {

const json::Value* cartridgeOn(const json::Value& e) {
  for (const json::Value& w : e["warnings"].items)
    if (w["kind"].text == "cartridge-on") return &w;
  return nullptr;
}

TEST(CheckCartridgeOn, ProgramsThatTouchTheBankSelectionAreWarnedAbout) {
  const struct {
    const char* what;
    Bytes code;  // at $2000, then a loop on itself
    Bytes init;  // at $2E00, when there is one
    const char* text;  // in the warning; null: no warning
  } cases[] = {
      {"INC $D500,X as a timing filler", {0xA2, 0x00, 0xFE, 0x00, 0xD5, 0xE8, 0x4C, 0x02, 0x20}, {},
       "its code accesses $D500 at $2002, and the test machine saw it access $D500 at $2002 after "
       "its start"},
      {"a SID chip driven at $D518", {0xA9, 0x0F, 0x8D, 0x18, 0xD5}, {},
       "its code accesses $D518 at $2002"},
      {"a read of $D57F", {0xAD, 0x7F, 0xD5}, {}, "accesses $D57F at $2000"},
      {"STA $D500,Y in an INIT routine", {}, {0x99, 0x00, 0xD5, 0x60},
       "its code accesses $D500 at $2E00"},
      // Reached through JMP ($0600), which following cannot: the watch sees it.
      {"an access behind an indirect jump",
       {0xA9, 0x10, 0x8D, 0x00, 0x06, 0xA9, 0x20, 0x8D, 0x01, 0x06, 0x6C, 0x00, 0x06, 0xEA, 0xEA,
        0xEA, 0xEE, 0x00, 0xD5},
       {}, "the test machine saw it access $D500 at $2010 after its start:"},
      // After a call the stand-in OS lacks: following finds it, the watch
      // ends at the call and says so.
      {"an access after an OS call the test machine lacks", {0x20, 0x59, 0xE4, 0x8D, 0x00, 0xD5}, {},
       "it watched, until it calls the OS at $E459)"},
      {"STA $D5FF, which only switches the cartridge off", {0x8D, 0xFF, 0xD5}, {}, nullptr},
      {"INC $D580,X", {0xFE, 0x80, 0xD5}, {}, nullptr},
      {"LDA $D4FF,X and STA $D600", {0xBD, 0xFF, 0xD4, 0x8D, 0x00, 0xD6}, {}, nullptr},
      {"zero-page and immediate bytes that look like $D5xx", {0xA9, 0xD5, 0xA5, 0x00, 0xA0, 0x05}, {},
       nullptr},
      {"an OS call the test machine lacks, and nothing else", {0x20, 0x59, 0xE4}, {}, nullptr},
  };
  TempDir dir;
  std::vector<ListEntry> entries;
  for (const auto& c : cases) entries.push_back({"P", programWith(c.code, c.init)});
  const Checked run = checkFile(dir, buildCart(entries));
  EXPECT_EQ(run.status, 0) << run.output;
  for (size_t k = 0; k < std::size(cases); k++) {
    SCOPED_TRACE(cases[k].what);
    const json::Value& e = entry(run.report, char('A' + k));
    const json::Value* w = cartridgeOn(e);
    if (!cases[k].text) {
      EXPECT_EQ(w, nullptr) << (w ? (*w)["text"].text : "");
      EXPECT_FALSE(e["start"]["watch"]["access"].kind == json::Value::Object);
      continue;
    }
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(contains((*w)["text"].text, cases[k].text)) << (*w)["text"].text;
    EXPECT_TRUE(contains((*w)["text"].text, "switches the cartridge back on")) << (*w)["text"].text;
  }
  // How far the watch got.
  EXPECT_EQ(entry(run.report, 'B')["start"]["watch"]["access"]["address"].integer(), 0xD518);
  EXPECT_TRUE(entry(run.report, 'G')["start"]["watch"]["complete"].boolean);
  EXPECT_EQ(entry(run.report, 'G')["start"]["watch"]["seconds"].number, 2.0);
  EXPECT_FALSE(entry(run.report, 'F')["start"]["watch"]["complete"].boolean);
  EXPECT_LT(entry(run.report, 'F')["start"]["watch"]["seconds"].number, 0.1);
  EXPECT_EQ(entry(run.report, 'E')["start"]["watch"]["access"]["pc"].integer(), 0x2010);
  // A watch that ended early says so in the start's line.
  EXPECT_TRUE(contains(entry(run.report, 'K')["start"]["text"].text,
                       "; watched for accesses to $D500..$D57F for 0.00 s of 2.00 s, until it calls "
                       "the OS at $E459"))
      << entry(run.report, 'K')["start"]["text"].text;
  EXPECT_FALSE(contains(entry(run.report, 'G')["start"]["text"].text, "watched"));
  EXPECT_EQ(entry(run.report, 'E')["cartAccesses"].items.size(), 0u);
  EXPECT_EQ(entry(run.report, 'B')["cartAccesses"][0]["address"].integer(), 0xD518);
}

// The code follower reads past every opcode the test machine's CPU
// executes, the stable undocumented ones too, and stops at the JAMs and the
// unstable ones. Each program: a pointer at $80 to $0600, X = Y = 0, the
// opcode with a harmless operand, then LDA $D5nn, which following finds only
// past the opcode, and which the watch sees only where the CPU executed it.
TEST(CheckCartridgeOn, TheFollowerReadsPastEveryStableUndocumentedOpcode) {
  enum Operand { none, immediate, zeroPage, pointer, absolute };
  const struct {
    Operand operand;
    std::vector<uint8_t> opcodes;
  } stable[] = {
      {none, {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}},
      {immediate, {0x0B, 0x2B, 0x4B, 0x6B, 0xCB, 0xEB, 0x80, 0x82, 0x89, 0xC2, 0xE2}},
      {zeroPage, {0x07, 0x27, 0x47, 0x67, 0xC7, 0xE7, 0x17, 0x37, 0x57, 0x77, 0xD7, 0xF7, 0xA7,
                  0xB7, 0x87, 0x97, 0x04, 0x44, 0x64, 0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4}},
      {pointer, {0x03, 0x23, 0x43, 0x63, 0xC3, 0xE3, 0x13, 0x33, 0x53, 0x73, 0xD3, 0xF3, 0xA3,
                 0xB3, 0x83}},
      {absolute, {0x0F, 0x2F, 0x4F, 0x6F, 0xCF, 0xEF, 0x1F, 0x3F, 0x5F, 0x7F, 0xDF, 0xFF, 0x1B,
                  0x3B, 0x5B, 0x7B, 0xDB, 0xFB, 0xAF, 0xBF, 0x8F, 0x0C, 0x1C, 0x3C, 0x5C, 0x7C,
                  0xDC, 0xFC}},
  };
  const std::vector<uint8_t> stops = {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2,
                                      0xD2, 0xF2, 0x8B, 0xAB, 0x93, 0x9F, 0x9B, 0x9C, 0x9E, 0xBB};
  const Bytes prologue = {0xA9, 0x00, 0x85, 0x80, 0xA9, 0x06, 0x85, 0x81, 0xA2, 0x00, 0xA0, 0x00};
  struct Program {
    uint8_t opcode;
    bool followed;
    uint16_t access;  // the LDA's address
  };
  std::vector<Program> programs;
  std::vector<ListEntry> entries;
  auto add = [&](uint8_t opcode, Operand operand, bool followed) {
    Bytes code = prologue;
    code.push_back(opcode);
    if (operand == immediate) code.push_back(0x00);
    if (operand == zeroPage) code.push_back(0x82);
    if (operand == pointer) code.push_back(0x80);
    if (operand == absolute) code.insert(code.end(), {0x00, 0x06});
    programs.push_back({opcode, followed, uint16_t(0x2000 + code.size())});
    code.insert(code.end(), {0xAD, uint8_t(programs.size() & 0x7F), 0xD5});
    entries.push_back({"P", programWith(code)});
  };
  for (const auto& group : stable)
    for (uint8_t opcode : group.opcodes) add(opcode, group.operand, true);
  for (uint8_t opcode : stops) add(opcode, immediate, false);
  ASSERT_EQ(programs.size(), 85u + stops.size());

  TempDir dir;
  const Checked run = checkFile(dir, buildCart(entries));
  for (size_t k = 0; k < programs.size(); k++) {
    const Program& p = programs[k];
    SCOPED_TRACE("opcode " + numbers::hex2(p.opcode));
    const json::Value& e = entry(run.report, char('A' + k % 26), int(k / 26) + 1);
    const json::Value& start = e["start"];
    if (p.followed) {
      ASSERT_EQ(e["cartAccesses"].items.size(), 1u);
      EXPECT_EQ(e["cartAccesses"][0]["pc"].integer(), p.access);
      EXPECT_EQ(start["result"].text, "starts") << start["text"].text;
      EXPECT_EQ(start["watch"]["access"]["pc"].integer(), p.access) << start["text"].text;
    } else {
      EXPECT_TRUE(e["cartAccesses"].items.empty());
      EXPECT_NE(start["watch"]["access"].kind, json::Value::Object) << start["text"].text;
      EXPECT_TRUE(contains(start["text"].text, (p.opcode & 0x0F) == 0x02 ? "jams the CPU at $200C"
                                                   : "uses the unstable undocumented opcode " +
                                                         numbers::hex2(p.opcode) + " at $200C"))
          << start["text"].text;
    }
  }
}

// Real programs do not touch the area: the examples and programs made with
// cc65 load without the warning.
TEST(CheckCartridgeOn, NoWarningForTheExamplesAndCc65Programs) {
  TempDir dir;
  const Checked examples = checkFile(dir, readFile(TARVOLIN_EXAMPLE_CAR));
  EXPECT_EQ(examples.status, 0) << examples.output;
  for (char letter = 'A'; letter <= 'D'; letter++) {
    EXPECT_EQ(cartridgeOn(entry(examples.report, letter)), nullptr) << letter;
    EXPECT_TRUE(entry(examples.report, letter)["start"]["watch"]["complete"].boolean) << letter;
  }
#ifdef CC65_PROGRAMS
  std::vector<ListEntry> entries;
  for (const auto& file : std::filesystem::directory_iterator(CC65_PROGRAMS))
    if (file.path().extension() == ".xex")
      entries.push_back({file.path().stem().string(), readFile(file.path().string())});
  ASSERT_GE(entries.size(), 2u);
  const Checked cc65 = checkFile(dir, buildCart(entries));
  for (size_t k = 0; k < entries.size(); k++) {
    SCOPED_TRACE(entries[k].title);
    const json::Value& e = entry(cc65.report, char('A' + k));
    EXPECT_EQ(cartridgeOn(e), nullptr) << (cartridgeOn(e) ? (*cartridgeOn(e))["text"].text : "");
    EXPECT_EQ(e["cartAccessCount"].integer(), 0);
  }
#endif
}

}  // namespace
