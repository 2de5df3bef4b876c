// Binary-load files for the tests: made from segments, and taken apart.
#pragma once

#include <cstdint>
#include <vector>

#include "files.h"

namespace tests {

// A segment: its first address and its bytes.
struct Segment {
  uint16_t start;
  Bytes data;
};

// The segment's header (first and last address) and data.
Bytes segmentBytes(const Segment &segment);
// $FF $FF, then each segment.
Bytes xex(const std::vector<Segment> &segments);
// Segments that store RUNAD or INITAD.
Segment runSegment(uint16_t runad);
Segment initSegment(uint16_t initad);

// The segments of a well-formed binary-load file (inner $FF $FF headers
// dropped, as a DOS reads it); throws std::runtime_error for a damaged one.
std::vector<Segment> parseXex(const Bytes &file);

}  // namespace tests
