// Layouts: how a cartridge's entries are laid out, one descriptor per
// version, chosen by the layout mark in bank 0 (cartridge.h:
// layoutMarkOffset). A menu program reads one layout; the builder writes
// writtenLayout. A new layout (a wider screen, say) is a new row of the
// table with its own version, and every reader that takes the descriptor
// follows.
//
// Every layout keeps the entry table of the first page's slots at $A000
// (pageRows + 1 slots, cartridge.h) and the first page's titles in bank 0:
// rows with the letter and full stop in the older layouts, which the menu
// showed straight from there, the bare title cells in the wide one. A paged
// layout also has an entry count, position tables for every entry, and the
// titles past the first page at the top of the cartridge.
//
// The menu's screen: a title row of `screenRowLength` bytes holds the
// entry's letter, full stop and title cells at screenLetter, screenStop and
// screenTitle; a logo line holds the logo's 32 bytes after screenLogoPad
// blank ones, `screenRowLength` bytes in all.
//
// The top of the cartridge: what stands from the last bank's tail down, in
// the order of `top`, each part's room taken from the programs' data. The
// data limit, where programs end at the latest, is the lowest of them
// (Cartridge::dataLimit). Another part is a value of TopPart with its length
// in topLength, from what Contents says the cartridge holds of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cartridge {

// A part of the top of the cartridge, from the last bank's tail down.
enum class TopPart {
  none,
  furtherTitles,  // the titles of the entries past the first page, `furtherTitleStride` each
  // The cartridge ROMs' banks (kinds.h), whole banks in entry order from
  // the top down: the first ROM entry's bank is the highest below the part
  // above, the bank that part starts in not included.
  romBanks,
  menuExtension,  // the menu's code that its bank has no room for, `extensionLength` bytes
};

// What a cartridge holds that takes room at its top.
struct Contents {
  uint32_t entries = 0;
  uint32_t romBanks = 0;  // banks of cartridge ROMs
};

struct Layout {
  uint8_t version = 0;         // the layout mark's value and the menu's declared layout version
  const char *name = nullptr;  // as the reports name it
  uint32_t maxEntries = 0;
  uint32_t pageRows = 0;  // entries on a page, lettered from A; a page's title rows
  // The first page's title rows in bank 0 (offsets), one per entry: its
  // letter, its full stop and its title cells at these bytes of a row.
  uint32_t rowsOffset = 0;
  uint32_t rowLength = 0;
  bool rowLetters = true;  // the rows hold the letter and full stop
  uint32_t rowLetter = 0, rowStop = 0, rowTitle = 0;
  uint32_t titleCells = 0;  // cells of a title as the menu shows it
  uint32_t screenRowLength = 0, screenLetter = 0, screenStop = 0, screenTitle = 0, screenLogoPad = 0;
  uint32_t extensionLength = 0;  // the menu extension's bytes, where the top holds it
  // Bank 0 offsets of the entry count and of the further titles' address
  // (2 bytes, low first: the CPU address in the last bank of the first one);
  // 0 where the layout has none.
  uint32_t entryCountOffset = 0;
  uint32_t furtherTitlesOffset = 0;
  uint32_t furtherTitleStride = 0;  // bytes of each further title
  // Bank 0 offsets of the position tables, 256 bytes each: the low address
  // byte, the high address byte and the bank of position i; 0: none (the
  // slots are the positions).
  uint32_t positionLowOffset = 0, positionHighOffset = 0, positionBankOffset = 0;
  // 0, or the offset where programs end at the latest whatever the top holds
  // (the layout before pages: bank 64 $A000).
  uint32_t fixedDataLimit = 0;
  // The top of the cartridge, from the last bank's tail down.
  TopPart top[3] = {TopPart::none, TopPart::none, TopPart::none};

  constexpr uint32_t slotCount() const { return pageRows + 1; }
  constexpr uint32_t rowAt(uint32_t k) const { return rowsOffset + k * rowLength; }
  constexpr bool hasPositionTables() const { return positionLowOffset != 0; }
  constexpr uint32_t pageCount(uint32_t entries) const {
    return entries == 0 ? 1 : (entries + pageRows - 1) / pageRows;
  }
  constexpr uint32_t maxPages() const { return pageCount(maxEntries); }
  // Bytes a part of the top takes for `contents`.
  constexpr uint32_t topLength(TopPart part, const Contents &contents) const {
    switch (part) {
      case TopPart::furtherTitles:
        return contents.entries > pageRows ? (contents.entries - pageRows) * furtherTitleStride : 0;
      case TopPart::romBanks: return contents.romBanks * 0x2000;  // below a bank boundary (cartridge.h)
      case TopPart::menuExtension: return extensionLength;
      case TopPart::none: break;
    }
    return 0;
  }
};

