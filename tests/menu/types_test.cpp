// The menu on every cartridge type the builder writes, on the test machine:
// power-on in the type's bank, entries on the first and last page started,
// RESET and JMP (DOSVEC) back to the menu, and programs across every bank
// boundary of the small cartridges.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "menu.h"

using namespace menutest;

namespace {

const uint32_t writtenTypes[] = {41, 42, 75, 106, 107, 108, 109, 110, 111};

std::vector<std::string> typeOption(uint32_t type) { return {"--type", std::to_string(type)}; }

cartridge::Cartridge cartridgeOf(uint32_t type) {
  return {cartridge::profileForCarType(type), &cartridge::writtenLayout};
}

std::unique_ptr<machine::Machine> menuOf(const Bytes& car) {
  auto m = boot(car);
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  for (int f = 0; f < 4 && displayedRows(*m).size() < 26; ++f) m->runFrames(1);
  m->runFrames(1);
  return m;
}

}  // namespace

TEST(MenuTypes, EachTypePowersOnInItsBankAndStartsTheFirstAndLastEntries) {
  const int n = 255;
  for (uint32_t type : writtenTypes) {
    SCOPED_TRACE("type " + std::to_string(type));
    const cartridge::Profile& profile = *cartridge::profileForCarType(type);
    auto entries = markEntries(n);
    entries[200].program = xex({{0x2000, {0x6C, 0x0A, 0x00}}, runSegment(0x2000)});  // JMP (DOSVEC)
    const Bytes car = buildCart(entries, typeOption(type));
    ASSERT_EQ(car.size(), cartridge::carHeaderLength + profile.imageLength());

    // The OS reads CART from the power-on bank; the init entry there
    // selects bank 0 only where that is another.
    auto first = boot(car);
    ASSERT_TRUE(first->runUntilPC(label("menu_loop")).reached());
    const auto& ev = first->events();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[1].kind, machine::EventKind::CartridgeInit);
    EXPECT_EQ(ev.size() > 2 && ev[2].kind == machine::EventKind::BankSelect, profile.powerOnBank != 0);

    for (int entry : {0, 25, 26, n - 1}) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      auto m = menuOf(car);
      chooseOnItsPage(*m, entry, n);
      ASSERT_EQ(runToLoader(*m), entry);
      ASSERT_TRUE(runToProgramStart(*m).reached());
      ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 2).reached());
      EXPECT_EQ(m->ram(kMarkAddr), uint8_t(entry + 1)) << "the entry's own program";
      // RESET brings the menu back on page 1.
      m->pressReset();
      const size_t before = m->events().size();
      ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached());
      EXPECT_TRUE(happenedSince(*m, before, machine::EventKind::ColdStart));
      m->runFrames(2);
      EXPECT_EQ(shownPage(*m), 0);
    }

    auto m = menuOf(car);
    chooseOnItsPage(*m, 200, n);
    ASSERT_EQ(runToLoader(*m), 200);
    const size_t before = m->events().size();
    ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached()) << "JMP (DOSVEC) leads back to the menu";
    EXPECT_TRUE(happenedSince(*m, before, machine::EventKind::ColdStart));
    m->runFrames(2);
    EXPECT_EQ(shownPage(*m), 0);
  }
}

// On the small cartridges a program runs from bank 1 across every bank
// boundary up to the data limit, and starts with all its bytes.
TEST(MenuTypes, AProgramAcrossEveryBankBoundaryOfASmallCartridgeStarts) {
  for (uint32_t type : {106u, 107u, 41u}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const cartridge::Cartridge cart = cartridgeOf(type);
    const uint32_t first = 300;
    const uint32_t across = cart.dataLimit({2}) - cartridge::dataStart - first;
    const Bytes car =
        buildCart({{"First", markProgramOfLength(1, first)}, {"Across", markProgramOfLength(2, across)}},
                  typeOption(type));
    const uint8_t* image = car.data() + cartridge::carHeaderLength;
    ASSERT_EQ(cart.readPosition(image, 2), cart.dataLimit({2}));
    for (int entry : {0, 1}) {
      auto m = menuOf(car);
      m->holdKey(machine::letterKeyCode(char('A' + entry)));
      ASSERT_EQ(runToLoader(*m), entry);
      ASSERT_TRUE(runToProgramStart(*m, 600).reached());
      ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 2).reached());
      EXPECT_EQ(m->ram(kMarkAddr), entry + 1);
      EXPECT_EQ(m->ram(0x4000), uint8_t((entry + 1) ^ 0x5A)) << "its data loaded";
      if (entry == 1) {
        const Bytes data = ramAt(*m, 0x4000, 0x4000);
        EXPECT_EQ(std::count(data.begin(), data.end(), uint8_t(2 ^ 0x5A)), 0x4000) << "a whole segment";
      }
    }
  }
}
