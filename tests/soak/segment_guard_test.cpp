// The loader refuses a segment whose end lies below its start and a segment
// that reaches into its own area at the top of page 1, where its stubs, its
// state and its stack live: the machine cold-starts before a byte of that
// segment is written. Segments in page 1 below that area load, as under a
// DOS, and so do segments right beside it.
#include <gtest/gtest.h>

#include "soak.h"

using namespace soak;

TEST(SegmentGuard, SegmentsBelowTheirStartOrInTheLoadersAreaColdStartAndOthersLoad) {
  const uint16_t area = menutest::label("LOADER_AREA");
  const struct {
    const char* name;
    uint16_t start, end;
    bool loads;
  } cases[] = {
      {"end below start", 0x2010, 0x200F, false},
      {"end below start, over $FFFF", 0xFFF0, 0x000F, false},
      {"at $0100, over the reset hook", 0x0100, 0x0105, true},
      {"at $0114..$0180", 0x0114, 0x0180, true},
      {"ending at $0100", 0x00F0, 0x0100, true},
      {"ending just below the loader's area", 0x0180, uint16_t(area - 1), true},
      {"all of page 1 below the loader's area", 0x0100, uint16_t(area - 1), true},
      {"touching the loader's area's first byte", 0x0180, area, false},
      {"the loader's area's first byte alone", area, area, false},
      {"ending at $01FF", 0x01F0, 0x01FF, false},
      {"starting at $01FF", 0x01FF, 0x0202, false},
      {"over all of page 1", 0x00FF, 0x0200, false},
      {"ending at $00FF", 0x00F0, 0x00FF, true},
      {"starting at $0200", 0x0200, 0x0203, true},
      {"one byte", 0x3000, 0x3000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t n = c.end >= c.start ? size_t(c.end - c.start) + 1 : 4;
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) data[i] = uint8_t(0xA0 + i);
    // Code, the segment under test, RUNAD: stored as they are, unrepaired.
    Bytes stored = tests::xex({{0x2000, {0x4C, 0x00, 0x20}}});
    const Bytes header = {uint8_t(c.start), uint8_t(c.start >> 8), uint8_t(c.end), uint8_t(c.end >> 8)};
    stored.insert(stored.end(), header.begin(), header.end());
    stored.insert(stored.end(), data.begin(), data.end());
    const Bytes run = {0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};
    stored.insert(stored.end(), run.begin(), run.end());

    const Verdict v = chooseAndRun(storedCart(stored), 0, 1);
    EXPECT_TRUE(v.pass) << v.why;
    if (c.loads) {
      EXPECT_FALSE(v.coldStart);
      EXPECT_EQ(v.started, 0x2000);
      EXPECT_EQ(Bytes(v.ram.begin() + c.start, v.ram.begin() + c.start + n), data);
    } else {
      EXPECT_TRUE(v.coldStart);
      EXPECT_EQ(v.dataWrites, (std::vector<uint16_t>{0x2000, 0x2001, 0x2002}))
          << "only the code segment in front was written";
    }
  }
}
