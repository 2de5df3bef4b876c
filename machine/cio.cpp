// CIO, the OS's central input/output routine at CIOV ($E456), as far as the
// stand-in OS provides it: the screen editor E:, the screen S: (GRAPHICS 0
// here, the modes 1 to 15 in graphics.cpp) and the keyboard K:, on any of
// the eight IOCBs. A program enters it with
// JSR (or JMP, from a routine of its own that was called), X = 16 * the
// IOCB's number and the IOCB's fields set; it returns with RTS, the status
// in ICSTA and Y, N set for an error (status $80 or more), X and A as they
// were.
//
// IOCB n is the 16 bytes at $0340 + 16 * n (atari::IOCB): ICHID (the handler,
// $FF while closed), ICDNO, ICCOM (the command), ICSTA (the status),
// ICBAL/H (the buffer, or the device name for OPEN), ICPTL/H (the handler's
// put-byte routine less one), ICBLL/H (the buffer length), ICAX1, ICAX2 and
// four more that no call here uses.
//
// What CIO provides, and no more (anything else is a fault that names the
// call: not provided by the stand-in OS):
//   X not 16 * 0..7   status $86 (no such IOCB).
//   ICCOM below 3     status $84 (no such command).
//   $03 OPEN          ICBAL/H naming "E:", "S:" or "K:" (a digit 1..9 may
//                     follow the letter: ICDNO, else 1). On an open IOCB,
//                     status $81 and nothing else. ICHID the device's place
//                     in the OS's device table (E: $06, S: $09, K: $0C),
//                     ICDNO, ICPTL/H the put routine of the device's handler
//                     table in the ROM, less one (E:'s is editorPutByte;
//                     S:'s and K:'s are routines the stand-in lacks), status 1.
//                     E: (ICAX1 $04, $08 or $0C) and S: in GRAPHICS 0
//                     (ICAX2 bits 0-3 zero; ICAX1 read and write bits, $10,
//                     and $20: keep the screen's bytes) open the screen
//                     (openEditor below); S: in GRAPHICS 1..15 (ICAX2 bits
//                     0-3; ICAX1 $10 a text window, $20 keep the bytes) sets
//                     up the mode's screen (graphics.cpp), or gives status
//                     $93 where it does not fit, the IOCB left closed. K:
//                     (ICAX1 with bit 2, reading) changes nothing else.
//   $0C CLOSE         An open IOCB is closed: ICHID $FF, ICPTL/H =
//                     closedPutByte - 1; the screen stays. Status 1, closed
//                     or not.
//   $0B PUT CHARS     ICBLL/H bytes from ICBAL/H to E: (a length of 0 puts
//                     the byte in A), each as the editor puts it (below).
//   $09 PUT RECORD    the bytes from ICBAL/H up to and including the first
//                     EOL ($9B), which must lie within ICBLL/H bytes; ICBLL/H
//                     then holds their number.
//   $07 GET CHARS, $05 GET RECORD  on E: (the editor's line input) or K:
//                     with no key in CH: the machine stops with the fault
//                     WaitsForKey (its event's value the address of the
//                     JSR that called CIO), as the OS would wait for the
//                     user.
//   $0D STATUS        on an open IOCB: status 1.
//   $0B PUT CHARS, $07 GET CHARS on S: with a graphics mode on the screen
//                     (DINDEX 1..15): a point or character at a time at the
//                     cursor (graphics.cpp); the first error ($8D, the
//                     cursor outside the screen) ends the call; ICBLL/H then
//                     holds the bytes moved.
//   On a closed IOCB a PUT, GET or STATUS gives status $85; a PUT on one
//   opened without ICAX1 bit 3 $87, a GET without bit 2 $83. PUT on K:, PUT
//   and GET on S: in GRAPHICS 0, S:'s PUT RECORD and GET RECORD, special
//   commands ($0E and up: DRAWTO and FILL among them), E: while a graphics
//   mode is on the screen (its text window), and any call on an IOCB whose
//   ICHID names another handler, are not provided.
//
// The screen (GRAPHICS 0, 24 rows of 40 cells, which E: and S: share):
//   Open: screen memory is the 960 bytes below RAMTOP * 256, cleared (but
//   with S: and ICAX1 bit 5); the display list the 32 bytes below it (three
//   blank-8 lines, mode 2 with load memory scan at the screen, 23 more mode
//   2 lines, jump and wait for vertical blank to itself). SAVMSC = the
//   screen, SDLSTL/H = the display list, MEMTOP = the display list - 1,
//   SDMCTL $22, COLOR0..4 $28 $CA $94 $46 $00, CHBAS $E0, LMARGN 2, RMARGN
//   39, ROWCRS 0, COLCRS 2, DINDEX 0, GPRIOR bits 6-7 clear (no GTIA
//   mode), BOTSCR 24, ESCFLG 0, every row the
//   start of a logical line (LOGMAP), and the cursor shown.
//   The editor's put, through CIO or E:'s put-byte routine:
//     A character other than a control character (or any, after ESC or
//     with DSPFLG not 0) goes into the cell at ROWCRS/COLCRS as its
//     internal code (bit 7, inverse, kept) and the cursor moves one column
//     right; past RMARGN it goes on at LMARGN of the next row (line wrap).
//     A logical line is up to three rows (LOGMAP holds a bit per row, set
//     where one starts): a wrap into a row that starts another line puts a
//     blank row there first (the rows below move down, the last one is
//     lost); a wrap from a line's third row starts a new logical line.
//     EOL ($9B) moves the cursor to LMARGN of the row after the logical
//     line's last row. Where the cursor would go below the last row, the
//     screen scrolls up by the first logical line's rows (the rows that
//     come in are blank, each a line of its own).
//     ESC ($1B) shows the next character whatever it is (ESCFLG $80).
//     Clear ($7D): the screen cleared, every row a line's start, the cursor
//     at row 0, LMARGN. Cursor up ($1C) and down ($1D) move a row, from the
//     top to the bottom row and back; left ($1E) and right ($1F) a column
//     between LMARGN and RMARGN, wrapping in the row.
//     Any other control character (backspace, tab, insert and delete,
//     tabs, the bell) is not provided, nor a cursor outside the screen or
//     margins outside it.
//   The cursor: the cell under it is shown inverted (EOR $80) while CRSINH
//   is 0; OLDCHR, OLDADR ($5E/$5F), OLDROW and OLDCOL say where, and the
//   next put restores that cell from OLDCHR first.
//   E:'s put-byte routine (ICPTL/H + 1 of an IOCB open to E:, which a
//   program reaches by pushing ICPTH, ICPTL and ending a routine in RTS):
//   the character in A put as above, Y = 1, N clear, then RTS to the
//   routine's caller.
//   The get routines of E:'s and K:'s handler tables ($E404, $E424 + 1),
//   which programs call the same way to read a key: WaitsForKey, as for
//   GET (K:'s with a key in CH is not provided).
// Not kept: the IOCB copy in zero page, HATABS, TABMAP and the other editor
// variables.
//
// Every screen write goes through the memory map, so with the cartridge or
// BASIC showing in the window a screen there is not written, as on the Atari.

