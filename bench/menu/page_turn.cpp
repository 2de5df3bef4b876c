// page_turn: how many frames the menu takes to show the next page whole, on
// the test machine, from the frame in which the page key goes down to the
// first frame whose title rows, as ANTIC fetched them, are all the new
// page's. A cartridge of 255 entries; NTSC and PAL; with the highlight on no
// row, on the first and on the last (it decides how late in a frame the
// raster kernel is done); every page turn forward from page 1 to page 10,
// and on to page 1, and back. Prints the worst beside its target.
#include <algorithm>
#include <cstdio>

#include "menu.h"

using namespace menutest;

namespace {

constexpr int kEntries = 255, kPages = 10, kTarget = 6;

}  // namespace

int main() {
  const Bytes car = buildCart(markEntries(kEntries));
  int worst = 0;
  long turns = 0, frames = 0;
  for (bool pal : {false, true}) {
    for (int cursor : {0, 1, 26}) {
      int worstHere = 0;
      for (uint8_t key : {kKeyGreater, kKeyLess}) {
        machine::Config config;
        config.pal = pal;
        auto m = boot(car, config);
        if (!m->runUntilPC(label("menu_loop")).reached()) {
          std::fprintf(stderr, "the menu does not come up\n");
          return 1;
        }
        m->runFrames(2);
        if (cursor == 26) tap(*m, optionKey(*m));
        for (int i = 0; i < cursor && cursor < 26; ++i) tap(*m, selectKey(*m), 2, 2);
        int page = 0;
        for (int turn = 0; turn < kPages; ++turn) {
          const int next = key == kKeyGreater ? (page + 1) % kPages : (page + kPages - 1) % kPages;
          const std::vector<std::string> want = pageRows(kEntries, next);
          m->holdKey(key);
          int n = 0;
          while (n < 60 && displayedRows(*m) != want) {
            m->runFrames(1);
            if (++n == 2) m->releaseKey();
          }
          m->releaseKey();
          if (n >= 60) {
            std::fprintf(stderr, "page %d never showed\n", next + 1);
            return 1;
          }
          worstHere = std::max(worstHere, n);
          frames += n;
          ++turns;
          page = next;
          m->runFrames(3);
        }
      }
      std::printf("%s, highlight on %-9s worst %d frames\n", pal ? "PAL " : "NTSC",
                  cursor == 0 ? "no row," : cursor == 1 ? "row A," : "row Z,", worstHere);
      worst = std::max(worst, worstHere);
    }
  }
  std::printf("page turns: %ld, mean %.1f frames\n", turns, double(frames) / double(turns));
  std::printf("worst page turn: %d frames (target: at most %d, 0.1 s)\n", worst, kTarget);
  return 0;
}
