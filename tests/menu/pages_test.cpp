// Menu pages: more than 26 entries, 26 to a page with the letters A to Z on
// each, turned by keys and sticks, the highlight across pages, random picks
// over all entries, and every frame showing one page whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

#include "menu.h"

using namespace menutest;
using machine::Direction;

namespace {

std::unique_ptr<machine::Machine> menu(int n, bool pal = false, uint32_t seed = 1) {
  machine::Config c;
  c.pal = pal;
  c.seed = seed;
  auto m = boot(markCart(n), c);
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  // The OS's screen may show until the vertical blank after the menu's
  // start-up names the menu's display list.
  for (int f = 0; f < 4 && displayedRows(*m).size() < 26; ++f) m->runFrames(1);
  m->runFrames(1);
  return m;
}

// Rounds up, so a partly filled page counts: 26 entries give 51 / 26 = 1, 27 give 2, 60 give 3 and
// 255 give 10.
int pagesOf(int n) { return (n + 25) / 26; }

void expectPage(const machine::Machine& m, int n, int page) {
  ASSERT_EQ(shownPage(m), page);
  const std::vector<std::string> rows = shownRows(m);
  for (int r = 0; r < 26; ++r) EXPECT_EQ(rows[r], pageRow(n, page, r)) << "row " << r;
  // The search's hint at the left; the page number ends in the last column.
  const std::string number = pagesOf(n) > 1 ? std::to_string(page + 1) + "/" + std::to_string(pagesOf(n)) : "";
  EXPECT_EQ(pageLine(m), number.empty() ? "/ find" : "/ find" + std::string(38 - 6 - number.size(), ' ') + number);
}

// The frames after the release keep the key up for a while, so that taps in a row reach the menu
// as separate presses.
void tapKey(machine::Machine& m, uint8_t code, int hold = 2, int gap = 2) {
  m.holdKey(code);
  m.runFrames(hold);
  m.releaseKey();
  m.runFrames(gap);
}

// The inputs that turn a page, as a user taps them.
struct PageInput {
  const char* name;
  int direction;  // 1 forward, -1 back
  // True presses the input and false lets it go. The machine is passed on each call, so one list
  // serves every machine a test boots.
  std::function<void(machine::Machine&, bool)> set;
};
std::vector<PageInput> pageInputs() {
  auto key = [](uint8_t code) {
    return [code](machine::Machine& m, bool on) { on ? m.holdKey(code) : m.releaseKey(); };
  };
  auto stick = [](int which, Direction d) {
    return [which, d](machine::Machine& m, bool on) { m.setStick(which, on ? d : Direction::None); };
  };
  // The order matters: the held-input test takes elements 0 and 3 and expects both to turn
  // forward.
  return {
      {">", 1, key(kKeyGreater)},
      {"* (right arrow)", 1, key(kKeyStar)},
      {"CONTROL+*", 1, key(kKeyControl | kKeyStar)},
      {"stick 1 right", 1, stick(0, Direction::Right)},
      {"stick 2 right", 1, stick(1, Direction::Right)},
      {"<", -1, key(kKeyLess)},
      {"+ (left arrow)", -1, key(kKeyPlus)},
      {"CONTROL++", -1, key(kKeyControl | kKeyPlus)},
      {"stick 1 left", -1, stick(0, Direction::Left)},
      {"stick 2 left", -1, stick(1, Direction::Left)},
  };
}

}  // namespace

TEST(MenuPages, EveryEntryStartsFromItsPageAndLetter) {
  const int n = 255;
  for (int entry = 0; entry < n; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    auto m = menu(n);
    // Each entry gets a machine of its own, since starting a program leaves the menu.
    chooseOnItsPage(*m, entry, n);
    ASSERT_EQ(shownPage(*m), entry / 26);
    ASSERT_EQ(runToLoader(*m), entry);
    ASSERT_TRUE(runToProgramStart(*m).reached());
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 2).reached());
    // Marks count from 1, so entry 254 stores 255, the largest value the byte can hold.
    EXPECT_EQ(m->ram(kMarkAddr), uint8_t(entry + 1)) << "the entry's own program";
  }
}

