// ANTIC: its registers, display list DMA with its cycle stealing, and the
// record of what each scan line showed.
#include "antic.h"

#include <algorithm>

namespace machine {

namespace {

constexpr uint16_t registerAt(uint16_t addr) { return uint16_t(atari::ANTIC | (addr & 0x0F)); }

// ANTIC modes 2..15: scan lines per mode line and bytes per line at the
// normal playfield width.
constexpr uint8_t kModeLines[16] = {0, 0, 8, 10, 8, 16, 8, 16, 8, 4, 4, 2, 1, 2, 1, 1};
constexpr uint8_t kModeBytes[16] = {0, 0, 40, 40, 40, 40, 20, 20, 10, 10, 20, 20, 20, 40, 40, 40};

constexpr uint8_t kVerticalBlank = 0x40;  // NMIEN and NMIST bit
constexpr uint8_t kDisplayListInterrupt = 0x80;  // NMIEN and NMIST bit, and an instruction's

}  // namespace

Antic::Antic(const Clock& clock, int linesPerFrame, const Memory& memory)
    : clock_(&clock), memory_(&memory), shots_(linesPerFrame), lastShots_(linesPerFrame) {}

void Antic::reset() {
  dmactl_ = chactl_ = chbase_ = nmien_ = nmist_ = 0;
  dlist_ = 0;
  wsync_ = false;
  interruptAtEnd_ = interruptDue_ = false;
  dmaStart_ = dmaSteal_ = 0;
  dmaTaken_ = true;
  modeLinesLeft_ = modeLineRow_ = 0;
  mode_ = 0;
  blank_ = true;
  waitVbl_ = false;
  memScan_ = rowAddress_ = 0;
  rowBytes_ = 0;
  haveLastShots_ = false;
}

uint8_t Antic::read(uint16_t addr) const {
  switch (registerAt(addr)) {
    case atari::VCOUNT: return uint8_t(clock_->line >> 1);
    case atari::NMIST: return nmist_ | 0x1F;
    default: return 0xFF;
  }
}

void Antic::write(uint16_t addr, uint8_t value) {
  switch (registerAt(addr)) {
    case atari::DMACTL: dmactl_ = value; break;
    case atari::CHACTL: chactl_ = value; break;
    case atari::DLISTL: dlist_ = uint16_t((dlist_ & 0xFF00) | value); break;
    case atari::DLISTH: dlist_ = uint16_t((dlist_ & 0x00FF) | (value << 8)); break;
    case atari::CHBASE: chbase_ = value; break;
    case atari::WSYNC: wsync_ = true; break;
    case atari::NMIEN: nmien_ = value; break;
    case atari::NMIRES: nmist_ = 0; break;
    default: break;
  }
}

bool Antic::startVerticalBlank() {
  nmist_ = kVerticalBlank;
  return nmien_ & kVerticalBlank;
}

void Antic::endFrame() {
  shots_.swap(lastShots_);
  lastShotsFrame_ = clock_->frame;
  haveLastShots_ = true;
}

// A display list byte; the counter stays in its 1 KB.
uint8_t Antic::dlRead() {
  const uint8_t b = memory_->dmaRead(dlist_);
  dlist_ = uint16_t((dlist_ & 0xFC00) | ((dlist_ + 1) & 0x03FF));
  steal_++;
  return b;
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
// An instruction with bit 7 set asks for a display list interrupt on the
// last scan line of its mode line (a jump's, on its own line): NMIST bit 7
// is set there, and the NMI comes where NMIEN bit 7 lets it through.
// These are taken as one block per line starting at kVisibleStart, or
// earlier if the block would not end by kWsyncRelease: the instruction that
// reaches the block's start waits for all of it. Real ANTIC spreads them
// over the line; the total per line is what it takes. Player-missile DMA
// and fine scrolling are not modelled.
void Antic::startLine() {
  const int line = clock_->line;
  dmaSteal_ = 0;
  dmaTaken_ = true;
  const bool dmaOn = (dmactl_ & 0x20) && (dmactl_ & 0x03);
  const bool display = line >= kFirstDisplayLine && line <= kLastDisplayLine;
  LineShot* shot = display ? &shots_[line] : nullptr;
  if (shot) {
    shot->kind = LineShot::Off;
    shot->width = dmactl_ & 3;
  }
  if (line == kFirstDisplayLine) {
    waitVbl_ = false;
    modeLinesLeft_ = 0;
  }
  if (!dmaOn) return;
  steal_ = 9;
  if (display) {
    if (waitVbl_) {
      shot->kind = LineShot::Blank;
    } else {
      if (modeLinesLeft_ == 0) {
        const uint8_t ir = dlRead();
        interruptAtEnd_ = ir & kDisplayListInterrupt;
        const uint8_t m = ir & 0x0F;
        if (m == 0) {
          blank_ = true;
          modeLinesLeft_ = ((ir >> 4) & 7) + 1;
        } else if (m == 1) {
          const uint8_t lo = dlRead();
          const uint8_t hi = dlRead();
          dlist_ = uint16_t(lo | (hi << 8));
          blank_ = true;
          modeLinesLeft_ = 1;
          if (ir & 0x40) waitVbl_ = true;
        } else {
          if (ir & 0x40) {
            const uint8_t lo = dlRead();
            const uint8_t hi = dlRead();
            memScan_ = uint16_t(lo | (hi << 8));
          }
          mode_ = m;
          blank_ = false;
          modeLinesLeft_ = kModeLines[m];
          modeLineRow_ = 0;
          const int w = dmactl_ & 3;
          const int base = kModeBytes[m];
          rowBytes_ = uint8_t(w == 1 ? base * 4 / 5 : w == 3 ? base * 6 / 5 : base);
          rowAddress_ = memScan_;
          for (int i = 0; i < rowBytes_; i++)
            rowNames_[i] = memory_->dmaRead(uint16_t((memScan_ & 0xF000) | ((memScan_ + i) & 0x0FFF)));
          memScan_ = uint16_t((memScan_ & 0xF000) | ((memScan_ + rowBytes_) & 0x0FFF));  // 4 KB counter
          steal_ += rowBytes_;
        }
      }
      if (blank_) {
        shot->kind = LineShot::Blank;
      } else {
        if (mode_ <= 7) steal_ += rowBytes_;
        shot->mode = mode_;
        shot->bytes = rowBytes_;
        shot->row = uint8_t(modeLineRow_);
        shot->address = rowAddress_;
        if (mode_ == 2) {
          shot->kind = LineShot::Hires;
          const uint16_t font = uint16_t((chbase_ & 0xFE) << 8);
          for (int i = 0; i < rowBytes_; i++) {
            const uint8_t c = rowNames_[i];
            uint8_t g = memory_->dmaRead(uint16_t(font + (c & 0x7F) * 8 + (modeLineRow_ & 7)));
            if (c & 0x80) {
              if (chactl_ & 0x01) g = 0;
              if (chactl_ & 0x02) g ^= 0xFF;
            }
            shot->pixels[i] = g;
          }
        } else if (mode_ == 15) {
          shot->kind = LineShot::Hires;
          std::copy(rowNames_, rowNames_ + rowBytes_, shot->pixels);
        } else {
          shot->kind = LineShot::OtherMode;
        }
        modeLineRow_++;
      }
      modeLinesLeft_--;
      if (modeLinesLeft_ == 0 && interruptAtEnd_) {
        nmist_ = kDisplayListInterrupt;
        if (nmien_ & kDisplayListInterrupt) interruptDue_ = true;
      }
    }
  }
  dmaSteal_ = steal_;
  dmaStart_ = std::max(0, std::min(kVisibleStart, kWsyncRelease - steal_));
  dmaTaken_ = false;
}

}  // namespace machine
