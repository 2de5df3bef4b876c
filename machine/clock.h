// The machine's time: machine cycles since power-on (stolen ones included),
// the frame in progress and the beam's place in it. The beam moves it
// (beam.cpp); the chips that read the time hold it by reference.
#pragma once

#include <cstdint>

namespace machine {

struct Clock {
  uint64_t cycles = 0;
  uint64_t frame = 0;
  int line = 0;       // scan line within the frame
  int lineCycle = 0;  // cycle within the scan line, 0..113
};

}  // namespace machine