TEST(MenuPages, KeysAndSticksTurnPagesBothWaysAcrossTheEnds) {
  const int n = 60;  // pages of 26, 26 and 8 entries
  for (bool pal : {false, true}) {
    for (const PageInput& input : pageInputs()) {
      SCOPED_TRACE(std::string(input.name) + (pal ? ", PAL" : ", NTSC"));
      auto m = menu(n, pal);
      expectPage(*m, n, 0);
      // With three pages, the fourth turn goes past the end and one page on, in either direction.
      for (int turn = 1; turn <= 4; ++turn) {
        input.set(*m, true);
        // Three frames are far shorter than the repeat time of a held input, so each press must
        // turn exactly one page.
        m->runFrames(3);
        input.set(*m, false);
        m->runFrames(6);
        // C++ keeps the sign in %, so 3 is added before the second %. Backwards, turn 1 gives -1,
        // then 2; turn 3 gives 0, then 3, then 0. The four turns back show pages 2, 1, 0 and 2.
        expectPage(*m, n, ((input.direction * turn) % 3 + 3) % 3);
      }
      EXPECT_EQ(m->ram(0x00), 0) << "nothing highlighted";
    }
  }
}

TEST(MenuPages, OnePageShowsNoPageNumberAndIgnoresPageInputs) {
  for (int n : {2, 26}) {
    SCOPED_TRACE(std::to_string(n) + " entries");
    auto m = menu(n);
    expectPage(*m, n, 0);
    EXPECT_EQ(m->ram(label("SCREEN_DL")), 0x42) << "the page line above the logo, with the search's hint";
    for (const PageInput& input : pageInputs()) {
      input.set(*m, true);
      EXPECT_EQ(runToLoader(*m, 4), -1) << input.name << " chose an entry";
      input.set(*m, false);
      m->runFrames(2);
    }
    expectPage(*m, n, 0);
  }
}

// While the next page is put together, every frame shows one page whole:
// the old one until the new one shows, complete.
TEST(MenuPages, NoFrameShowsTwoPages) {
  const int n = 255;
  for (bool pal : {false, true}) {
    for (int cursor : {0, 1, 26}) {  // the highlight's row decides when the raster kernel is free
      SCOPED_TRACE(std::string(pal ? "PAL" : "NTSC") + ", cursor " + std::to_string(cursor));
      auto m = menu(n, pal);
      // From no highlight, one OPTION press goes up to the last row, which saves 26 SELECT taps.
      if (cursor == 26) tap(*m, optionKey(*m));
      for (int i = 0; i < cursor && cursor < 26; ++i) tap(*m, selectKey(*m), 2, 2);
      for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(displayedRows(*m), pageRows(n, page));
        m->holdKey(kKeyGreater);
        int frames = 0;
        for (; frames < 12 && displayedRows(*m) != pageRows(n, page + 1); ++frames) {
          m->runFrames(1);
          // Let go after the second frame, so that the hold cannot turn a further page while the
          // frames are compared.
          if (frames == 1) m->releaseKey();
          const std::vector<std::string> shown = displayedRows(*m);
          // The full lists of rows are compared, so a frame mixing rows of both pages matches
          // neither.
          EXPECT_TRUE(shown == pageRows(n, page) || shown == pageRows(n, page + 1)) << "frame " << frames;
        }
        // The new page may show before the release inside the loop is reached, so the key is let
        // go here too.
        m->releaseKey();
        EXPECT_LE(frames, 12) << "the next page never showed";
        m->runFrames(2);
      }
    }
  }
}

