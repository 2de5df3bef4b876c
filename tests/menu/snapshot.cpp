// menu_snapshot CAR PNG: powers the cartridge on in the test machine, lets
// the menu run a few frames with the second entry highlighted and writes the
// last frame as a picture.
#include <cstdio>
#include <exception>

#include "support.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "use: menu_snapshot cart.car picture.png\n");
    return 2;
  }
  try {
    auto m = menutest::boot(menutest::readFile(argv[1]));
    if (!m->runUntilPC(menutest::label("menu_loop")).reached()) {
      std::fprintf(stderr, "the menu did not start\n");
      return 1;
    }
    m->runFrames(5);
    menutest::tap(*m, menutest::selectKey(*m));
    menutest::tap(*m, menutest::selectKey(*m));
    m->runFrames(2);
    if (!machine::writePNG(m->render(), argv[2])) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
