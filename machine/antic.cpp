// ANTIC and the beam: machine cycles advancing the beam across scan lines
// and frames, WSYNC, the vertical blank NMI, display list DMA with its
// cycle stealing, and the record of what each scan line showed.
#include <algorithm>

#include "impl.h"

namespace machine {

namespace {

// ANTIC modes 2..15: scan lines per mode line and bytes per line at the
// normal playfield width.
constexpr uint8_t kModeLines[16] = {0, 0, 8, 10, 8, 16, 8, 16, 8, 4, 4, 2, 1, 2, 1, 1};
constexpr uint8_t kModeBytes[16] = {0, 0, 40, 40, 40, 40, 20, 20, 10, 10, 20, 20, 20, 40, 40, 40};

}  // namespace

void Machine::Impl::advance(int c) {
  cycleCount += c;
  lineCycle += c;
  for (;;) {
    if (!dmaTaken && lineCycle > dmaStart) {
      // The instruction that reaches the DMA block waits for all of it.
      dmaTaken = true;
      cycleCount += dmaSteal;
      lineCycle += dmaSteal;
    }
    if (lineCycle < kCyclesPerLine) break;
    lineCycle -= kCyclesPerLine;
    newLine();
  }
}

void Machine::Impl::waitForWsync() {
  if (lineCycle > kWsyncRelease) {
    cycleCount += kCyclesPerLine - lineCycle;
    lineCycle = 0;
    newLine();
  }
  cycleCount += kWsyncRelease - lineCycle;
  lineCycle = kWsyncRelease;
  dmaTaken = true;  // the halt covers the DMA block, which ends by then
}

void Machine::Impl::newLine() {
  line++;
  if (line == linesPerFrame) {
    line = 0;
    shots.swap(lastShots);
    lastShotsFrame = frameCount;
    haveLastShots = true;
    frameCount++;
    if (!config.keepEvents) trimColourWrites();
    applyScript();
  }
  if (line == kVblankLine) {
    nmistReg = 0x40;
    if (nmienReg & 0x40) nmiPending = true;
  }
  anticLine();
}

// ANTIC's cycle stealing, as this machine approximates it. While DMACTL has
// display list DMA (bit 5) and a playfield width (bits 0-1) on, a scan line
// costs the CPU:
//   9 cycles of memory refresh, on every line;
//   1 cycle for each display list byte read (1 for an instruction, 2 more
//     for a jump's or a load memory scan's address), on the line that reads it;
//   1 cycle for each screen memory byte, on the first line of a mode line
//     (32, 40 or 48 bytes for modes 2 and F at narrow, normal, wide width);
//   1 cycle for each character's glyph byte, on every line of a text mode
//     line (modes 2 to 7).
// These are taken as one block per line starting at kVisibleStart, or
// earlier if the block would not end by kWsyncRelease: the instruction that
// reaches the block's start waits for all of it. Real ANTIC spreads them
// over the line; the total per line is what it takes. Player-missile DMA,
// fine scrolling and display list interrupts are not modelled.
void Machine::Impl::anticLine() {
  dmaSteal = 0;
  dmaTaken = true;
  const bool dmaOn = (dmactlReg & 0x20) && (dmactlReg & 0x03);
  const bool display = line >= kFirstDisplayLine && line <= kLastDisplayLine;
  LineShot* shot = display ? &shots[line] : nullptr;
  if (shot) {
    shot->kind = LineShot::Off;
    shot->width = dmactlReg & 3;
  }
  if (line == kFirstDisplayLine) {
    waitVbl = false;
    modeLinesLeft = 0;
  }
  if (!dmaOn) return;
  int steal = 9;
  if (display) {
    auto dlRead = [&]() {
      uint8_t b = peek(dlistReg);
      dlistReg = (dlistReg & 0xFC00) | ((dlistReg + 1) & 0x03FF);  // counter stays in its 1 KB
      steal++;
      return b;
    };
    if (waitVbl) {
      shot->kind = LineShot::Blank;
    } else {
      if (modeLinesLeft == 0) {
        uint8_t ir = dlRead();
        uint8_t m = ir & 0x0F;
        if (m == 0) {
          curBlank = true;
          modeLinesLeft = ((ir >> 4) & 7) + 1;
        } else if (m == 1) {
          uint8_t lo = dlRead();
          uint8_t hi = dlRead();
          dlistReg = uint16_t(lo | (hi << 8));
          curBlank = true;
          modeLinesLeft = 1;
          if (ir & 0x40) waitVbl = true;
        } else {
          if (ir & 0x40) {
            uint8_t lo = dlRead();
            uint8_t hi = dlRead();
            memScan = uint16_t(lo | (hi << 8));
          }
          curMode = m;
          curBlank = false;
          modeLinesLeft = kModeLines[m];
          modeLineRow = 0;
          int w = dmactlReg & 3;
          int base = kModeBytes[m];
          rowBytes = uint8_t(w == 1 ? base * 4 / 5 : w == 3 ? base * 6 / 5 : base);
          rowAddress = memScan;
          for (int i = 0; i < rowBytes; i++)
            rowNames[i] = peek((memScan & 0xF000) | ((memScan + i) & 0x0FFF));
          memScan = (memScan & 0xF000) | ((memScan + rowBytes) & 0x0FFF);  // 4 KB counter
          steal += rowBytes;
        }
      }
      if (curBlank) {
        shot->kind = LineShot::Blank;
      } else {
        if (curMode <= 7) steal += rowBytes;
        shot->mode = curMode;
        shot->bytes = rowBytes;
        shot->row = uint8_t(modeLineRow);
        shot->address = rowAddress;
        if (curMode == 2) {
          shot->kind = LineShot::Hires;
          uint16_t font = uint16_t((chbaseReg & 0xFE) << 8);
          for (int i = 0; i < rowBytes; i++) {
            uint8_t c = rowNames[i];
            uint8_t g = peek(uint16_t(font + (c & 0x7F) * 8 + (modeLineRow & 7)));
            if (c & 0x80) {
              if (chactlReg & 0x01) g = 0;
              if (chactlReg & 0x02) g ^= 0xFF;
            }
            shot->pixels[i] = g;
          }
        } else if (curMode == 15) {
          shot->kind = LineShot::Hires;
          std::copy(rowNames, rowNames + rowBytes, shot->pixels);
        } else {
          shot->kind = LineShot::OtherMode;
        }
        modeLineRow++;
      }
      modeLinesLeft--;
    }
  }
  dmaSteal = steal;
  dmaStart = std::max(0, std::min(kVisibleStart, kWsyncRelease - steal));
  dmaTaken = false;
}

}  // namespace machine