TEST(MenuPages, AHeldInputTurnsAPageAboutEveryThirdOfASecond) {
  for (bool pal : {false, true}) {
    // The braces copy both inputs into a list that lives as long as the loop; the vectors they
    // come from are gone by then.
    for (const PageInput& input : {pageInputs()[0], pageInputs()[3]}) {
      SCOPED_TRACE(std::string(input.name) + (pal ? ", PAL" : ", NTSC"));
      auto m = menu(255, pal);
      input.set(*m, true);
      m->runFrames(pal ? 100 : 120);  // 2 seconds: turns at 0, 0.3, ... 1.8 s
      input.set(*m, false);
      m->runFrames(8);
      // Seven turns from page 0 end on page 7 of 0 to 9, so nothing wraps and a turn too many or
      // too few shows.
      EXPECT_EQ(shownPage(*m), 7);
    }
  }
}

TEST(MenuPages, TheHighlightKeepsItsRowAndGoesOnAcrossPages) {
  const int n = 60;  // pages of 26, 26 and 8 entries
  struct Case {
    const char* name;
    std::function<void(machine::Machine&)> drive;
    // The page counts from 0 and the cursor from 1, as 0 means that nothing is highlighted.
    int page, cursor;
  };
  // The first SELECT highlights row 1, so k taps from the start reach row k, and the 27th goes on
  // to the next page's row 1.
  auto selects = [](int k) {
    return [k](machine::Machine& m) {
      for (int i = 0; i < k; ++i) tap(m, selectKey(m), 2, 2);
    };
  };
  auto turn = [](machine::Machine& m, uint8_t key) {
    tapKey(m, key);
    m.runFrames(6);
  };
  const Case cases[] = {
      {"row 5, the next page", [&](machine::Machine& m) { selects(5)(m); turn(m, kKeyGreater); }, 1, 5},
      {"row 20, on to the short page: its last entry",
       [&](machine::Machine& m) { selects(20)(m); turn(m, kKeyGreater); turn(m, kKeyGreater); }, 2, 8},
      {"row 20, back across the first page to the short one",
       [&](machine::Machine& m) { selects(20)(m); turn(m, kKeyLess); }, 2, 8},
      {"down past the first page's last entry", [&](machine::Machine& m) { selects(27)(m); m.runFrames(6); }, 1, 1},
      {"up past the first page's first entry: the last page's last",
       [&](machine::Machine& m) { selects(1)(m); tap(m, optionKey(m), 2, 2); m.runFrames(6); }, 2, 8},
      {"up from the second page's first entry",
       [&](machine::Machine& m) { turn(m, kKeyGreater); selects(1)(m); tap(m, optionKey(m), 2, 2); m.runFrames(6); }, 0, 26},
      {"down past the last entry of all: the first page",
       [&](machine::Machine& m) { turn(m, kKeyLess); selects(9)(m); m.runFrames(6); }, 0, 1},
      {"stick down past the page's end",
       [&](machine::Machine& m) {
         tap(m, optionKey(m), 2, 2);  // row 26
         tap(m, stick(m, 0, Direction::Down), 2, 2);
         m.runFrames(6);
       }, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = menu(n);
    c.drive(*m);
    expectPage(*m, n, c.page);
    EXPECT_EQ(m->ram(0x00), c.cursor) << "the highlighted row";
    m->setConsole(true, false, false);  // START: the highlighted entry
    // Undoes the two ways of counting: page 2, row 8 is 52 + 8 - 1 = 59, the last of 60 entries.
    EXPECT_EQ(runToLoader(*m), 26 * c.page + c.cursor - 1);
  }
}

TEST(MenuPages, ALetterChoosesOnThePageShownAndAnEmptyRowAnyEntry) {
  const int n = 60;
  {
    auto m = menu(n);
    tapKey(*m, kKeyGreater);
    m->runFrames(6);
    m->holdKey(machine::letterKeyCode('C'));
    // C is the third letter, so on the second page it stands for 26 + 2 = 28.
    EXPECT_EQ(runToLoader(*m), 28);
  }
  std::set<int> picked;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    auto m = menu(n, false, seed);
    tapKey(*m, kKeyLess);  // the last page: 8 entries, A to H
    // The wait varies from 6 to 9 frames along with the seed, so that the picks do not all come at
    // the same moment.
    m->runFrames(int(6 + seed % 4));
    m->holdKey(machine::letterKeyCode('Z'));
    const int entry = runToLoader(*m);
    ASSERT_GE(entry, 0);
    ASSERT_LT(entry, n);
    picked.insert(entry / 26);
  }
  // The last page has only 8 of the 60 entries, so an even pick lands there about 5 times in 40.
  EXPECT_EQ(picked.size(), 3u) << "a random pick over all pages";
}

