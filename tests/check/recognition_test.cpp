// How tarvolin-check knows a Tarvolin cartridge: by the identification its
// menu bank carries (the signature and the layout version its menu reads),
// and, without one, as a tarvolin before the identification built it. It
// judges the cartridge by that layout and by what its menu does on the test
// machine, never by comparing bank 0 with the menu built into the checker.
#include <gtest/gtest.h>

#include "carts.h"
#include "checks.h"
#include "old_cartridges.h"

namespace {

using namespace tests;
using cartridge::layoutMarkOffset;
using cartridge::layoutVersionOffset;
using cartridge::menuSignatureOffset;

Bytes exampleCar() { return readFile(TARVOLIN_EXAMPLE_CAR); }

bool hasNote(const json::Value& report, const std::string& text) {
  for (const json::Value& n : report["notes"].items)
    if (contains(n.text, text)) return true;
  return false;
}

// The release before the identification: its example cartridge and a list
// of 30 entries on two pages are read by their layout mark, said so in a
// note, and checked sound, every entry started from its menu.
TEST(CheckRecognition, CartridgesOfTheReleaseBeforeTheIdentificationAreSound) {
  TempDir dir;
  const struct {
    const char* name;
    int entries;
    int pages;
  } cases[] = {{"examples.car", 4, 1}, {"paged.car", 30, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked run = checkFile(dir, cartridgeBeforeIdentification(c.name));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.report["sound"].boolean);
    EXPECT_TRUE(run.report["menuCartridge"].boolean);
    EXPECT_FALSE(run.report["identified"].boolean);
    EXPECT_EQ(run.report["layout"].text, "pages");
    EXPECT_EQ(run.report["menuSize"].integer(), c.entries);
    EXPECT_EQ(run.report["pages"].integer(), c.pages);
    EXPECT_TRUE(hasNote(run.report, "menu bank carries no identification")) << run.output;
    for (const json::Value& e : run.report["entries"].items)
      EXPECT_EQ(e["start"]["result"].text, "starts") << e["title"].text;
  }
}

// A cartridge this tarvolin builds carries the identification: no note
// about it, and bytes of bank 0 its menu does not use may differ without a
// problem; a changed menu program is judged by what it does.
TEST(CheckRecognition, AnIdentifiedCartridgeIsJudgedByWhatItsMenuDoes) {
  TempDir dir;
  const Checked built = checkFile(dir, exampleCar());
  EXPECT_EQ(built.status, 0) << built.output;
  EXPECT_TRUE(built.report["identified"].boolean);
  EXPECT_TRUE(built.report["notes"].items.empty()) << built.output;

  Bytes unused = exampleCar();
  imageByte(unused, 0x05F0) ^= 0xFF;  // between the display list and the gamma table
  fixChecksum(unused);
  const Checked other = checkFile(dir, unused);
  EXPECT_EQ(other.status, 0) << other.output;
  EXPECT_TRUE(other.report["problems"].items.empty()) << other.output;

  Bytes broken = exampleCar();
  imageByte(broken, 0x1000) ^= 0xFF;  // the menu program's first byte, at CARTCS
  fixChecksum(broken);
  const Checked run = checkFile(dir, broken);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.report["menuCartridge"].boolean);
  ASSERT_EQ(run.report["problems"].items.size(), 1u) << run.output;
  EXPECT_TRUE(hasProblem(run.report, "menu screen: the menu does not come up")) << run.output;
}

// What the identification and the layout mark say, and what the check makes
// of it.
TEST(CheckRecognition, TheIdentificationDecidesTheLayout) {
  TempDir dir;
  const Bytes car = exampleCar();
  Bytes newer = car;
  imageByte(newer, layoutVersionOffset) = 9;
  imageByte(newer, layoutMarkOffset) = 9;
  fixChecksum(newer);
  Bytes markDiffers = car;
  imageByte(markDiffers, layoutMarkOffset) = 0x00;
  fixChecksum(markDiffers);
  Bytes unsigned_ = car;
  imageByte(unsigned_, menuSignatureOffset) = 'X';
  fixChecksum(unsigned_);
  Bytes unsignedOtherTail = unsigned_;
  imageByte(unsignedOtherTail, cartridge::tailStart + cartridge::tailCartad) ^= 1;
  fixChecksum(unsignedOtherTail);
  const struct {
    const char* what;
    Bytes file;
    int status;
    bool menuCartridge;
    const char* problem;  // or null
    const char* note;     // or null
  } cases[] = {
      {"a layout version this check does not know", newer, 1, false,
       "not a cartridge this tarvolin-check reads: its menu reads layout version 9", nullptr},
      {"a layout mark other than the version", markDiffers, 1, true,
       "the layout mark at $A06C is $00, not the layout version its menu reads, $03", nullptr},
      {"no identification, the earlier menus' tail", unsigned_, 0, true, nullptr,
       "menu bank carries no identification: read by its layout mark ($03, wide pages)"},
      {"no identification, another tail", unsignedOtherTail, 1, false,
       "not a cartridge of this menu: bank 0 does not end in the menu's bank tail", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = checkFile(dir, c.file);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_EQ(run.report["menuCartridge"].boolean, c.menuCartridge);
    if (c.problem) EXPECT_TRUE(hasProblem(run.report, c.problem)) << run.output;
    if (c.note) EXPECT_TRUE(hasNote(run.report, c.note)) << run.output;
  }
}

}  // namespace
