// The beam and time: machine cycles advancing the beam across scan lines and
// frames, ANTIC's stolen cycles taken on the way, WSYNC's halt, and the
// NMIs of the vertical blank and of the display list.
#include "impl.h"

namespace machine {

void Machine::Impl::advance(int c) {
  clock.cycles += c;
  clock.lineCycle += c;
  for (;;) {
    if (antic.dmaDue(clock.lineCycle)) {
      // The instruction that reaches the DMA block waits for all of it.
      const int steal = antic.takeDma();
      clock.cycles += steal;
      clock.lineCycle += steal;
    }
    if (clock.lineCycle < kCyclesPerLine) break;
    clock.lineCycle -= kCyclesPerLine;
    newLine();
  }
}

void Machine::Impl::waitForWsync() {
  if (clock.lineCycle > kWsyncRelease) {
    clock.cycles += kCyclesPerLine - clock.lineCycle;
    clock.lineCycle = 0;
    newLine();
  }
  clock.cycles += kWsyncRelease - clock.lineCycle;
  clock.lineCycle = kWsyncRelease;
  antic.haltedThroughDma();  // the DMA block ends by then
}

void Machine::Impl::newLine() {
  clock.line++;
  if (clock.line == linesPerFrame) {
    clock.line = 0;
    antic.endFrame();
    clock.frame++;
    if (!config.keepEvents) trimColourWrites();
    applyScript();
  }
  if (clock.line == kVblankLine && antic.startVerticalBlank()) {
    nmiPending = true;
    nmiLine = kVblankLine;
  }
  antic.startLine();
  if (antic.takeInterrupt()) {
    nmiPending = true;
    nmiLine = clock.line;
  }
}

}  // namespace machine
