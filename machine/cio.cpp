// CIO, the OS's central input/output routine at CIOV ($E456), as far as the
// stand-in OS provides it: the screen editor E: on IOCB 0. A program enters
// it with JSR, X = 16 * the IOCB's number and the IOCB's fields set; it
// returns with RTS, the status in ICSTA and Y, N set for an error (status
// $80 or more), X and A as they were.
//
// IOCB n is the 16 bytes at $0340 + 16 * n (atari::IOCB): ICHID (the handler,
// $FF while closed), ICDNO, ICCOM (the command), ICSTA (the status),
// ICBAL/H (the buffer, or the device name for OPEN), ICPTL/H (the handler's
// put-byte routine less one), ICBLL/H (the buffer length), ICAX1, ICAX2 and
// four more that no call here uses.
//
// Calls provided, each with X = $00 (any other call is a fault that names it):
//   $0C CLOSE        An open IOCB 0 is closed: ICHID $FF, ICPTL/H =
//                    closedPutByte - 1. A closed one stays as it is. Status 1.
//   $03 OPEN         ICBAL/H naming "E:" or "E1:", ICAX1 $0C: on an open
//                    IOCB, status $81 and nothing else. Otherwise ICHID $06
//                    (E:'s place in the OS's device table), ICDNO 1,
//                    ICPTL/H = editorPutByte - 1, status 1, and the screen
//                    opened (openEditor below).
//   $0B PUT CHARS    ICBLL/H bytes from ICBAL/H to the screen editor; a
//                    length of 0 puts the byte in A. On a closed IOCB,
//                    status $85. Otherwise status 1.
//   $09 PUT RECORD   the bytes from ICBAL/H up to and including the first
//                    EOL ($9B), which must lie within ICBLL/H bytes; ICBLL/H
//                    then holds their number. Status as for PUT CHARS.
//
// The screen editor (GRAPHICS 0, 24 rows of 40 cells):
//   Open: screen memory is the 960 bytes below RAMTOP * 256, cleared; the
//   display list the 32 bytes below it (three blank-8 lines, mode 2 with
//   load memory scan at the screen, 23 more mode 2 lines, jump and wait for
//   vertical blank to itself). SAVMSC = the screen, SDLSTL/H = the display
//   list, MEMTOP = the display list - 1, SDMCTL $22, COLOR0..4 $28 $CA $94
//   $46 $00, CHBAS $E0, LMARGN 2, RMARGN 39, ROWCRS 0, COLCRS 2, DINDEX 0,
//   and the cursor shown.
//   Put: an ATASCII character other than a control character goes into the
//   cell at ROWCRS/COLCRS as its internal code (bit 7, inverse, kept) and
//   the cursor moves one column right. EOL moves the cursor to LMARGN of the
//   next row; from the last row the screen scrolls up one row and the last
//   row is cleared. With DSPFLG not 0, control characters other than EOL
//   are shown like the others. The stand-in does not wrap: a character put
//   at the right margin (so the logical line would go on in the next row)
//   is a fault, as is any control character with DSPFLG 0 and a cursor
//   outside the screen.
//   The cursor: the cell under it is shown inverted (EOR $80) while CRSINH
//   is 0; OLDCHR, OLDADR ($5E/$5F), OLDROW and OLDCOL say where, and the
//   next put restores that cell from OLDCHR first.
// Not kept: the IOCB copy in zero page, HATABS, TABMAP, LOGMAP and the
// other editor variables.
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

constexpr uint8_t kEditorHandler = 0x06;
constexpr uint8_t kSuccess = 0x01, kAlreadyOpen = 0x81, kNotOpen = 0x85;

std::string hex(unsigned v, int digits = 2) { return numbers::hex(v, digits); }

const char* commandName(uint8_t c) {
  switch (c) {
    case atari::CIO_OPEN: return "OPEN";
    case 0x05: return "GET RECORD";
    case 0x07: return "GET CHARS";
    case atari::CIO_PUT_RECORD: return "PUT RECORD";
    case atari::CIO_PUT_CHARS: return "PUT CHARS";
    case atari::CIO_CLOSE: return "CLOSE";
    case 0x0D: return "STATUS";
    default: return c >= 0x0E ? "a device's special command" : "no command";
  }
}

