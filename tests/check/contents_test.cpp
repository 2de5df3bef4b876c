// What tarvolin-check says is on a cartridge: the table of entries, the
// titles as the menu shows them, the room, the entries that cannot be chosen
// and the warnings about what will happen on the Atari.
#include <gtest/gtest.h>

#include <numeric>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"
#include "old_cartridges.h"

using cartridge::carHeaderLength;
using cartridge::dataStart;
using namespace tests;

namespace {

// A row's characters, one string each.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  for (unsigned char c : row) {
    if ((c & 0xC0) == 0x80 && !out.empty())
      out.back() += char(c);
    else
      out.push_back(std::string(1, char(c)));
  }
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(text.substr(at, end - at));
  return out;
}

TEST(CheckContents, TheExampleCartridgesTable) {
  TempDir dir;
  const Bytes car = readFile(TARVOLIN_EXAMPLE_CAR);
  const Checked text = checkFile(dir, car, false);
  ASSERT_EQ(text.status, 0) << text.output;
  const std::vector<std::string> out = lines(text.output);
  auto row = [&](char letter) {
    for (const std::string& l : out)
      if (l.size() > 3 && l[0] == letter && l[1] == ' ' && l[2] == ' ' &&
          l.find("  $") != std::string::npos && l.find("starts at") == std::string::npos)
        return l;
    return std::string();
  };
  EXPECT_NE(row('A').find("Witaj → Hello"), std::string::npos) << text.output;
  EXPECT_NE(row('B').find("Zażółć gęślą jaźń"), std::string::npos);
  EXPECT_NE(row('C').find("Grüße unter dem Modul"), std::string::npos);
  EXPECT_NE(row('D').find("Regenbogen ↑↓"), std::string::npos);
  // The titles are of different lengths in bytes, yet the columns line up:
  // the bytes end in the same cell, and the run address starts in the same.
  const std::vector<std::string> a = cells(row('A'));
  const size_t runColumn = size_t(std::find(a.begin(), a.end(), "$") - a.begin());
  for (char letter : {'A', 'B', 'C', 'D'}) {
    const std::vector<std::string> c = cells(row(letter));
    ASSERT_GT(c.size(), runColumn) << row(letter);
    EXPECT_TRUE(isdigit(c[46][0]) && c[47] == " ") << row(letter);
    EXPECT_EQ(size_t(std::find(c.begin(), c.end(), "$") - c.begin()), runColumn) << row(letter);
  }
  EXPECT_NE(row('C').find("$A000..$BFFF"), std::string::npos) << "undercart's load range";
  EXPECT_NE(row('C').find(" 1-2 "), std::string::npos) << "undercart's banks";
  EXPECT_NE(text.output.find("Entries (the menu offers 4):"), std::string::npos);
  EXPECT_NE(text.output.find("No problems"), std::string::npos);

  const Checked run = checkFile(dir, car);
  const json::Value& b = entry(run.report, 'B');
  EXPECT_EQ(b["segments"].integer(), 4);
  ASSERT_EQ(b["initCalls"].items.size(), 1u);
  EXPECT_EQ(b["run"].integer(), 0x2010);
  const json::Value& hello = entry(run.report, 'A');
  EXPECT_EQ(hello["firstBank"].integer(), 1);
  EXPECT_TRUE(hello["runAdded"].boolean) << "hello sets no run address";
  EXPECT_EQ(warningKinds(hello), std::vector<std::string>{"added-run"});
  int bytes = 0;
  for (char letter : {'A', 'B', 'C', 'D'}) bytes += entry(run.report, letter)["bytes"].integer();
  EXPECT_EQ(run.report["room"]["used"].integer(), bytes);
  EXPECT_EQ(run.report["entries"].items.size(), 4u) << "the entries, and no more";
}

