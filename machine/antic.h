// ANTIC: its registers, the display list it runs line by line with the
// cycles its DMA steals from the CPU, WSYNC, the vertical blank's NMI
// status, and the record of what each scan line showed. Its 16 registers
// repeat through $D400..$D4FF; read and write take any of their addresses.
#pragma once

#include <cstdint>
#include <vector>

#include "clock.h"
#include "machine.h"

namespace machine {

class Antic {
 public:
  // What ANTIC's DMA reads: the memory map as the CPU sees it, with no side
  // effects.
  class Memory {
   public:
    virtual uint8_t dmaRead(uint16_t addr) const = 0;

   protected:
    ~Memory() = default;
  };

  Antic(const Clock& clock, int linesPerFrame, const Memory& memory);
  // A copy of the machine's ANTIC works on the copy's clock and memory.
  void attach(const Clock& clock, const Memory& memory) {
    clock_ = &clock;
    memory_ = &memory;
  }
  // Power-on: every register 0, no display list running, no frame recorded.
  void reset();
  uint8_t read(uint16_t addr) const;  // VCOUNT and NMIST; $FF for the rest
  void write(uint16_t addr, uint8_t value);

  // The start of the clock's scan line: the display list's DMA for it, the
  // cycles that costs (see antic.cpp) and what the line shows.
  void startLine();
  // The vertical blank begins: NMIST says so; true when NMIEN lets its NMI
  // through.
  bool startVerticalBlank();
  // Whether the line just started asks for a display list interrupt's NMI
  // (asked once).
  bool takeInterrupt() {
    const bool due = interruptDue_;
    interruptDue_ = false;
    return due;
  }
  // The clock's frame is complete: its lines become the last frame.
  void endFrame();

  // The line's block of stolen cycles, which the instruction that runs past
  // its start waits for, once.
  bool dmaDue(int lineCycle) const { return !dmaTaken_ && lineCycle > dmaStart_; }
  int takeDma() {
    dmaTaken_ = true;
    return dmaSteal_;
  }
  // A write to WSYNC asks to halt the CPU until kWsyncRelease; the halt
  // covers the line's DMA block.
  bool takeWsync() {
    const bool asked = wsync_;
    wsync_ = false;
    return asked;
  }
  void haltedThroughDma() { dmaTaken_ = true; }

  uint8_t dmactl() const { return dmactl_; }
  uint8_t chbase() const { return chbase_; }
  uint8_t nmien() const { return nmien_; }
  uint16_t dlist() const { return dlist_; }
  // The scan lines of the last complete frame, and its number; none before
  // the first frame has completed.
  bool haveLastFrame() const { return haveLastShots_; }
  const std::vector<LineShot>& lastFrame() const { return lastShots_; }
  uint64_t lastFrameNumber() const { return lastShotsFrame_; }

 private:
  uint8_t dlRead();

  const Clock* clock_;
  const Memory* memory_;
  // Registers.
  uint8_t dmactl_ = 0, chactl_ = 0, chbase_ = 0, nmien_ = 0, nmist_ = 0;
  uint16_t dlist_ = 0;
  bool wsync_ = false;
  // This line's DMA block.
  int dmaStart_ = 0, dmaSteal_ = 0;
  bool dmaTaken_ = true;
  // The display list's progress.
  int modeLinesLeft_ = 0;  // scan lines left of the current mode line
  int modeLineRow_ = 0;    // scan line within it
  uint8_t mode_ = 0;
  bool blank_ = true;
  bool waitVbl_ = false;
  bool interruptAtEnd_ = false;  // the mode line's instruction asks for a DLI
  bool interruptDue_ = false;
  uint16_t memScan_ = 0;
  uint16_t rowAddress_ = 0;   // screen memory of the current mode line
  uint8_t rowBytes_ = 0;      // screen bytes of the current mode line
  uint8_t rowNames_[48] = {};  // the character names of a text row
  int steal_ = 0;             // this line's count so far
  // What the lines showed.
  std::vector<LineShot> shots_, lastShots_;
  uint64_t lastShotsFrame_ = 0;
  bool haveLastShots_ = false;
};

}  // namespace machine
