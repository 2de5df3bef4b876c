// Titles both ways: every character the menu can show comes back from the
// cells the builder writes for it, and codes no character becomes are said.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cartridge.h"

namespace {

using namespace cartridge;
using Bytes = std::vector<uint8_t>;

Bytes cellsOf(const std::string &title) {
  Bytes cells(writtenLayout.titleCells, blankCode);
  encodeTitle(cells.data(), writtenLayout.titleCells, title.c_str(), title.size());
  return cells;
}

std::string roundTrip(const std::string &title) {
  const Bytes cells = cellsOf(title);
  return decodeTitle(cells.data(), writtenLayout.titleCells);
}

// Every character a title may hold that the font shows: printable ASCII
// (the bar ends a title in the menu list but converts all the same) and the
// letters and signs beyond it.
std::vector<std::string> shownCharacters() {
  std::vector<std::string> characters;
  for (char c = 0x21; c < 0x7F; c++) characters.push_back(std::string(1, c));
  for (size_t i = 0; i < titleCharacterCount; i++) characters.push_back(titleCharacters[i].utf8);
  return characters;
}

TEST(TitleCode, EveryShownCharacterComesBack) {
  for (const std::string &c : shownCharacters()) {
    const std::string expected = c == "Ë" ? "E" : c == "ë" ? "e" : c;
    EXPECT_EQ(roundTrip(c), expected) << c;
    EXPECT_EQ(roundTrip("a" + c + "b"), "a" + expected + "b") << c;
  }
}

TEST(TitleCode, WholeTitlesComeBack) {
  const std::string titles[] = {
      "Witaj → Hello",
      "Zażółć gęślą jaźń",
      "Grüße unter dem Modul",
      "Regenbogen ↑↓",
      "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż",
      "ÄÖÜ äöü ß £ ← ↑ → ↓",
      "{Demo} ~ |`",
      "  two blanks first",
      "exactly thirty-five cells of titles",
      "Zażółć gęślą jaźń, Grüße ÄÖÜ ß ←↑→↓",
  };
  for (const std::string &title : titles) EXPECT_EQ(roundTrip(title), title);
  EXPECT_EQ(roundTrip("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678");
}

TEST(TitleCode, WhatTheMenuCannotShowComesBackAsItShows) {
  EXPECT_EQ(roundTrip("\xC2\xA9 2024"), "  2024");  // © is no character of the font
  EXPECT_EQ(roundTrip("a\tb"), "a b");
  EXPECT_EQ(roundTrip("Ëë"), "Ee");
  EXPECT_EQ(roundTrip("\xF0\x9F\x98\x80!"), "    !");  // an emoji: one blank a byte
  EXPECT_EQ(roundTrip("trailing   "), "trailing");
}

// Latin letters with marks that the font lacks show as their plain letters,
// one cell each; the letters the font has keep their own glyphs.
TEST(TitleCode, MarkedLettersTheFontLacksShowAsTheirPlainLetters) {
  const std::pair<const char *, const char *> cases[] = {
      {"Café", "Cafe"},
      {"Señor Ñandú", "Senor Nandu"},
      {"Garçon à l'été", "Garcon a l'ete"},
      {"Ærø Œuvre", "AEro OEuvre"},
      {"Dvořák Škoda Žižka", "Dvorak Skoda Zizka"},
      {"Ğüneş İzmir", "Günes Izmir"},
      {"Zażółć Grüße", "Zażółć Grüße"},  // the font's own letters stay
  };
  for (const auto &[title, shown] : cases) EXPECT_EQ(roundTrip(title), shown) << title;
  // A letter that becomes two stops at the last cell.
  EXPECT_EQ(roundTrip("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567Æ"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567A");
}

// The reverse table is the inverse of the conversion: each code that some
// character becomes names one such character, the others none.
TEST(TitleCode, CodesAndCharactersMatchBothWays) {
  std::set<uint8_t> reached;
  for (int c = 0x20; c <= 0x7F; c++) reached.insert(cellsOf(std::string(1, char(c)))[0]);
  for (size_t i = 0; i < titleCharacterCount; i++) reached.insert(cellsOf(titleCharacters[i].utf8)[0]);
  for (int code = 0; code < 0x100; code++) {
    const char *character = titleCharacter(uint8_t(code));
    EXPECT_EQ(character != nullptr, reached.count(uint8_t(code)) == 1) << code;
    if (character) EXPECT_EQ(cellsOf(character)[0], code) << character;
  }
  EXPECT_EQ(reached.size(), 126u);  // all of $00..$7F but $51 and $7B
}

TEST(TitleCode, CodesNoCharacterBecomesAreMarked) {
  const uint8_t cells[] = {0x21, 0x51, 0x7B, 0xA1, 0x00};
  EXPECT_EQ(decodeTitle(cells, sizeof cells), "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TitleCode, TheConversionStopsAtTheGivenLength) {
  // A lead byte at the end of the field takes a NUL with it, not the byte
  // behind the field.
  const char field[] = {'a', '\xC5', '\x81', 'b'};
  Bytes cells(writtenLayout.titleCells, 0x77);
  EXPECT_EQ(encodeTitle(cells.data(), writtenLayout.titleCells, field, 2), 2u);
  EXPECT_EQ(cells[0], 0x61);
  EXPECT_EQ(cells[1], blankCode);
  EXPECT_EQ(cells[2], 0x77);
}

}  // namespace