TEST(CheckContents, AFullCartridgeOffersAllItsEntriesAndTheRoomAddsUp) {
  TempDir dir;
  std::vector<ListEntry> entries;
  for (int k = 0; k < 26; k++)
    entries.push_back(
        {"Program " + std::string(1, char('A' + k)), programOfLength(19000 + 37 * k, uint8_t(k))});
  const Checked run = checkFile(dir, buildCart(entries));
  ASSERT_EQ(run.status, 0) << run.output;
  const json::Value& r = run.report;
  EXPECT_EQ(r["menuSize"].integer(), 26);
  int used = 0;
  for (int k = 0; k < 26; k++) {
    const json::Value& e = entry(r, char('A' + k));
    EXPECT_TRUE(e["offered"].boolean);
    EXPECT_EQ(e["title"].text, entries[k].title);
    EXPECT_EQ(e["bytes"].integer(), int(entries[k].program.size()));
    EXPECT_EQ(e["start"]["result"].text, "starts") << e["start"]["text"].text;
    used += e["bytes"].integer();
  }
  EXPECT_EQ(r["room"]["used"].integer(), used);
  const int capacity = int(cartridge::writtenCartridge.dataCapacity());
  EXPECT_EQ(r["room"]["capacity"].integer(), capacity);
  EXPECT_EQ(r["room"]["free"].integer(), capacity - used);
  EXPECT_NEAR(r["room"]["usedPercent"].number, 100.0 * used / capacity, 0.001);
  EXPECT_EQ(entry(r, 'Z')["lastBank"].integer(), (8192 + used - 1) / 8192);
}

