// Stored programs read as the loader reads them: clean ends and each kind of
// damage, and the loader's page-1 area.
#include <gtest/gtest.h>

#include <vector>

#include "cartridge.h"

namespace {

using namespace cartridge;
using Bytes = std::vector<uint8_t>;

TEST(StoredProgram, SegmentsAndWhereTheStreamGoesWrong) {
  const struct {
    const char *what;
    Bytes program;
    ProgramEnd end;
    std::vector<std::pair<uint16_t, uint16_t>> segments;
    uint32_t endAt;
  } cases[] = {
      {"two segments", {0xFF, 0xFF, 0x00, 0x20, 0x01, 0x20, 1, 2, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20},
       ProgramEnd::clean, {{0x2000, 0x2001}, {0x02E0, 0x02E1}}, 0},
      {"a one-byte segment at $FFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 7}, ProgramEnd::clean,
       {{0xFFFF, 0xFFFF}}, 0},
      {"no header", {0xFF, 0xFE, 0x00, 0x20, 0x00, 0x20, 1}, ProgramEnd::noHeader, {}, 0},
      {"one byte", {0xFF}, ProgramEnd::noHeader, {}, 0},
      {"the header alone", {0xFF, 0xFF}, ProgramEnd::cutInHeader, {}, 2},
      {"cut inside the second header", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 1, 0x00, 0x30, 0x00},
       ProgramEnd::cutInHeader, {{0x2000, 0x2000}}, 7},
      {"cut inside the data", {0xFF, 0xFF, 0x00, 0x20, 0x03, 0x20, 1, 2}, ProgramEnd::cutInData,
       {{0x2000, 0x2003}}, 8},
      {"an inner $FF $FF reads as a start of $FFFF",
       {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 1, 0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 2},
       ProgramEnd::endBelowStart, {{0x2000, 0x2000}, {0xFFFF, 0x3000}}, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramLayout layout = readSegments(c.program.data(), uint32_t(c.program.size()));
    EXPECT_EQ(layout.end, c.end);
    ASSERT_EQ(layout.segments.size(), c.segments.size());
    for (size_t i = 0; i < c.segments.size(); i++) {
      EXPECT_EQ(layout.segments[i].first, c.segments[i].first);
      EXPECT_EQ(layout.segments[i].last, c.segments[i].second);
    }
    if (c.end != ProgramEnd::clean) EXPECT_EQ(layout.endAt, c.endAt);
  }
}

TEST(StoredProgram, SegmentsReachingTheLoadersAreaAreRefused) {
  EXPECT_TRUE(reachesLoaderArea(loaderAreaEnd, loaderAreaEnd));
  EXPECT_TRUE(reachesLoaderArea(loaderAreaStart, loaderAreaStart));
  EXPECT_TRUE(reachesLoaderArea(0x0000, 0xFFFF));
  EXPECT_FALSE(reachesLoaderArea(0x0000, loaderAreaStart - 1));
  EXPECT_FALSE(reachesLoaderArea(loaderAreaEnd + 1, 0xFFFF));
}

}  // namespace
