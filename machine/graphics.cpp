// The screen S: in GRAPHICS 1 to 15, as far as the stand-in OS provides it:
// the screen's set-up at OPEN (its memory below RAMTOP, its display list,
// the OS variables that describe it), PUT of a point or a character at the
// cursor and GET of one, with the cursor's advance. CIO (cio.cpp) calls in
// here for S: whenever the mode asked for (ICAX2 bits 0-3) or on the screen
// (DINDEX) is not 0; GRAPHICS 0 is the editor's screen (openEditor).
//
// The modes: ANTIC's mode of their lines, the lines of a full screen, the
// bytes of a line, and what a byte holds (a character, or points of 1, 2 or
// 4 bits):
//   1  ANTIC 6   24 x 20 bytes, text, 20 x 24 cells of 5 colours
//   2  ANTIC 7   12 x 20 bytes, text, 20 x 12 cells
//   3  ANTIC 8   24 x 10 bytes, 2 bits:  40 x 24 points
//   4  ANTIC 9   48 x 10 bytes, 1 bit:   80 x 48
//   5  ANTIC A   48 x 20 bytes, 2 bits:  80 x 48
//   6  ANTIC B   96 x 20 bytes, 1 bit:  160 x 96
//   7  ANTIC D   96 x 40 bytes, 2 bits: 160 x 96
//   8  ANTIC F  192 x 40 bytes, 1 bit:  320 x 192
//   9..11  as 8, 4 bits: 80 x 192, GPRIOR bits 6-7 $40, $80, $C0 (GTIA)
//   12 ANTIC 4   24 x 40 bytes, text, 40 x 24 cells of 4 colours
//   13 ANTIC 5   12 x 40 bytes, text, 40 x 12 cells
//   14 ANTIC C  192 x 20 bytes, 1 bit:  160 x 192
//   15 ANTIC E  192 x 40 bytes, 2 bits: 160 x 192
// With a text window (ICAX1 bit 4, as GRAPHICS n without +16 opens S:) the
// mode shows five sixths of its lines (20 of 24, 160 of 192) and four rows
// of GRAPHICS 0 below them; GTIA's modes 9..11 have none (the bit is
// ignored there).
//
// The memory, from RAMTOP * 256 down:
//   the text window's 160 bytes (TXTMSC), set aside in every mode 1..15,
//     with a text window or not;
//   the screen memory (SAVMSC) right below it, as many bytes as the full
//     screen takes (with a text window too). In the modes of 7,680 bytes
//     (8..11, 15), which cross a 4 KB boundary that ANTIC's memory scan
//     cannot, the screen starts lower by as much as puts the boundary at a
//     line's start (16 bytes below RAMTOP $A0), where the display list
//     loads the memory scan anew;
//   the display list (SDLSTL/H) right below the screen, except in the modes
//     of 3,840 bytes and more (7..11, 14, 15), where it ends at the start of
//     the screen's first page. MEMTOP is the display list's address - 1.
// So below RAMTOP $A0 GRAPHICS 7 has its display list at $8FA2, its screen
// at $9060 and the text window at $9F60; GRAPHICS 8 has $8050, $8150
// (the boundary's line $9000) and $9F60; with +16 the display lists grow
// downward ($8F98, $8036). These are the addresses the Atari's OS gives
// below a RAMTOP of a multiple of 4 KB ($80, $A0, $C0), which programs that
// hard-code them were written for, and every mode takes the memory the
// Atari's documentation gives it (from the display list to RAMTOP:
// GRAPHICS 7 4,190 bytes, 7+16 4,200, 8 8,112, 8+16 8,138, 14 4,270, ...).
// The rule for the display list of the modes of 3,840 bytes and more (it
// ends at the screen's first page) is worked out from those figures, not
// taken from a statement of the OS's own rule. How it places a screen below another
// RAMTOP is not known here, so a screen that crosses a 4 KB boundary where
// none of the above puts one, or crosses two, is not provided (a fault that
// names the layout). No display list here crosses a 1 KB boundary, which
// ANTIC's counter cannot: RAMTOP is a page, so a list ends at a page's
// start (modes 7 and up) or at least 128 bytes past a 1 KB boundary.
//
// The display list: three blank-8 lines ($70), the mode's first line with
// a load memory scan of the screen, its further lines (the line at the
// 4 KB boundary with a load memory scan of it), then with a text window a
// GRAPHICS 0 line with a load memory scan of TXTMSC and three more, and a
// jump to the list's start at the vertical blank ($41).
//
// OPEN further: the screen and the text window cleared (not with ICAX1 bit
// 5, +32); DINDEX the mode; BOTSCR 4 with a text window, 0 without; ROWCRS
// and COLCRS 0; TXTROW 0 and TXTCOL LMARGN; TINDEX 0; SDMCTL $22; COLOR0..4
// $28 $CA $94 $46 $00; CHBAS $E0; GPRIOR's bits 6-7 as the mode says.
// A screen whose display list would start at APPMHI or below (or below
// address 0) does not fit: OPEN gives status $93 and changes nothing (the
// IOCB stays closed, the screen shown stays; what the Atari's OS leaves on
// the screen then is not known here).
//
// PUT (PUT CHARS, a byte at a time; the byte in A for a length of 0):
// with the cursor (ROWCRS, COLCRS) outside the mode's shown area, status
// $8D and nothing written; else the point at the cursor takes the byte's
// low bits (1, 2 or 4), or in a text mode the cell the byte's internal
// code (its bits 6-7, or 7, the colour); ATACHR the byte; OLDROW and
// OLDCOL the cursor; and the cursor one to the right, past the last
// column at column 0 of the next row. In a text mode EOL ($9B) moves the
// cursor to column 0 of the next row.
// GET (GET CHARS): the same check, the point's bits (a text mode: the
// cell's ATASCII) in A or the buffer, ATACHR, and the same advance.
// Not provided: EOL in a point mode, the control characters in a text mode,
// PUT RECORD and GET RECORD, DRAWTO (XIO 17) and FILL (XIO 18), and the
// editor E: while a graphics mode is on the screen (its text window).

