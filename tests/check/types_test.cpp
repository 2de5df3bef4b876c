// tarvolin-check on every cartridge type the builder writes: the type and
// size in the report, every entry started, and the warnings about accesses
// that switch banks under a running program as each type decodes them.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"

using namespace tests;

namespace {

const uint32_t writtenTypes[] = {41, 42, 75, 106, 107, 108, 109, 110, 111};

std::vector<ListEntry> entriesOf(int n) {
  std::vector<ListEntry> entries;
  for (int k = 0; k < n; k++) entries.push_back({"Program " + std::to_string(k + 1), markProgram(uint8_t(k + 1))});
  return entries;
}

// Two pages of programs on each type: the report names the type, its size
// and power-on bank, and every entry starts.
TEST(CheckTypes, EachTypeIsCheckedAsTheDefaultOne) {
  const int n = 30;
  for (uint32_t type : writtenTypes) {
    SCOPED_TRACE("type " + std::to_string(type));
    const cartridge::Profile& profile = *cartridge::profileForCarType(type);
    TempDir dir;
    const Bytes car = buildCart(entriesOf(n), {"--type", std::to_string(type)});
    const Checked run = checkFile(dir, car);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const json::Value& container = run.report["container"];
    EXPECT_EQ(container["type"].integer(), type);
    EXPECT_EQ(container["banks"].integer(), profile.banks);
    EXPECT_EQ(container["imageLength"].integer(), profile.imageLength());
    EXPECT_TRUE(container["sound"].boolean);
    EXPECT_EQ(run.report["powerOnBank"].integer(), profile.powerOnBank);
    EXPECT_EQ(run.report["menuSize"].integer(), n);
    ASSERT_EQ(run.report["entries"].items.size(), size_t(n));
    for (const json::Value& e : run.report["entries"].items)
      EXPECT_EQ(e["start"]["result"].text, "starts") << e["title"].text;
    const Checked text = checkFile(dir, car, false);
    const std::string size = profile.banks == 128 ? "1 MB" : std::to_string(profile.sizeKilobytes()) + " KB";
    EXPECT_TRUE(contains(text.output, "Container: CAR type " + std::to_string(type) + " (" + size + ", " +
                                          std::to_string(profile.banks) + " banks, power-on bank " +
                                          std::to_string(profile.powerOnBank) + ")"))
        << text.output;
  }
}

// Type 41 selects banks at $D500..$D50F only: $D510..$D51F switch the
// cartridge off and the rest does nothing, so only the first are warned
// about, by following the code and by the watch; on types 42 and 106 all of
// $D500..$D57F are.
TEST(CheckTypes, TheBankSelectionWarningsFollowEachTypesSelection) {
  const struct {
    uint16_t address;
    bool on41, on42;
  } cases[] = {
      {0xD500, true, true},   {0xD50F, true, true},   {0xD510, false, true}, {0xD51F, false, true},
      {0xD520, false, true},  {0xD57F, false, true},  {0xD580, false, false}, {0xD5FF, false, false},
  };
  std::vector<ListEntry> entries;
  for (const auto& c : cases)
    entries.push_back({"P", programWith({0xAD, uint8_t(c.address), uint8_t(c.address >> 8)})});  // LDA address
  for (uint32_t type : {41u, 42u, 106u}) {
    TempDir dir;
    const Checked run = checkFile(dir, buildCart(entries, {"--type", std::to_string(type)}));
    ASSERT_EQ(run.status, 0) << run.output;
    for (size_t k = 0; k < std::size(cases); k++) {
      const bool warned = type == 41 ? cases[k].on41 : cases[k].on42;  // 106 as 42
      SCOPED_TRACE("type " + std::to_string(type) + ", LDA $" + std::to_string(cases[k].address));
      const json::Value& e = entry(run.report, char('A' + k));
      const json::Value* w = nullptr;
      for (const json::Value& f : e["warnings"].items)
        if (f["kind"].text == "cartridge-on") w = &f;
      EXPECT_EQ(w != nullptr, warned);
      EXPECT_EQ(e["cartAccesses"].items.size(), warned ? 1u : 0u);
      EXPECT_EQ(e["start"]["watch"]["access"].kind == json::Value::Object, warned);
      // The address accessed, not the bank it selects (on type 106 $D57F
      // selects bank 3).
      if (warned) EXPECT_EQ(e["start"]["watch"]["access"]["address"].integer(), cases[k].address);
      if (w)
        EXPECT_TRUE(contains((*w)["text"].text, type == 41 ? "any access to $D500..$D50F switches"
                                                           : "any access to $D500..$D57F switches"))
            << (*w)["text"].text;
    }
  }
}

// A header whose type has another size than the image, and one of a type
// the checker does not read, are problems it names, and it checks no
// entry of them.
TEST(CheckTypes, AWrongSizeOrAnUnreadTypeIsAProblem) {
  const Bytes small = buildCart(entriesOf(3), {"--type", "106"});
  const Bytes image(small.begin() + cartridge::carHeaderLength, small.end());
  const struct {
    const char* what;
    Bytes file;
    const char* problem;
  } cases[] = {
      {"a 32 KB image under type 41", carFile(image, 41), "followed by 32,768 image bytes, not 131,072"},
      {"a 32 KB image under type 42", carFile(image, 42), "followed by 32,768 image bytes, not 1,048,576"},
      {"a 32 KB image under type 104", carFile(image, 104), "CAR type 104 is not type 42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Checked run = checkFile(dir, c.file);
    EXPECT_EQ(run.status, 1) << run.output;
    bool found = false;
    for (const json::Value& p : run.report["problems"].items) found |= contains(p.text, c.problem);
    EXPECT_TRUE(found) << run.output;
    EXPECT_FALSE(run.report["menuCartridge"].boolean) << "no menu read";
  }
}

}  // namespace