TEST(CheckContents, EveryTitleTheMenuCanShowComesBackUnchanged) {
  // Every character the menu shows, ASCII and the font's letters and signs
  // (but Ë and ë, which show as E and e), in titles of up to 24 characters.
  std::vector<std::string> characters;
  for (char c = ' '; c <= '~'; c++)
    if (c != '|') characters.push_back(std::string(1, c));
  for (const char* c :
       {"£", "±", "Ä", "Ó", "Ö", "Ü", "ß", "ä", "ó", "ö", "ü", "Ą", "ą", "Ć", "ć", "Ę",
        "ę", "Ł", "ł", "Ń", "ń", "Ś", "ś", "Ź", "ź", "Ż", "ż", "←", "↑", "→", "↓"})
    characters.push_back(c);
  std::vector<std::string> titles = {"", "Witaj → Hello", "Łódź {Demo} ~"};
  for (size_t i = 0; i < characters.size(); i += 34) {
    std::string title = "x";  // no title ends in a blank: the row keeps none
    for (size_t j = i; j < std::min(characters.size(), i + 34); j++) title = characters[j] + title;
    titles.push_back(title);
  }
  TempDir dir;
  std::vector<ListEntry> entries;
  for (size_t k = 0; k < titles.size(); k++)
    entries.push_back({titles[k], markProgram(uint8_t(k))});
  const Checked run = checkFile(dir, buildCart(entries));
  ASSERT_EQ(run.status, 0) << run.output;
  for (size_t k = 0; k < titles.size(); k++) {
    const char letter = char('A' + k);
    SCOPED_TRACE(titles[k]);
    EXPECT_EQ(entry(run.report, letter)["title"].text, titles[k]);
    // And so it stands on the screen, next to its letter.
    const std::string shown =
        std::string("  ") + letter + "." + (titles[k].empty() ? "" : " " + titles[k]);
    EXPECT_EQ(run.report["screen"]["rows"][k].text, shown);
  }
  // A title of more than 35 characters shows its first 35.
  entries = {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", markProgram(1)}, {"Ż", markProgram(2)}};
  const Checked cut = checkFile(dir, buildCart(entries));
  EXPECT_EQ(entry(cut.report, 'A')["title"].text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678");
}

// A line without a program hides nothing: the programs after it move up.
TEST(CheckContents, EntriesAfterAnEmptyLineMoveUpAndAreOffered) {
  TempDir dir;
  const Checked run = checkFile(dir, buildCart({{"One", markProgram(1)},
                                                     {"Two", markProgram(2)},
                                                     {"", {}},
                                                     {"Four", markProgram(4)}}));
  EXPECT_EQ(run.status, 0);
  const json::Value& r = run.report;
  EXPECT_EQ(r["menuSize"].integer(), 3);
  const json::Value& c = entry(r, 'C');
  EXPECT_TRUE(c["offered"].boolean);
  EXPECT_EQ(c["title"].text, "Four");
  EXPECT_EQ(c["start"]["result"].text, "starts");
  EXPECT_EQ(r["entries"].items.size(), 3u);
  EXPECT_EQ(r["problems"].items.size(), 0u);
}

TEST(CheckContents, AnEmptyCartridgeHoldsNoProgram) {
  TempDir dir;
  const Checked run = checkFile(dir, buildCart({{"", {}}, {"Missing|nothing.xex", {}}}));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(hasProblem(run.report, "the cartridge holds no program"));
  EXPECT_EQ(run.report["room"]["used"].integer(), 0);
  EXPECT_EQ(run.report["room"]["free"].integer(), int(cartridge::writtenCartridge.dataCapacity()));
  EXPECT_FALSE(run.report["screen"]["checked"].boolean);
}

// A code segment at $2000 and whatever the case adds, built into a one-entry
// cartridge by tarvolin.
struct WarningCase {
  const char* what;
  Bytes program;
  std::vector<std::string> kinds;
  const char* text;    // in the first warning
  const char* result;  // of the simulated start
};

TEST(CheckContents, WarningsSayWhatWillHappenOnTheAtari) {
  const Segment code{0x2000, {0xA9, 0x01, 0x8D, 0x00, 0x06, 0x4C, 0x05, 0x20}};
  const Segment run{0x02E0, {0x05, 0x20}};  // not the first segment's start
  const Segment init{0x02E2, {0x00, 0x2E}};
  const Segment rts{0x2E00, {0x60}};
  const WarningCase cases[] = {
      {"no warning", xex({code, run}), {}, "", "starts"},
      {"a segment at the top of the stack page",
       xex({code, Segment{0x01F0, Bytes(16, 0xEA)}, run}),
       {"refused"},
       "segment 2 ($01F0..$01FF) reaches into",
       "cold start"},
      {"a segment that ends below its start, across $A000",
       {},
       {"refused"},
       "ends below its start",
       "cold start"},
      {"a segment that ends below its start, read as a damaged packed one",
       {},
       {"damaged"},
       "ends below its start: a packed segment of $2F01..$3000 whose stream is damaged",
       "cold start"},
      {"a segment into the cartridge control",
       xex({code, Segment{0xD500, {0x00, 0x00, 0x00}}, run}),
       {"hardware"},
       "switch the cartridge",
       "starts"},
      {"a segment into PORTB",
       xex({code, Segment{0xD301, {0xFF}}, run}),
       {"hardware"},
       "PORTB ($D301)",
       "starts"},
      {"a segment into the OS ROM",
       xex({code, Segment{0xE000, Bytes(32, 0)}, run}),
       {"os-rom"},
       "as the OS ROM is in place while the menu loads",
       "starts"},
      {"a segment into the OS ROM after an INIT",
       xex({code, rts, init, Segment{0xFFF0, Bytes(4, 0)}, run}),
       {"os-rom"},
       "unless an earlier INIT routine switched the OS ROM off",
       "starts"},
      {"a file without a run address", xex({code}), {"added-run"}, "the builder added", "starts"},
      {"nothing but INIT routines",
       xex({rts, init}),
       {"init-only"},
       "nothing but INIT routines",
       "cold start"},
  };
  TempDir dir;
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes car;
    if (c.program.empty()) {
      // The builder cuts a file off at such a segment: damage it after the build.
      car = buildCart({{"Case", xex({code, Segment{0x3000, {1, 2}}, run})}});
      const size_t header = carHeaderLength + dataStart + 2 + 12;  // the second segment's header
      ASSERT_EQ(car[header + 1], 0x30);
      if (c.kinds[0] == "refused")
        car[header + 1] = 0xC0;  // $C000..$3001: as packed it would cross $A000
      else
        car[header + 3] = 0x2F;  // $3000..$2F01: packed $2F01..$3000, its stream two bytes
      fixChecksum(car);
    } else {
      car = buildCart({{"Case", c.program}});
    }
    const Checked checked = checkFile(dir, car);
    const json::Value& a = entry(checked.report, 'A');
    EXPECT_EQ(warningKinds(a), c.kinds) << checked.output;
    if (!c.kinds.empty())
      EXPECT_NE(a["warnings"][0]["text"].text.find(c.text), std::string::npos)
          << a["warnings"][0]["text"].text;
    EXPECT_EQ(a["start"]["result"].text, c.result) << a["start"]["text"].text;
    EXPECT_EQ(checked.status, std::string(c.result) == "starts" ? 0 : 1);
  }
}

}  // namespace