TEST(MenuPages, RandomChoicesReachEveryPage) {
  const int n = 255;
  std::set<int> pages;
  // Stops as soon as all ten pages were picked; 300 seeds are only the upper limit.
  for (uint32_t seed = 1; seed <= 300 && pages.size() < 10; ++seed) {
    auto m = menu(n, false, seed);
    m->runFrames(int(seed % 5));
    m->holdKey(0x21);  // space
    const int entry = runToLoader(*m);
    ASSERT_GE(entry, 0);
    ASSERT_LT(entry, n);
    pages.insert(entry / 26);
  }
  EXPECT_EQ(pages.size(), 10u);
}

TEST(MenuPages, ResetOnAFurtherPageBringsBackPageOne) {
  const int n = 255;
  auto m = menu(n);
  for (int i = 0; i < 3; ++i) tapKey(*m, kKeyGreater);
  m->runFrames(6);
  expectPage(*m, n, 3);
  m->pressReset();
  // Only events after this point count, so an earlier cold start cannot satisfy the check below.
  const size_t before = m->events().size();
  ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached());
  EXPECT_TRUE(happenedSince(*m, before, machine::EventKind::ColdStart));
  m->runFrames(2);
  expectPage(*m, n, 0);
  EXPECT_EQ(displayedRows(*m), pageRows(n, 0));
}

// Programs over the whole cartridge: one across banks 63 and 64, one
// ending right below bank 127's tail, so that bank 127, which a type 42
// cartridge powers up in, holds program data; the menu comes up and each
// starts with its own bytes.
TEST(MenuPages, ProgramsOverTheWholeCartridgeStart) {
  const uint32_t across = 64 * cartridge::bankSize - cartridge::dataStart - 2000;  // entry B from 2,000 bytes before bank 64
  const uint32_t second = 5000;
  const uint32_t rest = cartridge::writtenCartridge.dataLimit({}) - cartridge::dataStart - across - second;
  std::vector<ListEntry> entries = {{"Before", markProgramOfLength(1, across)},
                                    {"Across 63 and 64", markProgramOfLength(2, second)},
                                    {"Filler", markProgramOfLength(3, rest - 3000)},
                                    {"Up to the tail", markProgramOfLength(4, 3000)}};
  const Bytes car = buildCart(entries);
  const uint8_t* image = car.data() + cartridge::carHeaderLength;
  ASSERT_EQ(image[cartridge::writtenLayout.entryCountOffset], 4);
  ASSERT_EQ(cartridge::bankOf(cartridge::writtenCartridge.readPosition(image, 1)), 63u);
  ASSERT_EQ(cartridge::bankOf(cartridge::writtenCartridge.readPosition(image, 2) - 1), 64u);
  ASSERT_EQ(cartridge::writtenCartridge.readPosition(image, 4), cartridge::writtenCartridge.dataLimit({}))
      << "the last ends right below the tail";
  for (int entry : {1, 3}) {
    SCOPED_TRACE(entries[entry].title);
    machine::Config config;
    config.powerOnBank = uint8_t(cartridge::writtenProfile.lastBank());
    auto m = boot(car, config);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached()) << "the menu comes up from bank 127";
    m->holdKey(machine::letterKeyCode(char('A' + entry)));
    ASSERT_EQ(runToLoader(*m), entry);
    ASSERT_TRUE(runToProgramStart(*m, 600).reached());
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 2).reached());
    EXPECT_EQ(m->ram(kMarkAddr), entry + 1);
    EXPECT_EQ(m->ram(0x4000), uint8_t((entry + 1) ^ 0x5A)) << "its data loaded";
  }
}

