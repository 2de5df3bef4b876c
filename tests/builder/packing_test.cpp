// Packing through whole builds: by default programs stay plain while the
// list fits; when it does not, those saving the most are packed first until
// it fits; --pack all and --pack none; the messages that say so.

#include <gtest/gtest.h>

#include <random>

#include "pack.h"
#include "programs.h"
#include "carts.h"
#include "support.h"

namespace {

// A program of `length` data bytes at $2000 of which the first `repeats`
// repeat one byte and the rest are noise: the more repeats, the more
// packing saves.
Bytes programPacking(uint32_t length, uint32_t repeats, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes data(length);
  for (uint32_t i = 0; i < length; i++) data[i] = i < repeats ? 0x55 : uint8_t(rng());
  return xex({{0x2000, data}, runSegment(0x2000)});
}

struct Listed {
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
};
Listed list(const std::vector<Bytes> &programs) {
  Listed l;
  for (size_t k = 0; k < programs.size(); k++) {
    const std::string name = "p" + std::to_string(k) + ".xex";
    l.menu += "P" + std::to_string(k) + "|" + name + "\n";
    l.files.push_back({name, programs[k]});
  }
  return l;
}

// Which entries are stored packed, by their stored bytes.
std::vector<bool> packedEntries(const Cartridge &cart, size_t n) {
  std::vector<bool> packed;
  for (uint32_t k = 0; k < n; k++) {
    const uint32_t start = tests::slotOffset(cart.image(), k), end = tests::slotOffset(cart.image(), k + 1);
    const Bytes stored = cart.bytes(start, end - start);
    const cartridge::StreamReading r = cartridge::readStored(stored.data(), uint32_t(stored.size()));
    bool any = false;
    for (const auto &s : r.segments) any |= s.packed;
    packed.push_back(any);
  }
  return packed;
}

std::string packedLine(const std::string &title, const Bytes &program) {
  const size_t stored = cartridge::packProgram(program.data(), program.size()).bytes.size();
  return "Packed \"" + title + "\", " + std::to_string(program.size()) + " bytes stored in " +
         std::to_string(stored) + ".";
}

TEST(Packing, AListThatFitsStaysPlainUnlessAllIsAsked) {
  const std::vector<Bytes> programs = {programPacking(0x3000, 0x2000, 1), programPacking(0x1000, 0, 2),
                                       programPacking(0x2000, 0x1800, 3)};
  const Listed l = list(programs);
  TempDir dir;
  const Build byDefault = buildCartridge(dir, l.menu, l.files);
  const Build none = buildCartridge(dir, l.menu, l.files, {"--pack", "none"});
  const Build automatic = buildCartridge(dir, l.menu, l.files, {"--pack", "auto"});
  EXPECT_EQ(messages(byDefault.output), "");
  EXPECT_EQ(byDefault.cart.car, none.cart.car);
  EXPECT_EQ(byDefault.cart.car, automatic.cart.car);
  EXPECT_EQ(packedEntries(byDefault.cart, 3), (std::vector<bool>{false, false, false}));

  const Build all = buildCartridge(dir, l.menu, l.files, {"--pack", "all"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(packedEntries(all.cart, 3), (std::vector<bool>{true, false, true})) << "noise does not pack";
  EXPECT_EQ(messages(all.output), packedLine("P0", programs[0]) + "\n" + packedLine("P2", programs[2]) + "\n");
  EXPECT_LT(tests::slotOffset(all.cart.image(), 3), tests::slotOffset(byDefault.cart.image(), 3));
}

// Plain, the list passes the data limit by a little: packing one program
// is enough, and the one packed is the one that saves the most.
TEST(Packing, AListThatDoesNotFitPacksThoseSavingMostUntilItFits) {
  const uint32_t size = 0x8000 - 8;
  const uint32_t n = 32;
  std::vector<Bytes> programs;
  for (uint32_t k = 0; k < n; k++) programs.push_back(programPacking(size, 0x200 * k, k));
  const Listed l = list(programs);
  TempDir dir;
  const Build none = buildCartridge(dir, l.menu, l.files, {"--pack", "none"});
  EXPECT_NE(messages(none.output).find("Error with \"P31\", need"), std::string::npos) << none.output;

  const Build automatic = buildCartridge(dir, l.menu, l.files);
  EXPECT_EQ(automatic.status, 0);
  std::vector<bool> expected(n, false);
  expected[n - 1] = true;  // the most repeats: it saves the most
  EXPECT_EQ(packedEntries(automatic.cart, n), expected);
  EXPECT_EQ(messages(automatic.output), packedLine("P31", programs[n - 1]) + "\n");

  const Build all = buildCartridge(dir, l.menu, l.files, {"--pack", "all"});
  std::vector<bool> allPacked(n, true);
  allPacked[0] = false;  // noise alone
  EXPECT_EQ(packedEntries(all.cart, n), allPacked);
}

TEST(Packing, WhenPackingEveryProgramIsNotEnoughTheLastDoNotFit) {
  std::vector<Bytes> programs;
  for (uint32_t k = 0; k < 40; k++) programs.push_back(programPacking(0x8000 - 8, 0x1000, k));
  const Listed l = list(programs);
  TempDir dir;
  const Build automatic = buildCartridge(dir, l.menu, l.files);
  const Build all = buildCartridge(dir, l.menu, l.files, {"--pack", "all"});
  EXPECT_EQ(automatic.cart.car, all.cart.car);
  EXPECT_NE(messages(automatic.output).find("Error with \"P39\", need"), std::string::npos);
  EXPECT_EQ(packedEntries(automatic.cart, 32), std::vector<bool>(32, true));
}

TEST(Packing, AnUnknownChoiceIsAUsageError) {
  TempDir dir;
  writeText(dir / "menu.txt", "A|a.xex\n");
  writeFile(dir / "a.xex", programPacking(0x100, 0x80, 1));
  const RunResult run = runTarvolin(dir, {"--pack", "some", "menu.txt", "out.car"});
  EXPECT_NE(run.output.find("use:"), std::string::npos);
  EXPECT_FALSE(fileExists(dir / "out.car"));
}

}  // namespace
