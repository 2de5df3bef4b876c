// Title text conversion: UTF-8 to ATASCII to internal codes, 35 cells.

#include <gtest/gtest.h>

#include "support.h"

namespace {

// Converts `title` (as the menu list reader keeps it: its first 105 bytes)
// into a 35-cell field pre-set to $77, so untouched cells show.
Bytes converted(const std::string &title) {
  Bytes cells(cartridge::writtenLayout.titleCells, 0x77);
  // The cut is in bytes, before any decoding: 35 cells of at most three bytes each make the 105.
  // Thirty-six arrows are 108 bytes, so the last arrow is dropped whole here, while 40 plain
  // letters pass uncut and must be stopped by the cell count instead.
  builder::writeTitleCells(cells.data(), title.substr(0, titleLimit));
  return cells;
}

// `codes` followed by untouched cells.
Bytes cellsOf(Bytes codes) {
  // Resizing pads a short list with $77 but would silently cut one longer than the field. Cases
  // that fill all 35 cells therefore give their bytes in full, without this helper.
  codes.resize(cartridge::writtenLayout.titleCells, 0x77);
  return codes;
}

TEST(AtasciiToInternal, RangesOfTheCode) {
  // The pairs are the two ends of each range: $00-$1F move up by $40, $20-$5F move down by $20,
  // $60-$7F stay. The upper half does the same with bit 7 kept, so $A0 becomes $80 just as $20
  // becomes $00.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {0x00, 0x40}, {0x1F, 0x5F}, {0x20, 0x00}, {0x41, 0x21}, {0x5F, 0x3F}, {0x60, 0x60}, {0x7F, 0x7F},
      {0x80, 0xC0}, {0x9F, 0xDF}, {0xA0, 0x80}, {0xDF, 0xBF}, {0xE0, 0xE0}, {0xFF, 0xFF}};
  for (auto [atascii, internal] : cases) EXPECT_EQ(cartridge::atasciiToInternal(atascii), internal) << int(atascii);
}