// A program on a further page that leaves through JMP (DOSVEC) brings the
// menu back on page 1.
TEST(MenuPages, AProgramLeavingThroughDosvecBringsBackPageOne) {
  auto entries = markEntries(60);
  entries[55].program = xex({{0x2000, {0x6C, 0x0A, 0x00}}, runSegment(0x2000)});  // JMP (DOSVEC)
  const Bytes car = buildCart(entries);
  auto m = boot(car);
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  chooseOnItsPage(*m, 55, 60);
  ASSERT_EQ(runToLoader(*m), 55);
  const size_t before = m->events().size();
  ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached());
  EXPECT_TRUE(happenedSince(*m, before, machine::EventKind::ColdStart));
  // The display comes on at the vertical blank after the menu loop starts.
  for (int f = 0; f < 4 && displayedRows(*m).empty(); ++f) m->runFrames(1);
  EXPECT_EQ(shownPage(*m), 0);
  EXPECT_EQ(displayedRows(*m), pageRows(60, 0));
}

// Titles of 35 characters with Polish and German letters show whole on the
// first page (bank 0) and on page 3 (below the menu extension), one of 36
// and more its first 35; a full cartridge's last page, whose titles lie in
// bank 126, shows as its entries are. Each as the menu puts it in RAM and
// as ANTIC shows it.
TEST(MenuPages, TitlesOfThirtyFiveCharactersShowWholeOnEveryPage) {
  const std::string full = "Zażółć gęślą jaźń, Grüße aus Köln!";  // 34 characters, then a 35th
  const std::string fits = full + "ß";
  const std::string longer = "Ąę Ćń Śź Żó Äö Üü ß — and a few more words past the end";
  std::vector<ListEntry> entries = markEntries(255);
  entries[0].title = fits;
  entries[1].title = longer;
  entries[57].title = fits;
  entries[58].title = longer;
  const Bytes car = buildCart(entries);
  auto m = boot(car);
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  for (int f = 0; f < 4 && displayedRows(*m).size() < 26; ++f) m->runFrames(1);
  m->runFrames(1);
  // The first 35 characters of `longer`: its dash shows as a blank.
  const std::string cut = "Ąę Ćń Śź Żó Äö Üü ß   and a few mor";
  auto rowOf = [](char letter, const std::string& title) { return std::string("  ") + letter + ". " + title; };
  for (const auto& rows : {shownRows(*m), displayedRows(*m)}) {
    EXPECT_EQ(rows[0], rowOf('A', fits));
    EXPECT_EQ(rows[1], rowOf('B', cut));
  }
  tapKey(*m, kKeyGreater);
  tapKey(*m, kKeyGreater);
  m->runFrames(8);
  ASSERT_EQ(shownPage(*m), 2);
  for (const auto& rows : {shownRows(*m), displayedRows(*m)}) {
    EXPECT_EQ(rows[5], rowOf('F', fits));
    EXPECT_EQ(rows[6], rowOf('G', cut));
    EXPECT_EQ(rows[7], rowOf('H', entries[59].title));
  }
  tapKey(*m, kKeyLess);
  tapKey(*m, kKeyLess);
  tapKey(*m, kKeyLess);
  m->runFrames(8);
  ASSERT_EQ(shownPage(*m), 9);
  const std::vector<std::string> last = displayedRows(*m);
  for (int r = 0; r < 26; ++r) EXPECT_EQ(last[size_t(r)], pageRow(255, 9, r)) << "row " << r;
  m->holdKey(machine::letterKeyCode('U'));
  EXPECT_EQ(runToLoader(*m), 254) << "the last entry, its title in bank 126";
}