bool isControl(uint8_t c) {
  const uint8_t low = c & 0x7F;
  return (low >= 0x1B && low <= 0x1F) || low >= 0x7D;
}

}  // namespace

// Shows the cursor at ROWCRS/COLCRS, noting the cell it covers.
static void showCursor(Machine::Impl& m) {
  const uint16_t screen = uint16_t(m.ramBytes[atari::SAVMSC] | m.ramBytes[atari::SAVMSC + 1] << 8);
  const uint16_t at = uint16_t(screen + m.ramBytes[atari::ROWCRS] * kColumns + m.ramBytes[atari::COLCRS]);
  const uint8_t under = m.osRead(at);
  m.osWrite(atari::OLDCHR, under);
  m.osWrite(atari::OLDADR, at & 0xFF);
  m.osWrite(atari::OLDADR + 1, at >> 8);
  m.osWrite(atari::OLDROW, m.ramBytes[atari::ROWCRS]);
  m.osWrite(atari::OLDCOL, m.ramBytes[atari::COLCRS]);
  m.osWrite(atari::OLDCOL + 1, m.ramBytes[atari::COLCRS + 1]);
  if (m.ramBytes[atari::CRSINH] == 0) m.osStore(at, under ^ 0x80);
}

void Machine::Impl::openEditor() {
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
  showCursor(*this);
}

void Machine::Impl::initIocbs() {
  for (int n = 0; n < 8; n++) {
    const uint16_t iocb = uint16_t(atari::IOCB + atari::IOCB_SIZE * n);
    osWrite(iocb + atari::ICHID, 0xFF);
    osWrite(iocb + atari::ICPTL, (entry::closedPutByte - 1) & 0xFF);
    osWrite(iocb + atari::ICPTH, (entry::closedPutByte - 1) >> 8);
  }
  osWrite(atari::IOCB + atari::ICHID, kEditorHandler);
  osWrite(atari::IOCB + atari::ICDNO, 1);
  osWrite(atari::IOCB + atari::ICCOM, atari::CIO_OPEN);
  osWrite(atari::IOCB + atari::ICSTA, kSuccess);
  osWrite(atari::IOCB + atari::ICPTL, (entry::editorPutByte - 1) & 0xFF);
  osWrite(atari::IOCB + atari::ICPTH, (entry::editorPutByte - 1) >> 8);
  osWrite(atari::IOCB + atari::ICAX1, atari::CIO_READ_WRITE);
  osWrite(atari::IOCB + atari::ICAX2, 0x00);
  openEditor();
}

bool Machine::Impl::editorPut(uint8_t c, std::string* why) {
  uint8_t row = ramBytes[atari::ROWCRS], col = ramBytes[atari::COLCRS];
  if (row >= kRows || col >= kColumns || ramBytes[atari::COLCRS + 1] != 0) {
    *why = "the cursor is outside the screen (ROWCRS " + hex(row) + ", COLCRS " + hex(col) + ")";
    return false;
  }
  const bool shown = c != atari::EOL && (!isControl(c) || ramBytes[atari::DSPFLG] != 0);
  if (!shown && c != atari::EOL) {
    *why = "control character " + hex(c) + " (the stand-in OS puts EOL and shown characters only)";
    return false;
  }
  if (shown && col >= ramBytes[atari::RMARGN]) {
    *why = "character " + hex(c) + " at the right margin (the stand-in OS does not wrap lines)";
    return false;
  }
  osStore(uint16_t(ramBytes[atari::OLDADR] | ramBytes[atari::OLDADR + 1] << 8), ramBytes[atari::OLDCHR]);
  const uint16_t screen = uint16_t(ramBytes[atari::SAVMSC] | ramBytes[atari::SAVMSC + 1] << 8);
  if (shown) {
    osStore(uint16_t(screen + row * kColumns + col), cartridge::atasciiToInternal(c));
    col++;
  } else {
    col = ramBytes[atari::LMARGN];
    if (++row == kRows) {
      for (uint16_t i = 0; i < kScreenBytes - kColumns; i++)
        osStore(uint16_t(screen + i), osRead(uint16_t(screen + kColumns + i)));
      for (uint16_t i = kScreenBytes - kColumns; i < kScreenBytes; i++) osStore(uint16_t(screen + i), 0);
      row = kRows - 1;
      advance(8000);
    }
  }
  osWrite(atari::ROWCRS, row);
  osWrite(atari::COLCRS, col);
  showCursor(*this);
  advance(150);
  return true;
}

