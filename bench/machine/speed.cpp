// How long the test machine takes for an emulated second (1,789,773
// cycles): a busy loop in the cartridge with the display on (26 text rows,
// narrow playfield) and with it off. Prints milliseconds per emulated second.
#include <chrono>
#include <cstdio>
#include <vector>

#include "machine.h"

namespace {

std::vector<uint8_t> image(uint8_t sdmctl) {
  std::vector<uint8_t> bank(0x2000, 0x00);
  // Display list at $A000: 24 blank lines, 26 mode-2 rows from $A100.
  std::vector<uint8_t> dl = {0x70, 0x70, 0x70, 0x42, 0x00, 0xA1};
  for (int i = 0; i < 25; i++) dl.push_back(0x02);
  for (uint8_t b : {0x41, 0x00, 0xA0}) dl.push_back(b);
  std::copy(dl.begin(), dl.end(), bank.begin());
  // $B000: set SDMCTL and SDLSTL/H, then INC/LDA/STA abs,X/INX/BNE forever.
  const std::vector<uint8_t> code = {
      0xA9, sdmctl, 0x8D, 0x2F, 0x02, 0xA9, 0x00, 0x8D, 0x30, 0x02, 0xA9, 0xA0, 0x8D, 0x31, 0x02,
      0xE6, 0x80, 0xA5, 0x80, 0x9D, 0x00, 0x06, 0xE8, 0xD0, 0xF6, 0x4C, 0x0F, 0xB0};
  std::copy(code.begin(), code.end(), bank.begin() + 0x1000);
  // The tail: init entry selects bank 0; CARTCS $B000, CART 0, CARTFG 4, CARTAD $BFF4.
  const std::vector<uint8_t> tail = {0xA9, 0x00, 0x8D, 0x00, 0xD5, 0x60,
                                     0x00, 0xB0, 0x00, 0x04, 0xF4, 0xBF};
  std::copy(tail.begin(), tail.end(), bank.begin() + 0x1FF4);
  std::vector<uint8_t> all;
  for (int n = 0; n < 128; n++) all.insert(all.end(), bank.begin(), bank.end());
  return all;
}

double msPerSecond(uint8_t sdmctl) {
  machine::Machine m;
  m.loadImage(image(sdmctl));
  m.powerOn();
  m.runFrames(60);
  const uint64_t c0 = m.cycles();
  const auto t0 = std::chrono::steady_clock::now();
  machine::RunResult r = m.runFrames(1200);
  const auto t1 = std::chrono::steady_clock::now();
  if (!r.reached()) {
    std::fprintf(stderr, "run stopped: %s %s\n", machine::stopReasonName(r.reason), r.text.c_str());
    return -1;
  }
  const double seconds = double(m.cycles() - c0) / 1789773.0;
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / seconds;
}

}  // namespace

int main() {
  const double on = msPerSecond(0x21);
  const double off = msPerSecond(0x00);
  std::printf("display on:  %.2f ms per emulated second\n", on);
  std::printf("display off: %.2f ms per emulated second\n", off);
  std::printf("machine_speed: %.2f ms per emulated second (target 20 ms or less)\n",
              on > off ? on : off);
  return on < 0 || off < 0 ? 1 : 0;
}
