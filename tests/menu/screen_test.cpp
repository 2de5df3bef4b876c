// The menu screen: colours by scan line as the raster kernel writes them,
// and the picture that the display list, the font and the title rows make.
#include <gtest/gtest.h>

#include <set>

#include "menu.h"

using namespace menutest;

namespace {

const Bytes& fullCart() {
  static const Bytes car = [] {
    auto entries = markEntries(26);
    entries[0].title = "Łódź → {Demo}";
    entries[1].title = "Zażółć gęślą jaźń £";
    return buildCart(entries);
  }();
  return car;
}

// The colours the menu screen shows on a scan line with the cursor at
// `cursor`: COLPF2 in the first, COLPF1 in the second.
std::pair<uint8_t, uint8_t> expectedColours(int line, int cursor) {
  if (line < 14) return {0x02, 0x0C};  // the OS's copy since the vertical blank
  if (line <= 28) return {uint8_t(0x06 + 0x10 * (line - 14)), 0x0E};
  if (line <= 31) return {0xE6, 0x0E};
  int row = (line - 32) / 8;
  if (cursor > 0 && row == cursor - 1) return {0x08, 0x0E};
  return {0x04, 0x0C};
}

// A menu with the cursor moved to `cursor` by SELECT presses (OPTION once
// from the start for the last entry), settled for a few frames.
std::unique_ptr<machine::Machine> menuAt(int cursor) {
  auto m = boot(fullCart());
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  m->runFrames(2);
  if (cursor == 26) {
    tap(*m, optionKey(*m));
  } else {
    for (int i = 0; i < cursor; ++i) tap(*m, selectKey(*m));
  }
  m->runFrames(2);
  EXPECT_EQ(m->ram(0x00), cursor);
  return m;
}

uint32_t pixelColour(uint8_t colpf2, uint8_t colpf1, bool lit) {
  return machine::paletteRGB(lit ? uint8_t((colpf2 & 0xF0) | (colpf1 & 0x0E)) : colpf2);
}

constexpr int kWidePlayfieldX = 32;  // first pixel of the normal playfield in the picture
constexpr int kPlayfieldX = 64;      // first logo pixel: 4 bytes in

}  // namespace

TEST(MenuScreen, ColoursByScanLine) {
  for (int cursor : {0, 1, 2, 26}) {
    SCOPED_TRACE("cursor " + std::to_string(cursor));
    auto m = menuAt(cursor);
    uint64_t f = m->frame() - 1;
    for (int line = 0; line < 240; ++line) {
      auto [pf2, pf1] = expectedColours(line, cursor);
      EXPECT_EQ(m->colourOnLine(atari::COLPF2, f, line), pf2) << "COLPF2 on scan line " << line;
      EXPECT_EQ(m->colourOnLine(atari::COLPF1, f, line), pf1) << "COLPF1 on scan line " << line;
    }
  }
}

TEST(MenuScreen, PictureShowsTheLogoAndTheTitlesInTheMenuFont) {
  auto m = menuAt(2);
  machine::Picture p = m->render();
  ASSERT_EQ(p.width, machine::kPictureWidth);
  const Bytes& car = fullCart();
  const uint8_t* bank0 = &car[cartridge::carHeaderLength];
  const uint8_t* font = &menuImage()[cartridge::menuFont];
  int mismatches = 0;
  // The logo band: 16 lines of 256 one-bit pixels in the bar colours.
  for (int r = 0; r < 16; ++r) {
    int line = 16 + r;
    auto [pf2, pf1] = expectedColours(line, 2);
    for (int x = 0; x < 256; ++x) {
      bool lit = bank0[cartridge::logoArea + cartridge::logoLineBytes * r + x / 8] >> (7 - x % 8) & 1;
      mismatches += p.pixel(kPlayfieldX + x, line - p.firstLine) != pixelColour(pf2, pf1, lit);
    }
  }
  EXPECT_EQ(mismatches, 0) << "logo pixels";
  for (int x : {kWidePlayfieldX, kPlayfieldX - 1, kPlayfieldX + 256, kWidePlayfieldX + 319})
    EXPECT_EQ(p.pixel(x, 16 - p.firstLine), pixelColour(expectedColours(16, 2).first, 0x0E, false))
        << "the bars reach across the line beside the logo, x " << x;
  // Title rows A, B (highlighted) and C, 40 cells from the playfield's left:
  // each cell the glyph of its code, the letter in column 2, the full stop
  // in column 3, the title from column 5 on.
  const cartridge::Layout& l = cartridge::writtenLayout;
  for (int row : {0, 1, 2}) {
    Bytes cells(l.screenRowLength, cartridge::blankCode);
    cells[l.screenLetter] = cartridge::letterCode(uint32_t(row));
    cells[l.screenStop] = cartridge::stopCode;
    std::copy_n(bank0 + l.rowAt(uint32_t(row)), l.titleCells, cells.begin() + l.screenTitle);
    mismatches = 0;
    for (int scan = 0; scan < 8; ++scan) {
      int line = 32 + 8 * row + scan;
      auto [pf2, pf1] = expectedColours(line, 2);
      for (int x = 0; x < 320; ++x) {
        bool lit = font[8 * cells[size_t(x / 8)] + scan] >> (7 - x % 8) & 1;
        mismatches += p.pixel(kWidePlayfieldX + x, line - p.firstLine) != pixelColour(pf2, pf1, lit);
      }
    }
    EXPECT_EQ(mismatches, 0) << "title row " << row;
  }
  // The first titles' cells hold the converted titles the build wrote.
  EXPECT_EQ(bank0[l.rowAt(0)], 0x4B);  // Ł
  EXPECT_EQ(cartridge::decodeTitle(bank0 + l.rowAt(0), l.titleCells), "Łódź → {Demo}");
}

TEST(MenuFont, EveryGlyphButTheBlanksIsDrawnAndDistinct) {
  const uint8_t* font = &menuImage()[cartridge::menuFont];
  const std::set<int> blanks = {0x00, 0x60, 0x7B};
  std::set<std::vector<uint8_t>> seen;
  for (int code = 0; code < 128; ++code) {
    std::vector<uint8_t> glyph(font + 8 * code, font + 8 * code + 8);
    bool blank = std::all_of(glyph.begin(), glyph.end(), [](uint8_t b) { return b == 0; });
    EXPECT_EQ(blank, blanks.count(code) == 1) << "glyph $" << std::hex << code;
    if (!blank) EXPECT_TRUE(seen.insert(glyph).second) << "glyph $" << std::hex << code << " repeats another";
  }
}
