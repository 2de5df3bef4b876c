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
