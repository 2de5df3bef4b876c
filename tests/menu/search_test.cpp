// The menu's search as a user types it on the test machine: / opens the
// search line, the keys typed show the entries whose titles hold the text,
// and the entries are started from a page of matches.
#include <gtest/gtest.h>

#include <cctype>

#include "checks.h"
#include "menu.h"

namespace {

using namespace menutest;

constexpr uint8_t kSlash = 0x26, kEsc = 0x1C, kDelete = 0x34, kReturn = 0x0C, kSpace = 0x21, kShift = 0x40;

// KBCODE of a character typed: a letter (a capital with SHIFT), a digit or the blank.
uint8_t keyOf(char c) {
  static const uint8_t digits[] = {0x32, 0x1F, 0x1E, 0x1A, 0x18, 0x1D, 0x1B, 0x33, 0x35, 0x30};
  if (c == ' ') return kSpace;
  if (std::isdigit(uint8_t(c))) return digits[c - '0'];
  const uint8_t letter = machine::letterKeyCode(char(std::toupper(uint8_t(c))));
  return std::isupper(uint8_t(c)) ? uint8_t(letter | kShift) : letter;
}

void tapKey(machine::Machine& m, uint8_t code) {
  m.holdKey(code);
  m.runFrames(2);
  m.releaseKey();
  m.runFrames(2);
}

void type(machine::Machine& m, const std::string& text) {
  for (char c : text) tapKey(m, keyOf(c));
  m.runFrames(8);
}

// The cartridge: titles with Polish and German letters, a word in the
// middle of a title, 57 that share a word, and letters only the search's
// folding matches.
std::vector<ListEntry> entries() {
  std::vector<ListEntry> list = {
      {"Zażółć gęślą jaźń", markProgram(1)},
      {"Grüße aus Köln", markProgram(2)},
      {"Bruce Lee: Return of Fury", markProgram(3)},
  };
  for (int k = 3; k < 60; ++k) list.push_back({"Program " + std::to_string(k), markProgram(uint8_t(k + 1))});
  return list;
}

const Bytes& cart() {
  static const Bytes car = buildCart(entries());
  return car;
}

std::unique_ptr<machine::Machine> menuUp(bool pal = false) {
  machine::Config c;
  c.pal = pal;
  auto m = boot(cart(), c);
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  for (int f = 0; f < 4 && displayedRows(*m).size() < 26; ++f) m->runFrames(1);
  m->runFrames(1);
  return m;
}

// The rows a page of matches shows: the entries' titles by their letters.
std::vector<std::string> rowsOf(const std::vector<int>& matches, int page = 0) {
  const std::vector<ListEntry> list = entries();
  std::vector<std::string> rows;
  for (int r = 0; r < 26; ++r) {
    const size_t i = size_t(26 * page + r);
    rows.push_back(i < matches.size() ? std::string("  ") + char('A' + r) + ". " + list[size_t(matches[i])].title
                                      : "");
  }
  return rows;
}

std::vector<int> range(int from, int to) {
  std::vector<int> r;
  for (int k = from; k < to; ++k) r.push_back(k);
  return r;
}

// The left of the page line: "/ find", or "/ " and the text typed.
std::string lineText(const machine::Machine& m) { return pageLine(m).substr(0, 26); }

TEST(MenuSearch, TheSlashOpensTheSearchLineAndTheTextShowsItsMatches) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<int> matches;
  } cases[] = {
      {"one letter", "z", {0}},
      {"a word in the middle of a title", "return", {2}},
      {"capitals", "LEE", {2}},
      {"a Polish letter typed as its plain letter", "zolc", {0}},
      {"ss for the German sharp s, o for its o with dots", "grusse aus koln", {1}},
      {"a blank between two words", "return of", {2}},
      {"digits", "5", {5, 15, 25, 35, 45, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = menuUp();
    EXPECT_TRUE(lineText(*m).rfind("/ find", 0) == 0) << pageLine(*m);
    tapKey(*m, kSlash);
    type(*m, c.typed);
    std::string upper;
    for (char ch : c.typed) upper += char(std::toupper(uint8_t(ch)));
    EXPECT_TRUE(contains(pageLine(*m), "/ " + upper + "_")) << pageLine(*m);
    EXPECT_EQ(shownRows(*m), rowsOf(c.matches));
    EXPECT_EQ(displayedRows(*m), rowsOf(c.matches));
    EXPECT_EQ(m->ram(0x00), c.matches.size() == 1 ? 1 : 0) << "a single match is highlighted";
  }
}

TEST(MenuSearch, NoMatchSaysSo) {
  auto m = menuUp();
  tapKey(*m, kSlash);
  type(*m, "xyzzy");
  EXPECT_EQ(shownRows(*m), rowsOf({}));
  EXPECT_TRUE(contains(pageLine(*m), "no match")) << pageLine(*m);
  tapKey(*m, machine::kKeyGreater);  // no page to turn to, no entry to start
  m->setConsole(true, false, false);
  EXPECT_EQ(runToLoader(*m, 6), -1) << "START with no match started an entry";
}

TEST(MenuSearch, MoreThanTwentySixMatchesTurnPagesOfMatches) {
  auto m = menuUp();
  tapKey(*m, kSlash);
  type(*m, "program");
  const std::vector<int> matches = range(3, 60);
  EXPECT_EQ(shownRows(*m), rowsOf(matches, 0));
  EXPECT_TRUE(contains(pageLine(*m), "1/3")) << pageLine(*m);
  tapKey(*m, machine::kKeyGreater);
  m->runFrames(8);
  EXPECT_EQ(shownRows(*m), rowsOf(matches, 1));
  EXPECT_TRUE(contains(pageLine(*m), "2/3")) << pageLine(*m);
  tapKey(*m, machine::kKeyGreater);
  m->runFrames(8);
  EXPECT_EQ(shownRows(*m), rowsOf(matches, 2)) << "the short last page";
  tap(*m, stick(*m, 0, machine::Direction::Right));
  m->runFrames(8);
  EXPECT_EQ(shownRows(*m), rowsOf(matches, 0)) << "from the last page of matches to the first";
  // The highlight moves down the page of matches, on to the next page.
  for (int i = 0; i < 27; ++i) tap(*m, selectKey(*m), 2, 2);
  m->runFrames(8);
  EXPECT_EQ(shownRows(*m), rowsOf(matches, 1));
  EXPECT_EQ(m->ram(0x00), 1);
  m->setConsole(true, false, false);
  EXPECT_EQ(runToLoader(*m), matches[26]) << "START: the highlighted match";
}

TEST(MenuSearch, DeleteTakesTheLastCharacterBackAndClosesAnEmptySearch) {
  auto m = menuUp();
  tap(*m, selectKey(*m), 2, 2);
  tap(*m, selectKey(*m), 2, 2);  // row B highlighted on page 1
  tapKey(*m, machine::kKeyGreater);
  m->runFrames(8);
  ASSERT_EQ(shownPage(*m), 1);
  tapKey(*m, kSlash);
  type(*m, "lex");
  EXPECT_EQ(shownRows(*m), rowsOf({}));
  tapKey(*m, kDelete);
  m->runFrames(8);
  EXPECT_EQ(shownRows(*m), rowsOf({2})) << "LE";
  EXPECT_TRUE(contains(pageLine(*m), "/ LE_")) << pageLine(*m);
  tapKey(*m, kDelete);
  tapKey(*m, kDelete);
  m->runFrames(8);
  EXPECT_EQ(shownRows(*m), rowsOf(range(0, 60))) << "an empty text matches every entry";
  tapKey(*m, kDelete);  // closes the search: the list where it was
  m->runFrames(8);
  EXPECT_EQ(shownPage(*m), 1);
  EXPECT_EQ(shownRows(*m), rowsOf(range(0, 60), 1));
  EXPECT_EQ(m->ram(0x00), 2) << "the highlight where it was";
  EXPECT_TRUE(lineText(*m).rfind("/ find", 0) == 0) << pageLine(*m);
  // Outside the search a letter chooses again.
  m->holdKey(machine::letterKeyCode('C'));
  EXPECT_EQ(runToLoader(*m), 26 + 2);
}

TEST(MenuSearch, EscClosesTheSearchAndTheKeyHeldChoosesNothing) {
  auto m = menuUp();
  tapKey(*m, kSlash);
  type(*m, "fury");
  EXPECT_EQ(shownRows(*m), rowsOf({2}));
  m->holdKey(kEsc);
  EXPECT_EQ(runToLoader(*m, 20), -1) << "ESC held after closing the search picked an entry";
  m->releaseKey();
  m->runFrames(4);
  EXPECT_EQ(shownPage(*m), 0);
  EXPECT_EQ(shownRows(*m), rowsOf(range(0, 60), 0));
  // Another key than / outside the search still picks an entry at random.
  m->holdKey(kSpace);
  const int picked = runToLoader(*m);
  EXPECT_GE(picked, 0);
  EXPECT_LT(picked, 60);
}

TEST(MenuSearch, StartFireAndReturnStartTheHighlightedMatch) {
  const std::function<void(machine::Machine&)> starts[] = {
      [](machine::Machine& m) { m.setConsole(true, false, false); },
      [](machine::Machine& m) { m.setFire(0, true); },
      [](machine::Machine& m) { m.setFire(1, true); },
      [](machine::Machine& m) { m.holdKey(kReturn); },
  };
  for (const auto& start : starts) {
    auto m = menuUp();
    tapKey(*m, kSlash);
    type(*m, "koln");
    ASSERT_EQ(m->ram(0x00), 1) << "the single match highlighted";
    start(*m);
    EXPECT_EQ(runToLoader(*m), 1);
  }
  // A letter in the search types; it chooses nothing.
  auto m = menuUp();
  tapKey(*m, kSlash);
  m->holdKey(machine::letterKeyCode('B'));
  EXPECT_EQ(runToLoader(*m, 10), -1);
}

// The search's tables are the menu's RAM too: the program that a search
// started finds them clear, as far as the search wrote them (the titles
// folded, each length's first places), up to the OS's screen.
TEST(MenuSearch, TheProgramFindsTheSearchsTablesClear) {
  auto m = menuUp();
  tapKey(*m, kSlash);
  type(*m, "program 5");
  EXPECT_EQ(shownRows(*m), rowsOf({5, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}));
  m->holdKey(kReturn);  // nothing highlighted: RETURN starts nothing
  EXPECT_EQ(runToLoader(*m, 6), -1);
  m->releaseKey();
  m->runFrames(2);
  tap(*m, selectKey(*m));
  m->holdKey(kReturn);
  ASSERT_EQ(runToLoader(*m), 5);
  ASSERT_TRUE(runToProgramStart(*m).reached());
  int written = 0;
  for (uint32_t a = label("SEARCH_RAM"); a < 0x9C00; ++a)
    if (m->ram(uint16_t(a)) != 0 && ++written == 1) ADD_FAILURE() << std::hex << "RAM at $" << a << " is not clear";
  EXPECT_EQ(written, 0);
}

// A cartridge of 255 titles of 35 characters made of common words, where
// the matches of a text take the menu several frames to work out.
std::vector<std::string> wordTitles() {
  static const char* words[] = {"Return", "of", "the", "Star", "Raiders", "Dungeon", "Master", "Rescue",
                                "on", "Fractalus", "River", "Boulder", "Dash", "Jumpman", "Mission",
                                "Space", "Quest", "Lee", "Fury", "Castle", "Wolf", "Pitfall", "II"};
  uint32_t seed = 2027;
  std::vector<std::string> list;
  for (int k = 0; k < 255; ++k) {
    std::string title;
    while (title.size() < 35) {
      seed = seed * 1103515245u + 12345u;
      if (!title.empty()) title += ' ';
      title += words[(seed >> 16) % (sizeof words / sizeof words[0])];
    }
    title.resize(35);
    title.erase(title.find_last_not_of(' ') + 1);
    list.push_back(title);
  }
  return list;
}

const Bytes& wordCart() {
  static const Bytes car = [] {
    std::vector<ListEntry> list;
    int k = 0;
    for (const std::string& title : wordTitles()) list.push_back({title, markProgram(uint8_t(++k))});
    return buildCart(list);
  }();
  return car;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// The entries of wordTitles() whose titles hold `text` (capitals).
std::vector<int> wordMatches(const std::string& text) {
  std::vector<int> found;
  const std::vector<std::string> list = wordTitles();
  for (size_t k = 0; k < list.size(); ++k)
    if (upper(list[k]).find(text) != std::string::npos) found.push_back(int(k));
  return found;
}

std::vector<std::string> wordRows(const std::vector<int>& matches) {
  const std::vector<std::string> list = wordTitles();
  std::vector<std::string> rows;
  for (size_t r = 0; r < 26; ++r)
    rows.push_back(r < matches.size() ? std::string("  ") + char('A' + r) + ". " + list[size_t(matches[r])] : "");
  return rows;
}

// The page line's right part ("2/6", "no match" or nothing), and the text
// its left part says was typed.
std::string noteOf(const machine::Machine& m) {
  const std::string line = pageLine(m);
  if (line.size() <= 26) return "";
  const std::string note = line.substr(26);
  return note.substr(std::min(note.find_first_not_of(' '), note.size()));
}
std::string typedOf(const machine::Machine& m) {
  const std::string left = lineText(m);
  const size_t mark = left.find('_');
  return left.substr(2, mark == std::string::npos ? std::string::npos : mark - 2);
}

// What the page line's right part says once the matches of `text` are known.
std::string noteFor(const std::string& text) {
  const size_t n = wordMatches(text).size();
  if (n == 0) return "no match";
  const size_t pages = (n + 25) / 26;
  return pages < 2 ? "" : "1/" + std::to_string(pages);
}

TEST(MenuSearch, KeysTypedWhileTheMatchesAreWorkedOutShowTheLastTextsMatches) {
  // Each sequence is typed a key a frame (held one, let go one), faster
  // than the matches of most of its texts are worked out; DELETE among them.
  // A 0 waits until they are worked out.
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    std::string text;
  } cases[] = {
      {"typed on", {keyOf('r'), keyOf('e'), keyOf('s')}, "RES"},
      {"typed on past a text without a match", {keyOf('q'), keyOf('x'), kDelete, keyOf('u')}, "QU"},
      {"taken back", {keyOf('s'), keyOf('t'), keyOf('a'), kDelete, kDelete}, "S"},
      {"taken back to nothing and typed again", {keyOf('e'), kDelete, keyOf('w')}, "W"},
      {"taken back to nothing once counted, typed again", {keyOf('a'), 0, kDelete, 0, keyOf('n')}, "N"},
      {"typed on once counted", {keyOf('t'), 0, keyOf('h'), 0, keyOf('e'), keyOf(' ')}, "THE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = boot(wordCart());
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    m->runFrames(4);
    tapKey(*m, kSlash);
    for (uint8_t key : c.keys) {
      if (key == 0) {
        m->runFrames(40);
        ASSERT_EQ(m->ram(label("SEARCH_BUSY")), 0);
        continue;
      }
      m->holdKey(key);
      m->runFrames(1);
      m->releaseKey();
      m->runFrames(1);
    }
    m->runFrames(60);
    EXPECT_EQ(typedOf(*m), c.text);
    EXPECT_EQ(m->ram(label("SEARCH_BUSY")), 0);
    EXPECT_EQ(displayedRows(*m), wordRows(wordMatches(c.text)));
    EXPECT_EQ(noteOf(*m), noteFor(c.text)) << pageLine(*m);
  }
}

// Titles whose pairs of characters outnumber the sets of the pair index
// (their ß fold into SS and leave it little RAM): the pairs past its sets
// are looked for in the titles, and a text of such a pair, of one the
// index holds, of one no title holds, finds what it finds with any other.
std::string pairTitle(int k) {
  std::string title = {char('A' + k / 26), char('A' + k % 26), ' '};
  for (int i = 0; i < 32; ++i) title += "ß";
  return title;
}

TEST(MenuSearch, PairsPastThePairIndexAreLookedForInTheTitles) {
  std::vector<ListEntry> list;
  for (int k = 0; k < 255; ++k) list.push_back({pairTitle(k), markProgram(uint8_t(k + 1))});
  const Bytes car = buildCart(list);
  auto m = boot(car);
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  m->runFrames(4);
  const int sets = m->ram(label("INDEX_COUNT"));
  ASSERT_GT(sets, 0);
  ASSERT_LT(sets, 255);  // fewer than the titles' pairs of two letters
  tapKey(*m, kSlash);
  auto rowsOfTitles = [&](const std::vector<int>& ks) {
    std::vector<std::string> rows;
    for (size_t r = 0; r < 26; ++r)
      rows.push_back(r < ks.size() ? std::string("  ") + char('A' + r) + ". " + pairTitle(ks[r]) : "");
    return rows;
  };
  struct Case {
    const char* text;
    std::vector<int> matches;
  } cases[] = {
      {"ab", {1}},                // in the index
      {"jq", {250}},              // past its sets
      {"jq ", {250}},             // three characters, their first pair past its sets
      {"zz", {}},                 // in no title
      {"ss", range(0, 26)},       // in all, by the ß
      {"w s", {22, 48, 74, 100, 126, 152, 178, 204, 230}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (char ch : std::string(c.text)) tapKey(*m, keyOf(ch));
    m->runFrames(60);
    EXPECT_EQ(m->ram(label("SEARCH_BUSY")), 0);
    EXPECT_EQ(displayedRows(*m), rowsOfTitles(c.matches));
    for (size_t i = 0; i < std::string(c.text).size(); ++i) tapKey(*m, kDelete);
  }
}

// The page of matches may show before all of them are known; until they
// are, the page line shows no count, so no frame shows a wrong figure: in
// every frame the right part is blank or what it says once the matches
// are known. The work leaves every frame its colour bars.
TEST(MenuSearch, ThePageLineNeverShowsAWrongCount) {
  for (bool pal : {false, true}) {
    SCOPED_TRACE(pal ? "PAL" : "NTSC");
    machine::Config config;
    config.pal = pal;
    auto m = boot(wordCart(), config);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    m->runFrames(4);
    tapKey(*m, kSlash);
    int shownBeforeCounted = 0;
    for (uint8_t key : {keyOf('e'), keyOf('r'), keyOf('s'), kDelete, kDelete, keyOf('q'), keyOf('x'), kDelete,
                        kDelete, keyOf('t'), keyOf('h')}) {
      m->holdKey(key);
      for (int f = 0; f < 30; ++f) {
        m->runFrames(1);
        if (f == 1) m->releaseKey();
        EXPECT_EQ(m->colourOnLine(atari::COLPF2, m->frame() - 1, 14), 0x06) << "no bars in frame " << f;
        EXPECT_EQ(m->colourOnLine(atari::COLPF2, m->frame() - 1, 20), 0x66) << "no bars in frame " << f;
        const std::string text = typedOf(*m);
        const std::string note = noteOf(*m);
        if (!note.empty()) EXPECT_EQ(note, noteFor(text)) << "\"" << text << "\", frame " << f;
        if (displayedRows(*m) == wordRows(wordMatches(text)) && m->ram(label("SEARCH_BUSY")) != 0)
          ++shownBeforeCounted;
      }
      EXPECT_EQ(m->ram(label("SEARCH_BUSY")), 0);
      EXPECT_EQ(noteOf(*m), noteFor(typedOf(*m)));
    }
    EXPECT_GT(shownBeforeCounted, 0) << "no page showed before its matches were all known";
  }
}

// The search writes only the menu's RAM, its own tables and the chips: no
// byte of the zero page but the menu's two, nothing of the OS's pages or
// the program's RAM below the menu's, nothing above its tables.
TEST(MenuSearch, TheSearchWritesOnlyTheMenusRam) {
  auto m = boot(wordCart());
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  const uint16_t from = label("EXTENSION_RUN"), to = uint16_t(from + label("EXTENSION_LENGTH"));
  std::vector<std::pair<uint16_t, uint16_t>> stray;
  m->onWrite([&](uint16_t addr, uint8_t, uint16_t pc) {
    const bool menuCode = pc >= from && pc < to;
    const bool allowed = addr <= 0x0001 || (addr >= 0x0100 && addr <= 0x01FF) ||
                         (addr >= label("MENU_RAM") && addr < 0x9C00) || (addr >= 0xD000 && addr < 0xD800);
    if (menuCode && !allowed && stray.size() < 8) stray.push_back({addr, pc});
  });
  m->runFrames(4);
  tapKey(*m, kSlash);
  for (char c : std::string("the s")) tapKey(*m, keyOf(c));
  for (uint8_t key : {kDelete, kDelete, keyOf('q'), kEsc, kSlash, keyOf('x'), kDelete, kDelete}) tapKey(*m, key);
  m->runFrames(40);
  for (const auto& [addr, pc] : stray) ADD_FAILURE() << std::hex << "wrote $" << addr << " at $" << pc;
  m->onWrite(nullptr);
}

}  // namespace
