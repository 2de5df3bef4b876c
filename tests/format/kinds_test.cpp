// The kind table: the byte each kind has, the bytes that name no kind, and
// the table written for a count of entries.
#include <gtest/gtest.h>

#include <vector>

#include "cartridge.h"

namespace {

using namespace cartridge;

TEST(KindTable, AProgramIsZeroARomOneAndOtherBytesNameNoKind) {
  EXPECT_EQ(kindOf(0x00), EntryKind::program);
  EXPECT_EQ(kindOf(0x01), EntryKind::rom);
  EXPECT_STREQ(kindName(EntryKind::program), "program");
  EXPECT_STREQ(kindName(EntryKind::rom), "rom");
  for (int byte = 0x02; byte <= 0xFF; byte++) EXPECT_FALSE(kindOf(uint8_t(byte)).has_value()) << byte;
}

TEST(KindTable, TheKindsOfTheEntriesThenZero) {
  std::vector<uint8_t> image(bankSize, 0xEA);
  const EntryKind kinds[] = {EntryKind::program, EntryKind::program};
  writeKinds(image.data(), kinds, 2);
  for (uint32_t i = 0; i < cartridge::writtenLayout.maxEntries; i++) EXPECT_EQ(kindByte(image.data(), i), 0) << i;
  EXPECT_EQ(image[kindTable + cartridge::writtenLayout.maxEntries], 0xEA) << "the byte after the table is not the table's";
  EXPECT_EQ(image[kindTable - 1], 0xEA);
}

}  // namespace