#include "impl.h"
#include "numbers.h"

namespace machine {

namespace {

struct Mode {
  uint8_t antic;  // ANTIC's mode of its lines
  uint8_t lines;  // mode lines of the full screen
  uint8_t bytes;  // bytes of a line
  uint8_t bits;   // bits of a point; 0 in a text mode (a character a byte)
  uint8_t gprior;  // GPRIOR bits 6-7
};
constexpr Mode kModes[16] = {
    {0x2, 24, 40, 0, 0x00},   {0x6, 24, 20, 0, 0x00},   {0x7, 12, 20, 0, 0x00},  {0x8, 24, 10, 2, 0x00},
    {0x9, 48, 10, 1, 0x00},   {0xA, 48, 20, 2, 0x00},   {0xB, 96, 20, 1, 0x00},  {0xD, 96, 40, 2, 0x00},
    {0xF, 192, 40, 1, 0x00},  {0xF, 192, 40, 4, 0x40},  {0xF, 192, 40, 4, 0x80}, {0xF, 192, 40, 4, 0xC0},
    {0x4, 24, 40, 0, 0x00},   {0x5, 12, 40, 0, 0x00},   {0xC, 192, 20, 1, 0x00}, {0xE, 192, 40, 2, 0x00},
};

constexpr uint16_t kTextWindowBytes = 160;  // four rows of 40
constexpr uint8_t kCursorOutOfRange = 0x8D, kScreenDoesNotFit = 0x93;
constexpr uint8_t kBlank8 = 0x70, kLoadScan = 0x40, kJumpAtVerticalBlank = 0x41, kText = 0x02;

std::string hex(unsigned v, int digits = 2) { return numbers::hex(v, digits); }

// Lines shown: all, or five sixths with the text window below them.
int shownLines(const Mode& mode, bool textWindow) { return textWindow ? mode.lines * 5 / 6 : mode.lines; }

int columns(const Mode& mode) { return mode.bits ? mode.bytes * 8 / mode.bits : mode.bytes; }

// Where a mode's screen goes: display list, screen, text window, the line
// (if any) at which the memory scan is loaded anew, and the list's bytes.
struct Layout {
  long displayList = 0, screen = 0, textWindow = 0;
  int boundaryLine = -1;
  std::vector<uint8_t> list;
};

// The layout below `top` (RAMTOP * 256); false, with why, where it is not known.
bool layoutFor(const Mode& mode, bool textWindow, long top, Layout* out, std::string* why) {
  const long bytes = long(mode.lines) * mode.bytes;
  const long screenEnd = top - kTextWindowBytes;
  long screen = screenEnd - bytes;
  // The first 4 KB boundary above the screen's first byte, and the last
  // below its end.
  const long firstBoundary = (screen & ~0xFFFL) + 0x1000, lastBoundary = (screenEnd - 1) & ~0xFFFL;
  if (screen > 0 && firstBoundary < screenEnd) {
    if (bytes <= 4096 || firstBoundary != lastBoundary) {
      *why = "a screen across " + std::string(firstBoundary != lastBoundary ? "two 4 KB boundaries" : "a 4 KB boundary") +
             " (below RAMTOP " + hex(unsigned(top >> 8)) + "), whose layout the stand-in OS does not know";
      return false;
    }
    // Down by less than a line, within the screen's first page (which
    // starts $60 below it, as RAMTOP is a page).
    screen = firstBoundary - (firstBoundary - screen + mode.bytes - 1) / mode.bytes * mode.bytes;
    out->boundaryLine = int((firstBoundary - screen) / mode.bytes);
  }
  const int shown = shownLines(mode, textWindow);
  std::vector<uint8_t>& list = out->list;
  list = {kBlank8, kBlank8, kBlank8};
  for (int line = 0; line < shown; line++) {
    if (line == 0 || line == out->boundaryLine) {
      const long at = screen + long(line) * mode.bytes;
      list.insert(list.end(), {uint8_t(kLoadScan | mode.antic), uint8_t(at & 0xFF), uint8_t((at >> 8) & 0xFF)});
    } else {
      list.push_back(mode.antic);
    }
  }
  if (textWindow) {
    list.insert(list.end(), {uint8_t(kLoadScan | kText), uint8_t(screenEnd & 0xFF), uint8_t((screenEnd >> 8) & 0xFF)});
    list.insert(list.end(), 3, kText);
  }
  const long listEnd = bytes >= 3840 ? (screen & ~0xFFL) : screen;
  const long displayList = listEnd - long(list.size()) - 3;
  list.insert(list.end(), {kJumpAtVerticalBlank, uint8_t(displayList & 0xFF), uint8_t((displayList >> 8) & 0xFF)});
  out->displayList = displayList;
  out->screen = screen;
  out->textWindow = screenEnd;
  return true;
}

}  // namespace

uint8_t Machine::Impl::openGraphics(uint8_t number, bool textWindow, bool clear, std::string* why) {
  const Mode& mode = kModes[number];
  // GTIA's modes have no text window: their screen is full whatever ICAX1 asks.
  if (mode.gprior) textWindow = false;
  const long top = long(ramBytes[atari::RAMTOP]) << 8;
  Layout layout;
  if (!layoutFor(mode, textWindow, top, &layout, why)) return 0;
  if (layout.displayList <= word(*this, atari::APPMHI)) {
    advance(500);
    return kScreenDoesNotFit;
  }
  const uint16_t dl = uint16_t(layout.displayList), screen = uint16_t(layout.screen);
  for (size_t i = 0; i < layout.list.size(); i++) osStore(uint16_t(dl + i), layout.list[i]);
  if (clear)
    for (long a = layout.screen; a < top; a++) osStore(uint16_t(a), 0x00);
  osWrite(atari::SAVMSC, screen & 0xFF);
  osWrite(atari::SAVMSC + 1, screen >> 8);
  osWrite(atari::SDLSTL, dl & 0xFF);
  osWrite(atari::SDLSTH, dl >> 8);
  osWrite(atari::MEMTOP, (dl - 1) & 0xFF);
  osWrite(atari::MEMTOP + 1, uint16_t(dl - 1) >> 8);
  if (textWindow) {
    osWrite(atari::TXTMSC, layout.textWindow & 0xFF);
    osWrite(atari::TXTMSC + 1, (layout.textWindow >> 8) & 0xFF);
  }
  osWrite(atari::SDMCTL, 0x22);
  const uint8_t colours[5] = {0x28, 0xCA, 0x94, 0x46, 0x00};
  for (int i = 0; i < 5; i++) osWrite(atari::COLOR0 + i, colours[i]);
  osWrite(atari::CHBAS, 0xE0);
  osWrite(atari::GPRIOR, uint8_t((ramBytes[atari::GPRIOR] & 0x3F) | mode.gprior));
  osWrite(atari::DINDEX, number);
  osWrite(atari::BOTSCR, textWindow ? 4 : 0);
  osWrite(atari::ROWCRS, 0);
  osWrite(atari::COLCRS, 0);
  osWrite(atari::COLCRS + 1, 0);
  osWrite(atari::TXTROW, 0);
  osWrite(atari::TXTCOL, ramBytes[atari::LMARGN]);
  osWrite(atari::TXTCOL + 1, 0);
  osWrite(atari::TINDEX, 0);
  advance(20000 + (clear ? int(top - layout.screen) * 10 : 0));
  return 0x01;
}

// The cell or point at the cursor: its byte's address, the shift and mask
// of its bits; false (status $8D) with the cursor outside the shown area.
namespace {
struct Point {
  uint16_t at;
  int shift;
  uint8_t mask;
};
bool pointAtCursor(const Machine::Impl& m, const Mode& mode, Point* p) {
  const int row = m.ramBytes[atari::ROWCRS];
  const int col = m.ramBytes[atari::COLCRS] | m.ramBytes[atari::COLCRS + 1] << 8;
  if (row >= shownLines(mode, m.ramBytes[atari::BOTSCR] == 4) || col >= columns(mode)) return false;
  const uint16_t line = uint16_t(word(m, atari::SAVMSC) + row * mode.bytes);
  if (!mode.bits) {
    *p = {uint16_t(line + col), 0, 0xFF};
    return true;
  }
  const int perByte = 8 / mode.bits;
  *p = {uint16_t(line + col / perByte), (perByte - 1 - col % perByte) * mode.bits, uint8_t((1 << mode.bits) - 1)};
  return true;
}
}  // namespace

void Machine::Impl::advanceGraphicsCursor(bool newLine) {
  const Mode& mode = kModes[ramBytes[atari::DINDEX] & 0x0F];
  int col = ramBytes[atari::COLCRS] | ramBytes[atari::COLCRS + 1] << 8;
  int row = ramBytes[atari::ROWCRS];
  if (newLine || ++col >= columns(mode)) {
    col = 0;
    row++;
  }
  osWrite(atari::ROWCRS, uint8_t(row));
  osWrite(atari::COLCRS, uint8_t(col));
  osWrite(atari::COLCRS + 1, uint8_t(col >> 8));
}

uint8_t Machine::Impl::graphicsPut(uint8_t c, std::string* why) {
  const uint8_t number = ramBytes[atari::DINDEX] & 0x0F;
  const Mode& mode = kModes[number];
  const std::string in = " in GRAPHICS " + std::to_string(number);
  if (c == atari::EOL && !mode.bits) {
    osWrite(atari::ATACHR, c);
    advanceGraphicsCursor(true);
    advance(200);
    return 0x01;
  }
  if (c == atari::EOL) {
    *why = "EOL ($9B)" + in;
    return 0;
  }
  if (!mode.bits && isControlCharacter(c)) {
    *why = "control character " + hex(c) + in;
    return 0;
  }
  Point p;
  if (!pointAtCursor(*this, mode, &p)) {
    advance(200);
    return kCursorOutOfRange;
  }
  const uint8_t value = mode.bits ? uint8_t((osRead(p.at) & ~(p.mask << p.shift)) | (c & p.mask) << p.shift)
                                  : cartridge::atasciiToInternal(c);
  osStore(p.at, value);
  osWrite(atari::ATACHR, c);
  osWrite(atari::OLDROW, ramBytes[atari::ROWCRS]);
  osWrite(atari::OLDCOL, ramBytes[atari::COLCRS]);
  osWrite(atari::OLDCOL + 1, ramBytes[atari::COLCRS + 1]);
  advanceGraphicsCursor(false);
  advance(300);
  return 0x01;
}

uint8_t Machine::Impl::graphicsGet(uint8_t* c) {
  const Mode& mode = kModes[ramBytes[atari::DINDEX] & 0x0F];
  Point p;
  if (!pointAtCursor(*this, mode, &p)) {
    advance(200);
    return kCursorOutOfRange;
  }
  const uint8_t b = osRead(p.at);
  *c = mode.bits ? uint8_t(b >> p.shift & p.mask) : cartridge::internalToAtascii(b);
  osWrite(atari::ATACHR, *c);
  advanceGraphicsCursor(false);
  advance(300);
  return 0x01;
}

}  // namespace machine
