// tarvolin-check --extract: a cartridge back into the menu list, programs
// and logo that build it, and the command that builds it again, run as a
// user runs them: extracted by the real checker, rebuilt by the real
// tarvolin in the folder it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "binary_load.h"
#include "builds.h"
#include "checks.h"
#include "old_cartridges.h"

using namespace tests;

namespace {

// The command the extraction printed, as words (the car name may be
// quoted), or nothing when it printed none of its two kinds.
std::vector<std::string> printedCommand(const std::string &output) {
  const size_t line = output.find("\n  tarvolin");
  if (line == std::string::npos) return {};
  std::string text = output.substr(line + 3, output.find('\n', line + 3) - line - 3);
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      at++;
    } else if (text[at] == '"') {
      const size_t end = text.find('"', at + 1);
      words.push_back(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      const size_t end = std::min(text.find(' ', at), text.size());
      words.push_back(text.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

// Runs the printed command (without its program name) in `folder`.
RunResult rebuild(const std::string &folder, const std::vector<std::string> &command) {
  RunOptions options;
  options.workingDir = folder;
  return runProgram(tarvolinProgram(), std::vector<std::string>(command.begin() + 1, command.end()),
                    options);
}

std::string textOf(const std::string &path) {
  const Bytes bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The names in `folder`, as ls lists them.
std::vector<std::string> namesIn(const std::string &folder) {
  std::vector<std::string> names;
  RunOptions options;
  options.workingDir = folder;
  const RunResult ls = runProgram("/bin/ls", {"-A"}, options);
  std::istringstream lines(ls.output);
  for (std::string name; std::getline(lines, name);) names.push_back(name);
  return names;
}

Bytes logoOf(uint8_t seed) {
  Bytes logo(256 * 16);
  for (size_t i = 0; i < logo.size(); i++) logo[i] = uint8_t((i * 7 + seed) % 5 == 0);
  return logo;
}

struct RoundTrip {
  const char *name;
  std::vector<ListEntry> entries;
  std::vector<std::string> options;  // for the first build
  bool withLogo;
  std::vector<std::string> expectedOptions;  // the rebuild command's
};

std::vector<ListEntry> manyEntries(int count, bool packable) {
  std::vector<ListEntry> entries;
  for (int k = 0; k < count; k++) {
    Bytes program = packable ? withMark({{0x3000, codeLike(3000 + 97 * k, uint32_t(k))}}, uint8_t(k))
                             : markProgram(uint8_t(k + 1));
    entries.push_back({"Program " + std::to_string(k + 1), program});
  }
  return entries;
}

}  // namespace

namespace {

// An 8 KB cartridge ROM that loops at its start, its init an RTS.
Bytes smallRom() {
  Bytes rom(cartridge::romBytes8k, 0xEA);
  const uint8_t code[] = {0x4C, 0x00, 0xA0, 0x60};
  std::copy(code, code + 4, rom.begin());
  const uint8_t trailer[] = {0x00, 0xA0, 0x00, 0x04, 0x03, 0xA0};
  std::copy(trailer, trailer + 6, rom.end() - 6);
  return rom;
}

// A 16 KB cartridge ROM: its init in the lower half, its start in the
// upper, each half a pattern of its own, so that a half out of place or a
// trailer not put back shows.
Bytes largeRom() {
  Bytes rom(cartridge::romBytes16k);
  for (size_t i = 0; i < rom.size(); i++) rom[i] = uint8_t(i * 7 + (i >> 8));
  rom[0] = 0x60;                              // $8000: the init, an RTS
  const uint8_t loop[] = {0x4C, 0x00, 0xA0};  // $A000: the start, a loop
  std::copy(loop, loop + 3, rom.begin() + 0x2000);
  const uint8_t trailer[] = {0x00, 0xA0, 0x00, 0x04, 0x00, 0x80};
  std::copy(trailer, trailer + 6, rom.end() - 6);
  return rom;
}

}  // namespace

// Each cartridge is extracted, rebuilt by the command printed, and the
// rebuilt file equals it byte for byte: the options the command names are
// those it was built with, where the default would not do.
TEST(Extract, ACartridgeOfThisReleaseRebuildsByteForByte) {
  const RoundTrip cases[] = {
      {"plain",
       {{"Hello", markProgram(1)}, {"Zażółć gęślą", markProgram(2)}, {"", markProgram(3)}},
       {},
       false,
       {}},
      {"with a logo", {{"One", markProgram(1)}, {"Two", markProgram(2)}}, {}, true, {}},
      {"paged and packed", manyEntries(40, true), {"--pack", "all"}, false, {"--pack", "all"}},
      {"packed where the list would fit plain",
       manyEntries(3, true),
       {"--pack", "all"},
       true,
       {"--pack", "all"}},
      {"paged, with a logo", manyEntries(60, false), {}, true, {}},
      {"with a cartridge ROM",
       {{"Hello", markProgram(1)}, {"A ROM", smallRom()}, {"Bye", markProgram(2)}},
       {},
       false,
       {}},
      // Every type the builder writes rebuilds with --type.
      {"type 41", manyEntries(30, false), {"--type", "41"}, false, {"--type", "41"}},
      {"type 75, with a logo", manyEntries(3, false), {"--type", "75"}, true, {"--type", "75"}},
      {"type 106, packed",
       manyEntries(5, true),
       {"--pack", "all", "--type", "106"},
       false,
       {"--type", "106", "--pack", "all"}},
      {"with 16 KB cartridge ROMs",
       {{"Hello", markProgram(1)}, {"Big", largeRom()}, {"Small", smallRom()}, {"Big too", largeRom()}},
       {},
       false,
       {}},
      {"with 16 KB cartridge ROMs, packed",
       {{"Hello", markProgram(1)}, {"Big", largeRom()}, {"Small", smallRom()}},
       {"--pack", "all"},
       false,
       {"--pack", "all"}},
      {"type 107 with a cartridge ROM",
       {{"Hello", markProgram(1)}, {"A ROM", smallRom()}},
       {"--type", "107"},
       false,
       {"--type", "107"}},
      {"type 108", manyEntries(2, false), {"--type", "108"}, false, {"--type", "108"}},
      {"type 109", manyEntries(2, false), {"--type", "109"}, false, {"--type", "109"}},
      {"type 110", manyEntries(2, false), {"--type", "110"}, false, {"--type", "110"}},
      {"type 111", manyEntries(2, false), {"--type", "111"}, false, {"--type", "111"}},
  };
  for (const RoundTrip &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> options = c.options;
    std::string menu;
    std::vector<std::pair<std::string, Bytes>> files;
    for (size_t k = 0; k < c.entries.size(); k++) {
      menu += c.entries[k].title + "|p" + std::to_string(k) + ".xex\n";
      files.push_back({"p" + std::to_string(k) + ".xex", c.entries[k].program});
    }
    if (c.withLogo) {
      writeFile(dir / "logo.raw", logoOf(3));
      writeText(dir / "menu.txt", menu);
      for (const auto &f : files) writeFile(dir / f.first, f.second);
      options.insert(options.end(), {"menu.txt", "logo.raw", "out.car"});
      ASSERT_EQ(runTarvolin(dir, options).status, 0);
    } else {
      ASSERT_EQ(buildCartridge(dir, menu, files, options).status, 0);
    }
    const Bytes original = readFile(dir / "out.car");

    const Checked run = runCheck(dir, {"--extract", "again", "out.car"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_TRUE(contains(run.output, "this builds the same cartridge byte for byte")) << run.output;
    const std::vector<std::string> command = printedCommand(run.output);
    ASSERT_GE(command.size(), 3u) << run.output;
    std::vector<std::string> expected = {"tarvolin"};
    expected.insert(expected.end(), c.expectedOptions.begin(), c.expectedOptions.end());
    expected.push_back("menu.txt");
    if (c.withLogo) expected.push_back("logo.raw");
    expected.push_back("out.car");
    EXPECT_EQ(command, expected) << run.output;
    EXPECT_EQ(fileExists(dir / "again/logo.raw"), c.withLogo);

    const RunResult rebuilt = rebuild(dir / "again", command);
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.output;
    EXPECT_TRUE(readFile(dir / "again/out.car") == original);
  }
}

// The entries' files are named from their titles with what every system
// takes: marked letters plain, signs that a system refuses and names that
// Windows keeps for devices changed, numbered where two names would be the
// same to a system that ignores case; menu.txt names them.
TEST(Extract, FilesAreNamedSafelyFromTheirTitles) {
  TempDir dir;
  const std::vector<ListEntry> entries = {
      {"Game", markProgram(1)},       {"GAME", markProgram(2)},   {"a/b:c*?\"<>\\", markProgram(3)},
      {"CON", markProgram(4)},        {"  .Dots.  ", markProgram(5)}, {"Łódź Ä ß", markProgram(6)},
      {"", markProgram(7)},           {"menu", markProgram(8)},   {"Game", markProgram(9)},
  };
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (size_t k = 0; k < entries.size(); k++) {
    menu += entries[k].title + "|p" + std::to_string(k) + ".xex\n";
    files.push_back({"p" + std::to_string(k) + ".xex", entries[k].program});
  }
  ASSERT_EQ(buildCartridge(dir, menu, files).status, 0);
  const Checked run = runCheck(dir, {"--extract", "x", "out.car"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  const std::string list = textOf(dir / "x/menu.txt");
  EXPECT_EQ(list,
            "Game|Game.xex\n"
            "GAME|GAME (2).xex\n"
            "a/b:c*?\"<>\\|a_b_c______.xex\n"
            "CON|CON_.xex\n"
            "  .Dots.|Dots.xex\n"
            "Łódź Ä ß|Lodz A ss.xex\n"
            "|entry.xex\n"
            "menu|menu.xex\n"
            "Game|Game (3).xex\n");
  EXPECT_EQ(namesIn(dir / "x").size(), entries.size() + 1);
  // Each file is its entry's program: the mark it stores tells.
  EXPECT_TRUE(readFile(dir / "x/GAME (2).xex") == markProgram(2));
  EXPECT_TRUE(readFile(dir / "x/Lodz A ss.xex") == markProgram(6));
}

// A cartridge of an older release comes back as the same entries and titles;
// no options of this release rebuild it byte for byte, and the command given
// builds an equivalent cartridge whose entries start.
TEST(Extract, AnOlderCartridgeBecomesAnEquivalentList) {
  TempDir dir;
  writeFile(dir / "old.car", cartridgeBeforePages());
  const Checked run = runCheck(dir, {"--extract", "x", "old.car"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_TRUE(contains(run.output, "No options of this tarvolin build the same cartridge")) << run.output;
  const std::string list = textOf(dir / "x/menu.txt");
  // Entry D cannot be chosen on the old cartridge (C is empty): it is left out.
  EXPECT_EQ(list, "Old|Old.xex\nOld|Old (2).xex\n");
  EXPECT_TRUE(readFile(dir / "x/Old (2).xex") == markProgram(2));
  const std::vector<std::string> command = printedCommand(run.output);
  ASSERT_EQ(command, (std::vector<std::string>{"tarvolin", "menu.txt", "old.car"}));
  ASSERT_EQ(rebuild(dir / "x", command).status, 0);

  const Checked again = checkFile(dir, readFile(dir / "x/old.car"));
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.report["menuSize"].integer(), 2);
  EXPECT_EQ(entry(again.report, 'B')["start"]["result"].text, "starts");
}

// Nothing is overwritten and nothing is written for what is no Tarvolin
// cartridge: the run says why and exits 2.
TEST(Extract, RefusesWhatItCannotDoCleanly) {
  struct Case {
    const char *name;
    std::vector<std::string> args;
    const char *says;  // on standard error
  };
  const Case cases[] = {
      {"a folder with something in it", {"--extract", "full", "cart.car"}, "the folder is not empty"},
      {"a file where the folder would be", {"--extract", "file", "cart.car"}, "not a folder"},
      {"a file that is no cartridge", {"--extract", "new", "text.car"}, "is no Tarvolin cartridge"},
      {"with a report option", {"--extract", "new", "--json", "cart.car"}, "use:"},
      {"without a folder", {"cart.car", "--extract"}, "use:"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "cart.car", readFile(TARVOLIN_EXAMPLE_CAR));
    writeText(dir / "text.car", "no cartridge\n");
    ASSERT_EQ(runProgram("/bin/mkdir", {dir / "full"}).status, 0);
    writeText(dir / "full/keep.txt", "mine\n");
    writeText(dir / "file", "mine too\n");
    const Checked run = runCheck(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
    EXPECT_EQ(namesIn(dir / "full"), std::vector<std::string>{"keep.txt"});
    EXPECT_FALSE(fileExists(dir / "new"));
    EXPECT_EQ(textOf(dir / "file"), "mine too\n");
  }
}

// An empty folder that stands there already is taken.
TEST(Extract, TakesAnEmptyFolder) {
  TempDir dir;
  writeFile(dir / "cart.car", readFile(TARVOLIN_EXAMPLE_CAR));
  ASSERT_EQ(runProgram("/bin/mkdir", {dir / "empty"}).status, 0);
  const Checked run = runCheck(dir, {"--extract", "empty", "cart.car"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fileExists(dir / "empty/menu.txt"));
}

// A 16 KB ROM comes back as the file it was built from: its lower half from
// the stored stream (decoded where packed), its own init address in the
// trailer rather than the reset hook the cartridge's bank holds.
TEST(Extract, ASixteenKilobyteRomComesBackWithItsOwnTrailer) {
  for (const char *packing : {"none", "all"}) {
    SCOPED_TRACE(packing);
    TempDir dir;
    ASSERT_EQ(buildCartridge(dir, "Hello|p.xex\nBig|big.rom\n",
                             {{"p.xex", markProgram(1)}, {"big.rom", largeRom()}}, {"--pack", packing})
                  .status,
              0);
    const Checked run = runCheck(dir, {"--extract", "again", "out.car"});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_TRUE(readFile(dir / "again/Big.rom") == largeRom());
  }
}