namespace {

// A program of `length` data bytes at $2000, the first `repeats` of one
// byte (they pack) and the rest noise (it does not).
Bytes partlyPacking(uint32_t length, uint32_t repeats, uint32_t seed) {
  Bytes data(length);
  uint32_t x = seed * 2654435761u + 1;
  for (uint32_t i = 0; i < length; i++) data[i] = i < repeats ? 0x11 : uint8_t((x = x * 1103515245u + 12345u) >> 24);
  return xex({{0x2000, data}, runSegment(0x2000)});
}

// Packed entries: what is stored and what is loaded, the room as stored,
// the simulated start through the menu's decoder.
TEST(CheckContents, PackedEntriesSayTheirStoredAndLoadedBytes) {
  TempDir dir;
  const Bytes packs = partlyPacking(0x4000, 0x3000, 1), plain = partlyPacking(0x800, 0, 2);
  const Checked run = checkFile(dir, buildCart({{"Packs", packs}, {"Plain", plain}}, {"--pack", "all"}));
  ASSERT_EQ(run.status, 0) << run.output;
  const json::Value& a = entry(run.report, 'A');
  const json::Value& b = entry(run.report, 'B');
  EXPECT_TRUE(a["packed"].boolean);
  EXPECT_EQ(a["loaded"].integer(), 0x4000 + 2);
  EXPECT_LT(a["bytes"].integer(), 0x1400);
  EXPECT_FALSE(b["packed"].boolean);
  EXPECT_EQ(b["loaded"].integer(), 0x800 + 2);
  EXPECT_EQ(b["bytes"].integer(), int(plain.size()));
  EXPECT_EQ(run.report["room"]["used"].integer(), a["bytes"].integer() + b["bytes"].integer());
  EXPECT_EQ(a["start"]["result"].text, "starts") << a["start"]["text"].text;
  ASSERT_EQ(a["loads"].items.size(), 2u);
  EXPECT_EQ(a["loads"].items[0]["first"].integer(), 0x2000);
  EXPECT_EQ(a["loads"].items[0]["last"].integer(), 0x5FFF);

  const Checked text = checkFile(dir, buildCart({{"Packs", packs}, {"Plain", plain}}, {"--pack", "all"}), false);
  EXPECT_NE(text.output.find("(packed: 16,386 bytes loaded)"), std::string::npos) << text.output;
}

// A packed segment whose stream is cut short: a damaged program, which
// the menu cold-starts after decoding part of it.
TEST(CheckContents, ADamagedPackedStreamIsAWarningAndAColdStart) {
  TempDir dir;
  Bytes car = buildCart({{"Packs", partlyPacking(0x4000, 0x3000, 3)}}, {"--pack", "all"});
  const uint32_t end = carSlotOffset(car, 1) - 20;  // inside the stream's last literal
  for (uint32_t k = 1; k <= cartridge::writtenLayout.pageRows; k++) setSlot(&imageByte(car, 0), k, end, true);
  fixChecksum(car);
  const Checked run = checkFile(dir, car);
  EXPECT_EQ(run.status, 1);
  const json::Value& a = entry(run.report, 'A');
  EXPECT_EQ(warningKinds(a), (std::vector<std::string>{"damaged"}));
  EXPECT_NE(a["warnings"].items[0]["text"].text.find("whose stream is damaged"), std::string::npos);
  EXPECT_EQ(a["start"]["result"].text, "cold start") << a["start"]["text"].text;
}

}  // namespace

namespace {


}  // namespace

// A cartridge built before menu pages is read by its own layout: a note
// says so, the room is banks 1 to 63's, the entries after the first empty
// one cannot be chosen, and its own menu starts the others.
TEST(CheckContents, ACartridgeBuiltBeforePagesIsReadByItsOwnRules) {
  TempDir dir;
  const Checked run = checkFile(dir, cartridgeBeforePages());
  EXPECT_EQ(run.status, 1);
  const json::Value& r = run.report;
  ASSERT_TRUE(r["menuCartridge"].boolean) << run.output;
  EXPECT_EQ(r["layout"].text, "before pages");
  EXPECT_EQ(r["pages"].integer(), 1);
  bool noted = false;
  for (const json::Value& n : r["notes"].items) noted |= contains(n.text, "before menu pages");
  EXPECT_TRUE(noted);
  EXPECT_EQ(r["room"]["capacity"].integer(),
            int((cartridge::beforePagesLayout.fixedDataLimit - cartridge::dataStart)));
  EXPECT_EQ(r["menuSize"].integer(), 2);
  ASSERT_EQ(r["entries"].items.size(), 26u);
  EXPECT_EQ(entry(r, 'A')["start"]["result"].text, "starts") << entry(r, 'A')["start"]["text"].text;
  EXPECT_EQ(entry(r, 'B')["start"]["result"].text, "starts");
  EXPECT_FALSE(entry(r, 'C')["stored"].boolean);
  EXPECT_FALSE(entry(r, 'D')["offered"].boolean);
  EXPECT_TRUE(hasProblem(r, "entry D is stored but cannot be chosen"));
  EXPECT_EQ(r["problems"].items.size(), 1u) << run.output;
  EXPECT_TRUE(r["screen"]["up"].boolean);
}