void Machine::Impl::cio() {
  const uint8_t x = cpu.x;
  const uint16_t iocb = uint16_t(atari::IOCB + x);
  const uint8_t command = ramBytes[iocb + atari::ICCOM];
  const bool oneOfEight = x % atari::IOCB_SIZE == 0 && x < 8 * atari::IOCB_SIZE;
  const std::string call = "CIO " + std::string(commandName(command)) + " (ICCOM " + hex(command) +
                           ") on IOCB " + (oneOfEight ? std::to_string(x / atari::IOCB_SIZE) : "?") +
                           " (X = " + hex(x) + ")";
  auto notProvided = [&](const std::string& what) {
    fault(FaultCause::OsNotProvided,
          call + (what.empty() ? "" : ", " + what) + ": not provided by the stand-in OS");
  };
  const bool provided = command == atari::CIO_OPEN || command == atari::CIO_CLOSE ||
                        command == atari::CIO_PUT_CHARS || command == atari::CIO_PUT_RECORD;
  if (x != 0x00 || !provided) {
    notProvided("");
    return;
  }
  auto word = [&](uint16_t field) {
    return uint16_t(ramBytes[iocb + field] | ramBytes[iocb + field + 1] << 8);
  };
  const bool open = ramBytes[iocb + atari::ICHID] != 0xFF;
  uint8_t status = kSuccess;
  switch (command) {
    case atari::CIO_CLOSE:
      if (open) {
        osWrite(iocb + atari::ICHID, 0xFF);
        osWrite(iocb + atari::ICPTL, (entry::closedPutByte - 1) & 0xFF);
        osWrite(iocb + atari::ICPTH, (entry::closedPutByte - 1) >> 8);
      }
      advance(200);
      break;
    case atari::CIO_OPEN: {
      if (open) {
        status = kAlreadyOpen;
        advance(200);
        break;
      }
      const uint16_t name = word(atari::ICBAL);
      const uint8_t n0 = osRead(name), n1 = osRead(name + 1), n2 = osRead(name + 2);
      const bool editor = n0 == 'E' && (n1 == ':' || (n1 == '1' && n2 == ':'));
      if (!editor) {
        notProvided("of the device named " + hex(n0) + " " + hex(n1) + " " + hex(n2) + " at " +
                    hex(name, 4));
        return;
      }
      if (ramBytes[iocb + atari::ICAX1] != atari::CIO_READ_WRITE) {
        notProvided("of E: with ICAX1 " + hex(ramBytes[iocb + atari::ICAX1]) + " (only $0C)");
        return;
      }
      osWrite(iocb + atari::ICHID, kEditorHandler);
      osWrite(iocb + atari::ICDNO, 1);
      osWrite(iocb + atari::ICPTL, (entry::editorPutByte - 1) & 0xFF);
      osWrite(iocb + atari::ICPTH, (entry::editorPutByte - 1) >> 8);
      openEditor();
      advance(20000);
      break;
    }
    default: {  // PUT CHARS, PUT RECORD
      if (!open) {
        status = kNotOpen;
        advance(200);
        break;
      }
      const uint16_t buffer = word(atari::ICBAL), length = word(atari::ICBLL);
      std::vector<uint8_t> bytes;
      if (command == atari::CIO_PUT_CHARS && length == 0) bytes.push_back(cpu.a);
      for (uint32_t i = 0; i < length; i++) {
        bytes.push_back(osRead(uint16_t(buffer + i)));
        if (command == atari::CIO_PUT_RECORD && bytes.back() == atari::EOL) break;
      }
      if (command == atari::CIO_PUT_RECORD && (bytes.empty() || bytes.back() != atari::EOL)) {
        notProvided("without an EOL within ICBLL/H " + std::to_string(length) + " bytes");
        return;
      }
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
      break;
    }
  }
  osWrite(iocb + atari::ICSTA, status);
  cpu.y = status;
  cpu.p = uint8_t((cpu.p & ~(flag::N | flag::Z)) | (status & flag::N));
  returnFromCall();
}

}  // namespace machine
