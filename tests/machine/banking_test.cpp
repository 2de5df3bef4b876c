// Each cartridge type's banking, as its profile configures it: which bank
// the window shows after an access to $D500 + n, and which accesses switch
// the cartridge off or change nothing.
#include <gtest/gtest.h>

#include "banking.h"

namespace {

using cartridge::profileForCarType;

struct Access {
  uint8_t offset;  // $D500 + offset
  bool on;         // the window shows the cartridge after it
  int bank;        // and this bank (or the last one shown, when off)
};

struct TypeCase {
  uint32_t type;
  int powerOnBank;
  std::vector<Access> accesses;  // in order, from power-on
};

TEST(Banking, EachTypeSelectsMasksAndSwitchesOffAsItsHardwareDoes) {
  const TypeCase cases[] = {
      {42, 127, {{0x00, true, 0}, {0x7F, true, 127}, {0x80, false, 127}, {0x05, true, 5}, {0xFF, false, 5}}},
      {75, 0, {{0x7F, true, 127}, {0xC0, false, 127}, {0x01, true, 1}}},
      // Type 41: $D500..$D50F select, $D510..$D51F switch off, the rest is
      // ignored, with the cartridge on or off.
      {41,
       0,
       {{0x0F, true, 15},
        {0x20, true, 15},
        {0x80, true, 15},
        {0xFF, true, 15},
        {0x10, false, 15},
        {0x7F, false, 15},
        {0x03, true, 3},
        {0x1F, false, 3},
        {0x00, true, 0}}},
      // The masked family: n of $00..$7F selects n modulo the bank count.
      {106, 0, {{0x03, true, 3}, {0x04, true, 0}, {0x7F, true, 3}, {0x80, false, 3}, {0x06, true, 2}}},
      {107, 0, {{0x07, true, 7}, {0x09, true, 1}, {0xFF, false, 1}}},
      {108, 0, {{0x1F, true, 15}, {0x10, true, 0}, {0x90, false, 0}}},
      {109, 0, {{0x3F, true, 31}, {0x20, true, 0}, {0x80, false, 0}}},
      {110, 0, {{0x7F, true, 63}, {0x41, true, 1}, {0x80, false, 1}}},
      {111, 0, {{0x7F, true, 127}, {0x80, false, 127}, {0x00, true, 0}}},
  };
  for (const TypeCase& c : cases) {
    const cartridge::Profile* profile = profileForCarType(c.type);
    ASSERT_NE(profile, nullptr) << "type " << c.type;
    std::unique_ptr<machine::Banking> banking = machine::makeBanking(*profile);
    EXPECT_EQ(banking->banks(), int(profile->banks)) << "type " << c.type;
    banking->reset();
    EXPECT_TRUE(banking->on()) << "type " << c.type;
    EXPECT_EQ(banking->bank(), c.powerOnBank) << "type " << c.type << " powers on";
    for (const Access& a : c.accesses) {
      // A read and a write alike.
      std::unique_ptr<machine::Banking> read = banking->clone();
      banking->access(a.offset, true, 0x00);
      read->access(a.offset, false, 0xFF);
      const std::string where = "type " + std::to_string(c.type) + ", $D5" + (a.offset < 16 ? "0" : "") +
                                [&] {
                                  char hex[3];
                                  snprintf(hex, sizeof hex, "%X", a.offset);
                                  return std::string(hex);
                                }();
      EXPECT_EQ(banking->on(), a.on) << where;
      EXPECT_EQ(banking->bank(), a.bank) << where;
      EXPECT_EQ(read->on(), a.on) << where << " read";
      EXPECT_EQ(read->bank(), a.bank) << where << " read";
    }
  }
}

}  // namespace
