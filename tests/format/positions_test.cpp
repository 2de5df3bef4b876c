// Cartridge positions: the bytes a slot holds, read back, and the bytes that
// name no place in the image.
#include <gtest/gtest.h>

#include <vector>

#include "cartridge.h"

namespace {

using namespace cartridge;
using Bytes = std::vector<uint8_t>;

// Byte 0 holds the flag in bit 7, byte 1 the bank, and bytes 2 and 3 the address in the window
// $A000..$BFFF, high byte first.
Bytes encoded(uint32_t offset, bool flagged) {
  Bytes slot(slotSize);
  encodeSlot(slot.data(), offset, flagged);
  return slot;
}

// For example, 1,000 is $3E8, so that many bytes into bank 1 gives address $A3E8, and the flag
// makes byte 0 $80.
TEST(Position, PositionsAsTheMenuReadsThem) {
  const struct {
    const char *what;
    uint32_t offset;
    bool flagged;
    Bytes bytes;
  } cases[] = {
      {"the data start", dataStart, false, {0x00, 0x01, 0xA0, 0x00}},
      {"1,000 bytes in, flagged", dataStart + 1000, true, {0x80, 0x01, 0xA3, 0xE8}},
      {"the last byte of bank 1", 2 * bankSize - 1, false, {0x00, 0x01, 0xBF, 0xFF}},
      {"a bank boundary is $A000 of the next bank", 2 * bankSize, false, {0x00, 0x02, 0xA0, 0x00}},
      {"the data limit", beforePagesLayout.fixedDataLimit, true, {0x80, 0x40, 0xA0, 0x00}},
      {"the last byte of the image", writtenProfile.imageLength() - 1, false, {0x00, 0x7F, 0xBF, 0xFF}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encoded(c.offset, c.flagged), c.bytes);
    // Decoding starts from the expected bytes, not from the encoder's output, so the two
    // directions are checked apart.
    const std::optional<Slot> slot = decodeSlot(c.bytes.data(), writtenProfile.banks);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->offset, c.offset);
    EXPECT_EQ(slot->flagged, c.flagged);
  }
}

TEST(Position, EveryOffsetOfTheDataBanksComesBack) {
  // The limit itself is included: it encodes as $A000 of bank $40.
  for (uint32_t offset = dataStart; offset <= beforePagesLayout.fixedDataLimit; offset++) {
    for (bool flagged : {false, true}) {
      const Bytes slot = encoded(offset, flagged);
      const std::optional<Slot> back = decodeSlot(slot.data(), writtenProfile.banks);
      // An ASSERT ends the whole test at the first bad offset, before the empty optional is read.
      ASSERT_TRUE(back.has_value()) << offset;
      ASSERT_EQ(back->offset, offset);
      ASSERT_EQ(back->flagged, flagged);
      // A round trip alone would also pass if both directions shared a mistake, so the bytes are
      // compared with the bank and address worked out separately.
      ASSERT_EQ(slot[1], offset / bankSize) << offset;
      ASSERT_EQ(uint16_t(slot[2] << 8 | slot[3]), cpuAddress(offset)) << offset;
    }
  }
}

// Banks end at 127, and $9FFF and $C000 lie one byte outside either end of the window.
TEST(Position, BytesThatNameNoPlaceInTheImage) {
  const struct {
    const char *what;
    Bytes bytes;
  } cases[] = {
      {"offset bits above the image in byte 0", {0x01, 0x01, 0xA0, 0x00}},
      {"flag and offset bits", {0x81, 0x01, 0xA0, 0x00}},
      {"bank 128", {0x00, 0x80, 0xA0, 0x00}},
      {"an address below the window", {0x00, 0x01, 0x9F, 0xFF}},
      {"the offset in the bank, as no finished image holds it", {0x00, 0x01, 0x00, 0x10}},
      {"an address above the window", {0x00, 0x01, 0xC0, 0x00}},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(decodeSlot(c.bytes.data(), writtenProfile.banks).has_value()) << c.what;
}

TEST(BinaryLoad, ASegmentSetsAVectorOnlyWithBothItsBytes) {
  const struct {
    // The end is inclusive, so RUNAD..RUNAD+1 holds a whole vector, while RUNAD..INITAD holds only
    // the first byte of INITAD.
    uint32_t start, end;
    bool run, init;
  } cases[] = {
      {RUNAD, RUNAD + 1, true, false},   {RUNAD, RUNAD, false, false},
      {RUNAD + 1, INITAD + 1, false, true}, {0x0200, 0x02FF, true, true},
      {INITAD + 1, 0x0300, false, false}, {RUNAD, INITAD, true, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(setsVector(c.start, c.end, RUNAD), c.run) << c.start << ".." << c.end;
    EXPECT_EQ(setsVector(c.start, c.end, INITAD), c.init) << c.start << ".." << c.end;
  }
}

}  // namespace
