// The logo packer: pixel bytes to bits, short and long files, and the
// default banner when there is no logo.

#include <gtest/gtest.h>

#include "support.h"

namespace {

// The logo area after packing `file` (or none) into a fresh menu bank.
Bytes packed(const Bytes *file) {
  std::vector<uint8_t> image(cartridge::writtenProfile.imageLength());
  builder::writeEmptyImage(image.data());
  if (file) builder::writeLogo(image.data(), *file);
  return Bytes(image.begin() + logoArea, image.begin() + logoArea + logoAreaLength);
}

Bytes startingWith(Bytes first, uint32_t length = builder::logoPixels) {
  first.resize(length, 0);
  return first;
}

const Bytes defaultBanner(tarvolin_bin + logoArea, tarvolin_bin + logoArea + logoAreaLength);

TEST(Logo, PixelBytesBecomeBits) {
  struct Case {
    const char *name;
    Bytes file;
    uint8_t first;  // the logo's first byte, $A080
    uint8_t last;   // its last byte, $A27F
  } cases[] = {
      {"all background", Bytes(4096, 0), 0x00, 0x00},
      {"all foreground", Bytes(4096, 1), 0xFF, 0xFF},
      {"first and last pixel of the byte", startingWith({1, 0, 0, 0, 0, 0, 0, 1}), 0x81, 0x00},
      {"any value but 0 is foreground", startingWith({2, 0, 0, 0, 0, 0, 0, 0}), 0x80, 0x00},
      {"3 in the last pixel", startingWith({0, 0, 0, 0, 0, 0, 0, 3}), 0x01, 0x00},
      {"grey picture of 0 and 255", startingWith({255, 0, 255, 0, 0, 0, 0, 255}), 0xA1, 0x00},
      {"text digits are foreground", startingWith({'0', '1', 0, 0, 0, 0, 0, 0}), 0xC0, 0x00},
      {"short file: the last byte fills the rest", startingWith({0}, 4095), 0x00, 0x00},
      {"short file ending in 1", [] { Bytes b(4095, 0); b.back() = 1; return b; }(), 0x00, 0x03},
      {"only the first 4,096 bytes count", [] { Bytes b(5000, 1); std::fill(b.begin(), b.begin() + 4096, 0); return b; }(),
       0x00, 0x00},
      {"empty file: all background", {}, 0x00, 0x00},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes logo = packed(&c.file);
    EXPECT_EQ(logo.front(), c.first);
    EXPECT_EQ(logo.back(), c.last);
  }
}

TEST(Logo, RowsFillThirtyTwoBytesEach) {
  Bytes file(4096, 0);
  for (int row = 0; row < 16; row++) file[256 * row + row] = 1;  // a diagonal
  Bytes logo = packed(&file);
  for (int row = 0; row < 16; row++) {
    for (int byte = 0; byte < 32; byte++) {
      uint8_t expected = byte == row / 8 ? uint8_t(0x80 >> (row % 8)) : 0;
      EXPECT_EQ(logo[32 * row + byte], expected) << row << "," << byte;
    }
  }
}

// Without a logo, or when the program cannot open or read it, the default
// banner stays and nothing is said. The program reads no more of a logo
// than its pixels.
TEST(Logo, WithoutALogoTheDefaultBannerStays) {
  EXPECT_EQ(packed(nullptr), defaultBanner);
  struct Case {
    const char *name;
    std::string path;
    Bytes expected;
  } cases[] = {
      {"no such file", "/no/such/logo.raw", defaultBanner},
      {"a folder is no logo", "/", defaultBanner},
      {"a logo that opens but cannot be read", "/proc/self/mem", defaultBanner},
      {"a logo that never ends is read to its pixels", "/dev/zero", Bytes(logoAreaLength, 0x00)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeText(dir / "menu.txt", "");
    RunResult run = runTarvolin(dir, {"menu.txt", c.path, "out.car"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(messages(run.output), "");
    BuiltCar cart{readFile(dir / "out.car")};
    EXPECT_EQ(cart.bytes(logoArea, logoAreaLength), c.expected);
  }
}

}  // namespace