// Version 0: every image made before pages existed, whose builder left the
// mark as the menu bank image holds it: 26 entries at most, programs in
// banks 1 to 63, offered before the first empty one.
constexpr Layout beforePages() {
  Layout l;
  l.version = 0x00;
  l.name = "before pages";
  l.maxEntries = 26;
  l.pageRows = 26;
  l.rowsOffset = 0x0280;  // $A280
  l.rowLength = 32;
  l.rowLetter = 3;
  l.rowStop = 4;
  l.rowTitle = 6;
  l.titleCells = 24;
  l.screenRowLength = 32;  // the narrow playfield, the rows as bank 0 has them
  l.screenLetter = 3;
  l.screenStop = 4;
  l.screenTitle = 6;
  l.fixedDataLimit = 0x80000;  // bank 64 $A000
  return l;
}

// Version 1: pages of 26, up to 255 entries, their positions in tables and
// the titles past the first page right below the last bank's tail.
constexpr Layout pages() {
  Layout l = beforePages();
  l.version = 0x01;
  l.name = "pages";
  l.maxEntries = 255;
  l.entryCountOffset = 0x006D;     // $A06D
  l.furtherTitlesOffset = 0x006E;  // $A06E
  l.furtherTitleStride = l.titleCells;
  l.positionLowOffset = 0x0C00;  // $AC00
  l.positionHighOffset = 0x0D00;
  l.positionBankOffset = 0x0E00;
  l.fixedDataLimit = 0;
  l.top[0] = TopPart::furtherTitles;
  return l;
}

// Version 2: the wide screen's pages. The normal playfield of 40 columns,
// a row's letter in column 2, its full stop in 3 and 35 title cells from 5
// on; the logo in the middle of its lines. Bank 0 holds the first page's
// bare title cells, 35 each at $A280; the top of the cartridge holds the
// menu extension (1,558 bytes in this version's menu) and below it the
// further titles, 35 bytes each, reaching down into the bank before the
// last past 183 of them.
constexpr Layout firstWide() {
  Layout l = pages();
  l.version = 0x02;
  l.name = "wide pages, first menu extension";
  l.rowLength = 35;
  l.rowLetters = false;
  l.rowLetter = l.rowStop = l.rowTitle = 0;
  l.titleCells = 35;
  l.furtherTitleStride = l.titleCells;
  l.screenRowLength = 40;
  l.screenLetter = 2;
  l.screenStop = 3;
  l.screenTitle = 5;
  l.screenLogoPad = 4;
  l.extensionLength = 1558;
  l.top[0] = TopPart::menuExtension;
  l.top[1] = TopPart::furtherTitles;
  l.top[2] = TopPart::romBanks;
  return l;
}

// Version 3: the wide pages of version 2 with the menu extension of the
// search's tables and its pair index (2,188 bytes: its length leaves the
// last bank's room below it a whole number of titles, so that no title
// straddles a bank boundary), and so the further titles 630 bytes lower.
constexpr Layout wide() {
  Layout l = firstWide();
  l.version = 0x03;
  l.name = "wide pages";
  l.extensionLength = 2188;
  return l;
}

// The layouts, by version.
inline constexpr Layout layouts[] = {beforePages(), pages(), firstWide(), wide()};
inline constexpr size_t layoutCount = sizeof layouts / sizeof layouts[0];
inline constexpr const Layout &beforePagesLayout = layouts[0];
inline constexpr const Layout &pagesLayout = layouts[1];
inline constexpr const Layout &firstWideLayout = layouts[2];
inline constexpr const Layout &wideLayout = layouts[3];
// The layout the builder writes and this menu reads.
inline constexpr const Layout &writtenLayout = wideLayout;

// The layout of a version; null for one Tarvolin does not know.
constexpr const Layout *layoutForVersion(uint32_t version) {
  for (const Layout &l : layouts)
    if (l.version == version) return &l;
  return nullptr;
}

}  // namespace cartridge