// Besides plain text, the cases fix how bytes without a letter are spent. A lead byte takes the
// byte after it along even if that is a letter: C3 41 42 gives one blank and then B. The euro
// sign's three bytes make one blank, but an emoji's four bytes make four.
TEST(TitleCells, Titles) {
  struct Case {
    const char *name;
    std::string title;
    // The whole field, with $77 where nothing may be written: the conversion leaves the cells
    // after the title alone and does not blank them.
    Bytes cells;
  } cases[] = {
      {"empty", "", cellsOf({})},
      {"Łódź", "\xC5\x81\xC3\xB3" "d\xC5\xBA", cellsOf({0x4B, 0x4F, 0x64, 0x42})},
      {"braces and tilde", "{Demo}~|`", cellsOf({0x7E, 0x24, 0x65, 0x6D, 0x6F, 0x7F, 0x7D, 0x7C, 0x60})},
      {"space is blank", "A B", cellsOf({0x21, 0x00, 0x22})},
      {"40 characters: the first 35", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn",
       {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32,
        0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69}},
      {"34 characters leave the last cell", std::string(34, 'a'), cellsOf(Bytes(34, 0x61))},
      {"35 national letters fill the field", [] { std::string s; for (int i = 0; i < 35; i++) s += "\xC4\x85"; return s; }(),
       Bytes(35, 0x41)},
      {"35 arrows, three bytes each, fill the field", [] { std::string s; for (int i = 0; i < 36; i++) s += "\xE2\x86\x92"; return s; }(),
       Bytes(35, 0x5F)},
      {"lead byte and a letter: one blank", "\xC3" "AB", cellsOf({0x00, 0x22})},
      {"lead byte before the end: one blank", "x\xC3", cellsOf({0x58 + 0x20, 0x00})},
      {"three-byte lead before the end", "\xE2", cellsOf({0x00})},
      {"euro sign: one blank", "\xE2\x82\xAC" "E", cellsOf({0x00, 0x25})},
      {"Cyrillic letter: two blanks", "\xD0\x96" "E", cellsOf({0x00, 0x00, 0x25})},
      {"emoji: four blanks", "\xF0\x9F\x98\x80" "E", cellsOf({0x00, 0x00, 0x00, 0x00, 0x25})},
      {"TAB: one blank", "a\tb", cellsOf({0x61, 0x00, 0x62})},
      {"Café: é is not in the font, its plain e is", "Caf\xC3\xA9", cellsOf({0x23, 0x61, 0x66, 0x65})},
      {"Æ: two letters", "\xC3\x86!", cellsOf({0x21, 0x25, 0x01})},
      {"©: no letter, one blank", "\xC2\xA9!", cellsOf({0x00, 0x01})},
      {"arrows", "\xE2\x86\x90\xE2\x86\x91\xE2\x86\x92\xE2\x86\x93\xE2\x86\x94",
       cellsOf({0x5E, 0x5C, 0x5F, 0x5D, 0x00})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(converted(c.title), c.cells);
  }
}

// Every letter and sign of the font's national part, with the internal code
// it shows as.
TEST(TitleCells, NationalLettersAndSigns) {
  // Apart from Ë and ë, which show as plain E and e ($25 and $65), the codes lie in $40-$5F, where
  // the ATASCII codes $00-$1F end up.
  const std::pair<const char *, uint8_t> letters[] = {
      {"£", 0x48}, {"±", 0x5B}, {"Ä", 0x59}, {"Ë", 0x25}, {"Ó", 0x50}, {"Ö", 0x47}, {"Ü", 0x55}, {"ß", 0x4A},
      {"ä", 0x54}, {"ë", 0x65}, {"ó", 0x4F}, {"ö", 0x46}, {"ü", 0x49}, {"Ą", 0x57}, {"ą", 0x41}, {"Ć", 0x56},
      {"ć", 0x43}, {"Ę", 0x52}, {"ę", 0x45}, {"Ł", 0x4B}, {"ł", 0x4C}, {"Ń", 0x4D}, {"ń", 0x4E}, {"Ś", 0x44},
      {"ś", 0x53}, {"Ź", 0x58}, {"ź", 0x42}, {"Ż", 0x40}, {"ż", 0x5A}, {"←", 0x5E}, {"↑", 0x5C}, {"→", 0x5F},
      {"↓", 0x5D}};
  for (auto [letter, internal] : letters) {
    SCOPED_TRACE(letter);
    // The exclamation mark must land in the second cell as $01, which shows that the letter's two
    // or three bytes took exactly one cell.
    EXPECT_EQ(converted(std::string(letter) + "!"), cellsOf({internal, 0x01}));
  }
  // Neighbours of table entries are not letters of the font: signs show as
  // blanks, letters with marks as their plain letters.
  for (const char *other : {"\xC2\xA2", "\xE2\x87\x90"}) EXPECT_EQ(converted(other), cellsOf({0x00})) << other;
  // Å, Ĉ, ŀ and Ž, each close to a listed letter in code order: C5 80 comes right before Ł (C5
  // 81), so a table lookup off by one would show here.
  const std::pair<const char *, uint8_t> plain[] = {
      {"\xC3\x85", 0x21}, {"\xC4\x88", 0x23}, {"\xC5\x80", 0x6C}, {"\xC5\xBD", 0x3A}};
  for (auto [letter, internal] : plain) EXPECT_EQ(converted(letter), cellsOf({internal})) << letter;
}

// The title's cells through a build: the title, then blanks.
TEST(TitleRow, ThroughABuild) {
  TempDir dir;
  Build build = buildCartridge(dir, "Zażółć →|z.xex\n", {{"z.xex", programOfLength(20)}});
  // Unlike the direct conversions above, a built cartridge has $00 after the title, not a leftover
  // fill.
  Bytes expected(titleCells, 0x00);
  // Z is $5A less $20, so $3A; the lower-case a keeps its $61; then come ż, ó, ł, ć, the space as
  // $00 and the arrow as $5F.
  const Bytes title = {0x3A, 0x61, 0x5A, 0x4F, 0x4C, 0x43, 0x00, 0x5F};
  std::copy(title.begin(), title.end(), expected.begin());
  EXPECT_EQ(build.cart.title(0), expected);
}

}  // namespace