#include "impl.h"
#include "numbers.h"

namespace machine {

namespace {

constexpr int kRows = 24;
constexpr int kColumns = 40;
constexpr uint16_t kScreenBytes = kRows * kColumns;  // 960
constexpr uint16_t kDisplayListBytes = 32;

constexpr uint8_t kSuccess = 0x01, kAlreadyOpen = 0x81, kNoSuchCommand = 0x84, kNotOpen = 0x85,
                  kNoSuchIocb = 0x86, kWriteOnly = 0x83, kReadOnly = 0x87;
constexpr uint8_t kClosed = 0xFF;  // ICHID of a closed IOCB
constexpr uint8_t kKeepScreen = 0x20;  // S:'s ICAX1 bit: the screen's bytes stay
constexpr uint8_t kTextWindow = 0x10;  // S:'s ICAX1 bit: a graphics mode with a text window

// The devices CIO provides: their letter, their place in the OS's device
// table (ICHID) and their handler table in the ROM (rom.h).
struct Device {
  char letter;
  uint8_t handler;
  uint16_t table;
  const char* name;
};
constexpr Device kEditor{'E', 0x06, rom::handlerTables, "E:"};
constexpr Device kScreen{'S', 0x09, rom::handlerTables + 16, "S:"};
constexpr Device kKeyboard{'K', 0x0C, rom::handlerTables + 32, "K:"};
constexpr const Device* kDevices[] = {&kEditor, &kScreen, &kKeyboard};

const Device* deviceWithHandler(uint8_t handler) {
  for (const Device* d : kDevices)
    if (d->handler == handler) return d;
  return nullptr;
}

std::string hex(unsigned v, int digits = 2) { return numbers::hex(v, digits); }

const char* commandName(uint8_t c) {
  switch (c) {
    case atari::CIO_OPEN: return "OPEN";
    case atari::CIO_GET_RECORD: return "GET RECORD";
    case atari::CIO_GET_CHARS: return "GET CHARS";
    case atari::CIO_PUT_RECORD: return "PUT RECORD";
    case atari::CIO_PUT_CHARS: return "PUT CHARS";
    case atari::CIO_CLOSE: return "CLOSE";
    case atari::CIO_STATUS: return "STATUS";
    case 0x11: return "DRAWTO (XIO 17)";
    case 0x12: return "FILL (XIO 18)";
    default: return c >= 0x0E ? "a device's special command" : "no command";
  }
}

// The editor's control characters that it does not provide, by name.
const char* controlName(uint8_t c) {
  switch (c) {
    case 0x7E: return "backspace";
    case 0x7F: return "tab";
    case 0x9C: return "delete line";
    case 0x9D: return "insert line";
    case 0x9E: return "clear tab stop";
    case 0x9F: return "set tab stop";
    case 0xFD: return "bell";
    case 0xFE: return "delete character";
    case 0xFF: return "insert character";
    default: return "a control character";
  }
}

constexpr uint8_t kEsc = 0x1B, kUp = 0x1C, kDown = 0x1D, kLeft = 0x1E, kRight = 0x1F, kClear = 0x7D;

// --- the screen's rows and logical lines ---------------------------------

uint16_t screenAt(const Machine::Impl& m) { return word(m, atari::SAVMSC); }

bool lineStart(const Machine::Impl& m, int row) {
  return m.ramBytes[atari::LOGMAP + row / 8] & (0x80 >> (row % 8));
}

void setLineStart(Machine::Impl& m, int row, bool start) {
  const uint16_t at = uint16_t(atari::LOGMAP + row / 8);
  const uint8_t bit = uint8_t(0x80 >> (row % 8));
  m.osWrite(at, start ? uint8_t(m.ramBytes[at] | bit) : uint8_t(m.ramBytes[at] & ~bit));
}

void copyRow(Machine::Impl& m, int from, int to) {
  const uint16_t screen = screenAt(m);
  for (int i = 0; i < kColumns; i++)
    m.osStore(uint16_t(screen + to * kColumns + i), m.osRead(uint16_t(screen + from * kColumns + i)));
  setLineStart(m, to, lineStart(m, from));
}

void blankRow(Machine::Impl& m, int row) {
  const uint16_t screen = screenAt(m);
  for (int i = 0; i < kColumns; i++) m.osStore(uint16_t(screen + row * kColumns + i), 0x00);
  setLineStart(m, row, true);
}

int firstRowOf(const Machine::Impl& m, int row) {
  while (row > 0 && !lineStart(m, row)) row--;
  return row;
}

int lastRowOf(const Machine::Impl& m, int row) {
  while (row + 1 < kRows && !lineStart(m, row + 1)) row++;
  return row;
}

// Scrolls the screen up by the first logical line's rows; returns them.
int scrollUp(Machine::Impl& m) {
  const int rows = lastRowOf(m, 0) + 1;
  for (int r = rows; r < kRows; r++) copyRow(m, r, r - rows);
  for (int r = kRows - rows; r < kRows; r++) blankRow(m, r);
  m.advance(8000 * rows);
  return rows;
}

// A blank row at `row`, the rows from there on moved down one (the last
// one lost), as the continuation of the logical line above.
void insertRow(Machine::Impl& m, int row) {
  for (int r = kRows - 1; r > row; r--) copyRow(m, r - 1, r);
  blankRow(m, row);
  setLineStart(m, row, false);
  m.advance(8000);
}

void clearScreen(Machine::Impl& m) {
  for (int r = 0; r < kRows; r++) blankRow(m, r);
  for (int i = 0; i < 4; i++)
    if (i * 8 >= kRows) m.osWrite(uint16_t(atari::LOGMAP + i), 0);
  m.osWrite(atari::ROWCRS, 0);
  m.osWrite(atari::COLCRS, m.ramBytes[atari::LMARGN]);
  m.advance(10000);
}

}  // namespace

bool isControlCharacter(uint8_t c) {
  const uint8_t low = c & 0x7F;
  return (low >= 0x1B && low <= 0x1F) || low >= 0x7D;
}

// Shows the cursor at ROWCRS/COLCRS, noting the cell it covers.
static void showCursor(Machine::Impl& m) {
  const uint16_t at = uint16_t(screenAt(m) + m.ramBytes[atari::ROWCRS] * kColumns + m.ramBytes[atari::COLCRS]);
  const uint8_t under = m.osRead(at);
  m.osWrite(atari::OLDCHR, under);
  m.osWrite(atari::OLDADR, at & 0xFF);
  m.osWrite(atari::OLDADR + 1, at >> 8);
  m.osWrite(atari::OLDROW, m.ramBytes[atari::ROWCRS]);
  m.osWrite(atari::OLDCOL, m.ramBytes[atari::COLCRS]);
  m.osWrite(atari::OLDCOL + 1, m.ramBytes[atari::COLCRS + 1]);
  if (m.ramBytes[atari::CRSINH] == 0) m.osStore(at, under ^ 0x80);
}

void Machine::Impl::openEditor(bool clear) {
  const uint16_t screen = uint16_t((ramBytes[atari::RAMTOP] << 8) - kScreenBytes);
  const uint16_t dl = uint16_t(screen - kDisplayListBytes);
  uint16_t a = dl;
  for (int i = 0; i < 3; i++) osStore(a++, 0x70);
  osStore(a++, 0x42);
  osStore(a++, screen & 0xFF);
  osStore(a++, screen >> 8);
  for (int i = 0; i < kRows - 1; i++) osStore(a++, 0x02);
  osStore(a++, 0x41);
  osStore(a++, dl & 0xFF);
  osStore(a++, dl >> 8);
  if (clear)
    for (uint16_t i = 0; i < kScreenBytes; i++) osStore(uint16_t(screen + i), 0x00);
  osWrite(atari::SAVMSC, screen & 0xFF);
  osWrite(atari::SAVMSC + 1, screen >> 8);
  osWrite(atari::SDLSTL, dl & 0xFF);
  osWrite(atari::SDLSTH, dl >> 8);
  osWrite(atari::MEMTOP, (dl - 1) & 0xFF);
  osWrite(atari::MEMTOP + 1, (dl - 1) >> 8);
  osWrite(atari::SDMCTL, 0x22);
  const uint8_t colours[5] = {0x28, 0xCA, 0x94, 0x46, 0x00};
  for (int i = 0; i < 5; i++) osWrite(atari::COLOR0 + i, colours[i]);
  osWrite(atari::CHBAS, 0xE0);
  osWrite(atari::LMARGN, 2);
  osWrite(atari::RMARGN, kColumns - 1);
  osWrite(atari::ROWCRS, 0);
  osWrite(atari::COLCRS, 2);
  osWrite(atari::COLCRS + 1, 0);
  osWrite(atari::DINDEX, 0);
  osWrite(atari::GPRIOR, ramBytes[atari::GPRIOR] & 0x3F);
  osWrite(atari::BOTSCR, kRows);
  osWrite(atari::ESCFLG, 0);
  for (int i = 0; i < 4; i++) osWrite(uint16_t(atari::LOGMAP + i), i * 8 < kRows ? 0xFF : 0x00);
  showCursor(*this);
}

void Machine::Impl::initIocbs() {
  for (int n = 0; n < 8; n++) {
    const uint16_t iocb = uint16_t(atari::IOCB + atari::IOCB_SIZE * n);
    osWrite(iocb + atari::ICHID, kClosed);
    osWrite(iocb + atari::ICPTL, (entry::closedPutByte - 1) & 0xFF);
    osWrite(iocb + atari::ICPTH, (entry::closedPutByte - 1) >> 8);
  }
  osWrite(atari::IOCB + atari::ICHID, kEditor.handler);
  osWrite(atari::IOCB + atari::ICDNO, 1);
  osWrite(atari::IOCB + atari::ICCOM, atari::CIO_OPEN);
  osWrite(atari::IOCB + atari::ICSTA, kSuccess);
  osWrite(atari::IOCB + atari::ICPTL, (entry::editorPutByte - 1) & 0xFF);
  osWrite(atari::IOCB + atari::ICPTH, (entry::editorPutByte - 1) >> 8);
  osWrite(atari::IOCB + atari::ICAX1, atari::CIO_READ_WRITE);
  osWrite(atari::IOCB + atari::ICAX2, 0x00);
  openEditor(true);
}

bool Machine::Impl::editorPut(uint8_t c, std::string* why) {
  if (ramBytes[atari::DINDEX] != 0) {
    *why = "the text window of GRAPHICS " + std::to_string(ramBytes[atari::DINDEX]) + " (DINDEX " +
           hex(ramBytes[atari::DINDEX]) + ")";
    return false;
  }
  int row = ramBytes[atari::ROWCRS], col = ramBytes[atari::COLCRS];
  const int left = ramBytes[atari::LMARGN], right = ramBytes[atari::RMARGN];
  if (row >= kRows || col >= kColumns || ramBytes[atari::COLCRS + 1] != 0) {
    *why = "the cursor is outside the screen (ROWCRS " + hex(row) + ", COLCRS " + hex(col) + ")";
    return false;
  }
  if (left > right || right >= kColumns) {
    *why = "the margins are outside the screen (LMARGN " + hex(left) + ", RMARGN " + hex(right) + ")";
    return false;
  }
  const bool escaped = ramBytes[atari::ESCFLG] & 0x80;
  const bool control = !escaped && c != atari::EOL && isControlCharacter(c) && ramBytes[atari::DSPFLG] == 0;
  if (control && c != kEsc && c != kClear && (c < kUp || c > kRight)) {
    *why = "control character " + hex(c) + " (" + controlName(c) + ")";
    return false;
  }
  osStore(word(*this, atari::OLDADR), ramBytes[atari::OLDCHR]);
  osWrite(atari::ESCFLG, 0);
  if (!escaped && c == atari::EOL) {
    row = lastRowOf(*this, row) + 1;
    if (row == kRows) row -= scrollUp(*this);
    col = left;
  } else if (control) {
    switch (c) {
      case kEsc: osWrite(atari::ESCFLG, 0x80); break;
      case kClear: clearScreen(*this); row = 0; col = left; break;
      case kUp: row = row == 0 ? kRows - 1 : row - 1; break;
      case kDown: row = row == kRows - 1 ? 0 : row + 1; break;
      case kLeft: col = col <= left ? right : col - 1; break;
      default: col = col >= right ? left : col + 1; break;
    }
  } else {
    osStore(uint16_t(screenAt(*this) + row * kColumns + col), cartridge::atasciiToInternal(c));
    if (++col > right) {
      // Line wrap: into the logical line's next row, which a blank row
      // becomes where another line starts there; past its third row a new
      // logical line.
      const int rows = row - firstRowOf(*this, row) + 1;
      if (row + 1 == kRows) row -= scrollUp(*this);
      row++;
      if (lineStart(*this, row) && rows < 3) insertRow(*this, row);
      col = left;
    }
  }
  osWrite(atari::ROWCRS, uint8_t(row));
  osWrite(atari::COLCRS, uint8_t(col));
  showCursor(*this);
  advance(150);
  return true;
}

void Machine::Impl::editorPutByte() {
  std::string why;
  if (!editorPut(cpu.a, &why)) {
    fault(FaultCause::OsNotProvided, "E:'s put-byte routine (through ICPTL/H): " + why);
    return;
  }
  cpu.y = kSuccess;
  cpu.p = uint8_t(cpu.p & ~(flag::N | flag::Z));
  returnFromCall();
}

void Machine::Impl::handlerGetByte(bool keyboard) {
  const std::string routine = std::string(keyboard ? "K:" : "E:") + "'s get routine (through its handler table at " +
                              hex(keyboard ? kKeyboard.table : kEditor.table, 4) + ")";
  if (keyboard && ramBytes[atari::CH] != 0xFF) {
    fault(FaultCause::OsNotProvided, routine + " with a key in CH (" + hex(ramBytes[atari::CH]) + ")");
    return;
  }
  // The JSR of the routine that pushed the address and returned into it.
  const uint16_t caller = uint16_t(word(*this, uint16_t(0x0100 | uint8_t(cpu.s + 1))) - 2);
  fault(FaultCause::WaitsForKey,
        routine + (keyboard ? "" : " (the editor's line input)") + ", called from " + hex(caller, 4) +
            ", waits for a key",
        caller);
}

void Machine::Impl::cio() {
  const uint8_t x = cpu.x;
  const uint16_t iocb = uint16_t(atari::IOCB + x);
  const uint8_t command = ramBytes[uint16_t(iocb + atari::ICCOM)];
  const bool oneOfEight = x % atari::IOCB_SIZE == 0 && x < 8 * atari::IOCB_SIZE;
  const bool open = oneOfEight && ramBytes[iocb + atari::ICHID] != kClosed;
  const Device* device = open ? deviceWithHandler(ramBytes[iocb + atari::ICHID]) : nullptr;
  std::string call = "CIO " + std::string(commandName(command)) + " (ICCOM " + hex(command) +
                     ") on IOCB " + (oneOfEight ? std::to_string(x / atari::IOCB_SIZE) : "?") +
                     " (X = " + hex(x) + ")";
  if (device) call += std::string(", ") + device->name;
  auto notProvided = [&](const std::string& what) {
    fault(FaultCause::OsNotProvided,
          call + (what.empty() ? "" : ", " + what) + ": not provided by the stand-in OS");
  };
  auto field = [&](uint16_t f) { return ramBytes[iocb + f]; };
  uint8_t status = kSuccess;
  auto done = [&] {
    if (oneOfEight) osWrite(iocb + atari::ICSTA, status);
    cpu.y = status;
    cpu.p = uint8_t((cpu.p & ~(flag::N | flag::Z)) | (status & flag::N));
    returnFromCall();
  };
  if (!oneOfEight) {
    status = kNoSuchIocb;
    advance(100);
    return done();
  }
  if (command < atari::CIO_OPEN) {
    status = kNoSuchCommand;
    advance(100);
    return done();
  }
  if (open && !device) return notProvided("a handler the stand-in OS does not have (ICHID " +
                                          hex(field(atari::ICHID)) + ")");
  switch (command) {
    case atari::CIO_OPEN: {
      if (open) {
        status = kAlreadyOpen;
        advance(200);
        return done();
      }
      const uint16_t name = word(*this, uint16_t(iocb + atari::ICBAL));
      const uint8_t n0 = osRead(name), n1 = osRead(uint16_t(name + 1)), n2 = osRead(uint16_t(name + 2));
      const bool numbered = n1 >= '1' && n1 <= '9' && n2 == ':';
      const Device* named = nullptr;
      for (const Device* d : kDevices)
        if (n0 == d->letter && (n1 == ':' || numbered)) named = d;
      if (!named)
        return notProvided("of the device named " + hex(n0) + " " + hex(n1) + " " + hex(n2) + " at " +
                           hex(name, 4));
      const uint8_t ax1 = field(atari::ICAX1), ax2 = field(atari::ICAX2);
      call += std::string(", ") + named->name;
      bool clear = true, screenSetUp = false;
      if (named == &kEditor) {
        if (ax1 != atari::CIO_READ && ax1 != atari::CIO_WRITE && ax1 != atari::CIO_READ_WRITE)
          return notProvided("ICAX1 " + hex(ax1) + " (only $04, $08 or $0C)");
      } else if (named == &kScreen) {
        if (ax1 & ~(atari::CIO_READ_WRITE | kTextWindow | kKeepScreen))
          return notProvided("ICAX1 " + hex(ax1));
        clear = !(ax1 & kKeepScreen);
        if (ax2 & 0x0F) {
          std::string why;
          status = openGraphics(ax2 & 0x0F, ax1 & kTextWindow, clear, &why);
          if (status == 0) return notProvided("in GRAPHICS " + std::to_string(ax2 & 0x0F) + ": " + why);
          if (status != kSuccess) return done();
          screenSetUp = true;
        }
      } else if (!(ax1 & atari::CIO_READ)) {
        return notProvided("ICAX1 " + hex(ax1) + " (K: reads: bit 2)");
      }
      osWrite(iocb + atari::ICHID, named->handler);
      osWrite(iocb + atari::ICDNO, uint8_t(numbered ? n1 - '0' : 1));
      // The put routine of the device's handler table, as the OS copies it.
      osWrite(iocb + atari::ICPTL, rom::byteAt(uint16_t(named->table + 6)));
      osWrite(iocb + atari::ICPTH, rom::byteAt(uint16_t(named->table + 7)));
      if (named == &kKeyboard) {
        advance(500);
      } else if (!screenSetUp) {
        openEditor(clear);
        advance(20000);
      }
      return done();
    }
    case atari::CIO_CLOSE:
      if (open) {
        osWrite(iocb + atari::ICHID, kClosed);
        osWrite(iocb + atari::ICPTL, (entry::closedPutByte - 1) & 0xFF);
        osWrite(iocb + atari::ICPTH, (entry::closedPutByte - 1) >> 8);
      }
      advance(200);
      return done();
    case atari::CIO_STATUS:
    case atari::CIO_PUT_CHARS:
    case atari::CIO_PUT_RECORD:
    case atari::CIO_GET_CHARS:
    case atari::CIO_GET_RECORD:
      break;
    default: return notProvided("");
  }
  if (!open) {
    status = kNotOpen;
    advance(200);
    return done();
  }
  if (command == atari::CIO_STATUS) {
    advance(200);
    return done();
  }
  const bool put = command == atari::CIO_PUT_CHARS || command == atari::CIO_PUT_RECORD;
  if (!(field(atari::ICAX1) & (put ? atari::CIO_WRITE : atari::CIO_READ))) {
    status = put ? kReadOnly : kWriteOnly;
    advance(200);
    return done();
  }
  const bool graphics = device == &kScreen && (ramBytes[atari::DINDEX] & 0x0F) != 0;
  if (graphics) {
    if (command != atari::CIO_PUT_CHARS && command != atari::CIO_GET_CHARS)
      return notProvided("in GRAPHICS " + std::to_string(ramBytes[atari::DINDEX] & 0x0F));
    // A byte at a time, as the OS's handler takes them: status 1, or the
    // first error ($8D, the cursor outside the screen), which ends the call.
    const uint16_t buffer = word(*this, uint16_t(iocb + atari::ICBAL));
    const uint16_t length = word(*this, uint16_t(iocb + atari::ICBLL));
    const uint32_t count = length == 0 ? 1 : length;
    uint32_t moved = 0;
    while (moved < count) {
      if (put) {
        const uint8_t c = length == 0 ? cpu.a : osRead(uint16_t(buffer + moved));
        std::string why;
        status = graphicsPut(c, &why);
        if (status == 0) return notProvided(why);
        if (status != kSuccess) break;
      } else {
        uint8_t c = 0;
        status = graphicsGet(&c);
        if (status != kSuccess) break;
        if (length == 0) cpu.a = c;
        else osStore(uint16_t(buffer + moved), c);
      }
      moved++;
    }
    if (length != 0) {
      osWrite(iocb + atari::ICBLL, uint8_t(moved));
      osWrite(iocb + atari::ICBLH, uint8_t(moved >> 8));
    }
    return done();
  }
  if (!put) {
    if (device == &kScreen) return notProvided("");
    if (device == &kKeyboard && ramBytes[atari::CH] != 0xFF)
      return notProvided("with a key in CH (" + hex(ramBytes[atari::CH]) + ")");
    // The JSR that called CIO, for the report (after a JMP CIOV, the JSR
    // that called the routine that jumped).
    const uint16_t caller = uint16_t(word(*this, uint16_t(0x0100 | uint8_t(cpu.s + 1))) - 2);
    fault(FaultCause::WaitsForKey,
          call + (device == &kEditor ? " (the editor's line input)" : "") + ", called from " +
              hex(caller, 4) + ", waits for a key",
          caller);
    return;
  }
  if (device != &kEditor) return notProvided("");
  const uint16_t buffer = word(*this, uint16_t(iocb + atari::ICBAL));
  const uint16_t length = word(*this, uint16_t(iocb + atari::ICBLL));
  std::vector<uint8_t> bytes;
  if (command == atari::CIO_PUT_CHARS && length == 0) bytes.push_back(cpu.a);
  for (uint32_t i = 0; i < length; i++) {
    bytes.push_back(osRead(uint16_t(buffer + i)));
    if (command == atari::CIO_PUT_RECORD && bytes.back() == atari::EOL) break;
  }
  if (command == atari::CIO_PUT_RECORD && (bytes.empty() || bytes.back() != atari::EOL))
    return notProvided("without an EOL within ICBLL/H " + std::to_string(length) + " bytes");
  for (uint8_t c : bytes) {
    std::string why;
    if (!editorPut(c, &why)) {
      fault(FaultCause::OsNotProvided, call + ": " + why);
      return;
    }
  }
  if (command == atari::CIO_PUT_RECORD) {
    osWrite(iocb + atari::ICBLL, bytes.size() & 0xFF);
    osWrite(iocb + atari::ICBLH, uint8_t(bytes.size() >> 8));
  }
  done();
}

}  // namespace machine
